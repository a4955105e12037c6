import { getTicks } from 'recharts/es6/cartesian/getTicks'
import { afterEach, describe, expect, it, vi } from 'vitest'
import { shownTicks, type AxisSide, type LabelInterval, type LabelSize } from '@/charts/axis-labels'
import type { CartesianTickItem } from 'recharts'

// Label sizes that differ from label to label, as a font's do: digits 6.1 px, a point 3 px, a
// minus 6.5 px; a line 16.5 px.
const width = (text: string) => [...text].reduce((sum, c) => sum + (c === '.' ? 3 : c === '-' ? 6.5 : 6.1), 0)
const size: LabelSize = { width, height: () => 16.5 }

// The library measures a label in a box of the page; here that box reports the same sizes.
function measureLikeTheLibrary() {
  vi.spyOn(HTMLElement.prototype, 'getBoundingClientRect').mockImplementation(function (this: HTMLElement) {
    return DOMRect.fromRect({ width: width(this.textContent ?? ''), height: 16.5 })
  })
}

afterEach(() => vi.restoreAllMocks())

function ticksAt(values: number[], coordinate: (value: number) => number): CartesianTickItem[] {
  return values.map((value, index) => ({ value, coordinate: coordinate(value), offset: 0, index }))
}

const kilometres = (value: number) => (value / 1000).toFixed(1)

describe('the labels an axis shows', () => {
  // [case, side, interval, tick values, the axis's pixels per unit and origin, chart width]
  const cases: Array<[string, AxisSide, LabelInterval, number[], number, number, number]> = [
    ['roomy distances', 'bottom', 'preserveStartEnd', [0, 2000, 4000, 6000, 8000, 10000], 0.1, 45, 1100],
    ['crowded distances', 'bottom', 'preserveStartEnd', Array.from({ length: 60 }, (_, i) => i * 1700), 0.01, 45, 1100],
    ['a last label past the end', 'bottom', 'preserveStartEnd', [0, 500, 1000, 1500, 1990], 0.5, 45, 1040],
    ['a first label before the start', 'bottom', 'preserveStartEnd', [0, 10000, 20000], 0.04, 0, 900],
    ['one tick', 'bottom', 'preserveStartEnd', [12345], 0.01, 45, 300],
    ['two ticks that touch', 'bottom', 'preserveStartEnd', [0, 100], 0.2, 45, 300],
    ['a narrow chart', 'bottom', 'preserveStartEnd', Array.from({ length: 12 }, (_, i) => i * 1000), 0.012, 45, 200],
    ['values up the side', 'left', 'preserveEnd', [0, 250, 500, 750, 1000], -0.15, 175, 160],
    ['values crowded up the side', 'left', 'preserveEnd', [-400, 0, 400, 800, 1200, 1600], -0.03, 150, 160],
    ['a value at the top edge', 'left', 'preserveEnd', [0, 5, 10], -15, 155, 160],
  ]
  it.each(cases)('are those the chart library chooses: %s', (_, side, interval, values, perUnit, origin, chartWidth) => {
    measureLikeTheLibrary()
    const ticks = ticksAt(values, (value) => origin + perUnit * value)
    const viewBox = { x: 0, y: 0, width: chartWidth, height: 160 }
    const label = side === 'bottom' ? kilometres : String
    const theirs = getTicks(
      { tick: {}, ticks, viewBox, minTickGap: 5, orientation: side, interval, tickFormatter: side === 'bottom' ? kilometres : undefined },
      '11px',
      'normal',
    )
    const ours = shownTicks(ticks, side, viewBox, interval, (tick) => label(tick.value as number), size)
    expect(ours.map(({ value, tickCoord }) => ({ value, tickCoord }))).toEqual(theirs.map(({ value, tickCoord }) => ({ value, tickCoord })))
    expect(ours.length).toBeGreaterThan(0)
  })

  it('leave out labels that would touch and move those at the ends inside the chart', () => {
    const viewBox = { x: 0, y: 0, width: 300, height: 160 }
    const crowded = ticksAt(Array.from({ length: 20 }, (_, i) => i * 1000), (value) => 45 + value * 0.0125)
    const shown = shownTicks(crowded, 'bottom', viewBox, 'preserveStartEnd', (tick) => kilometres(tick.value as number), size)
    expect(shown.length).toBeLessThan(crowded.length)
    expect(shown[0]!.value).toBe(0)
    expect(shown[shown.length - 1]!.value).toBe(19000)
    const atTheEdges = ticksAt([0, 10000], (value) => value * 0.03)
    const [first, last] = shownTicks(atTheEdges, 'bottom', viewBox, 'preserveStartEnd', (tick) => kilometres(tick.value as number), size)
    expect(first!.tickCoord).toBeCloseTo(width('0.0') / 2)
    expect(last!.tickCoord).toBeCloseTo(300 - width('10.0') / 2)
  })

  it('measures no label in the page', () => {
    const measured = vi.spyOn(HTMLElement.prototype, 'getBoundingClientRect')
    const ticks = ticksAt([0, 1000, 2000], (value) => 45 + value * 0.3)
    shownTicks(ticks, 'bottom', { x: 0, y: 0, width: 800, height: 160 }, 'preserveStartEnd', (tick) => kilometres(tick.value as number), size)
    expect(measured).not.toHaveBeenCalled()
  })
})
