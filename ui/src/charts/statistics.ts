import type { ChartChannel } from '@/charts/chart-channels'
import type { TrackDataPoint } from '@/track-data/track-data-point'

export interface ChannelStatistics {
  average: number | null
  maximum: number | null
}

// Every row weighs the same, whatever its time or distance step. One plain pass, so that tracks of
// any length work (no spreading of the values into an argument list).
export function channelStatistics(points: readonly TrackDataPoint[], chart: ChartChannel): ChannelStatistics {
  let sum = 0
  let count = 0
  let maximum = Number.NEGATIVE_INFINITY
  const { key, scale } = chart
  for (let row = 0; row < points.length; row++) {
    const stored = points[row][key]
    if (stored === null) continue
    const value = stored * scale
    sum += value
    count++
    if (value > maximum) maximum = value
  }
  return count === 0 ? { average: null, maximum: null } : { average: sum / count, maximum }
}

// Halves round upwards; km/h keeps one decimal, every other unit is whole.
export function formatChartValue(value: number | null, decimals: number): string {
  if (value === null || !Number.isFinite(value)) return '--'
  const factor = 10 ** decimals
  return (Math.round(value * factor) / factor).toFixed(decimals)
}

// A cumulative distance in km with one decimal, without the unit.
export function formatKilometres(metres: number | null | undefined, decimals = 1): string {
  return metres === null || metres === undefined || !Number.isFinite(metres) ? '--' : (metres / 1000).toFixed(decimals)
}
