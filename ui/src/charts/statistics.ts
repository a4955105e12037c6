import type { ChartChannel } from '@/charts/chart-channels'
import { hasValue } from '@/track-data/track-columns'
import type { TrackPoints } from '@/track-data/track-points'

export interface ChannelStatistics {
  average: number | null
  maximum: number | null
}

// Every row weighs the same, whatever its time or distance step. One plain pass, so that tracks of
// any length work (no spreading of the values into an argument list).
export function channelStatistics(points: TrackPoints, chart: ChartChannel): ChannelStatistics {
  let sum = 0
  let count = 0
  let maximum = Number.NEGATIVE_INFINITY
  const { key, scale } = chart
  const column = points.columns.channels[key]
  const rows = column === null ? 0 : points.length
  for (let row = 0; row < rows; row++) {
    const stored = column![row]
    if (!hasValue(stored)) continue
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
