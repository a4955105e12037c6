// The chart library's own choice of an axis's tick labels, which the charts' choice is tested
// against.
declare module 'recharts/es6/cartesian/getTicks' {
  import type { CartesianTickItem } from 'recharts'
  export function getTicks(
    props: {
      tick: unknown
      ticks: CartesianTickItem[]
      viewBox: { x: number; y: number; width: number; height: number }
      minTickGap: number
      orientation: 'bottom' | 'left'
      interval: 'preserveStartEnd' | 'preserveEnd'
      tickFormatter?: (value: number, index: number) => string
    },
    fontSize: string,
    letterSpacing: string,
  ): Array<CartesianTickItem & { tickCoord?: number }>
}
