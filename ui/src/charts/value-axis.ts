import { getNiceTickValues } from 'recharts'

export interface ValueAxis {
  domain: [number, number]
  ticks: number[]
  // Where an area's fill ends: 0, or the edge of the range nearest to it.
  base: number
}

// The chart library's automatic range for these values, as its vertical axis chooses it by default
// (from 0 up to the highest value, widened to include values below 0, then out to five nice
// ticks), worked out here because the charts hand the library their curve, not their rows.
export function automaticValueAxis(values: Iterable<number>): ValueAxis | null {
  let lowest = Number.POSITIVE_INFINITY
  let highest = Number.NEGATIVE_INFINITY
  for (const value of values) {
    if (value < lowest) lowest = value
    if (value > highest) highest = value
  }
  if (lowest > highest) return null
  const extent: [number, number] = [Math.min(0, lowest), highest]
  const ticks = getNiceTickValues(extent, 5, true, 'adaptive')
  const domain: [number, number] = [
    Math.min(extent[0], ticks[0] ?? extent[0]),
    Math.max(extent[1], ticks[ticks.length - 1] ?? extent[1]),
  ]
  const base = domain[1] < 0 ? domain[1] : Math.max(domain[0], 0)
  return { domain, ticks, base }
}

// The library's automatic range of a numeric horizontal axis over distances from 0 to `length`.
export function automaticDistanceAxis(length: number): { domain: [number, number]; ticks: number[] } {
  const ticks = getNiceTickValues([0, length], 5, true, 'adaptive')
  return {
    domain: [Math.min(0, ticks[0] ?? 0), Math.max(length, ticks[ticks.length - 1] ?? length)],
    ticks,
  }
}
