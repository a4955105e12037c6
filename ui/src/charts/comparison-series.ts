import type { MergePreviewResult, TrackPointData } from '@/commands/types'
import { isPlaceable } from '@/track-data/earth-position'
import { haversineDistance } from '@/track-data/haversine-distance'

type Field = 'elevation' | 'heart_rate' | 'power' | 'cadence' | 'speed' | 'temperature'

export interface ComparisonChannel {
  field: Field
  titleKey: 'charts.elevation' | 'charts.heart_rate' | 'charts.power' | 'charts.cadence' | 'charts.speed' | 'charts.temperature'
  unit: string
  // Speed comes in m/s and is shown in km/h.
  scale: number
}

// In the order of the charts on screen.
export const COMPARISON_CHANNELS: readonly ComparisonChannel[] = [
  { field: 'elevation', titleKey: 'charts.elevation', unit: 'm', scale: 1 },
  { field: 'heart_rate', titleKey: 'charts.heart_rate', unit: 'bpm', scale: 1 },
  { field: 'power', titleKey: 'charts.power', unit: 'W', scale: 1 },
  { field: 'cadence', titleKey: 'charts.cadence', unit: 'rpm', scale: 1 },
  { field: 'speed', titleKey: 'charts.speed', unit: 'km/h', scale: 3.6 },
  { field: 'temperature', titleKey: 'charts.temperature', unit: '°C', scale: 1 },
]

// One side of a merge preview as columns: the distance from the side's own first point and the
// channels in their shown units, NaN where a point has no value.
export interface ComparisonSide {
  distance: Float64Array
  values: Record<Field, Float64Array>
}

export function comparisonSide(points: readonly TrackPointData[]): ComparisonSide {
  const distance = new Float64Array(points.length)
  const values = Object.fromEntries(
    COMPARISON_CHANNELS.map((channel) => [channel.field, new Float64Array(points.length)]),
  ) as Record<Field, Float64Array>
  let travelled = 0
  // As along the shown track: a point without a place on the earth is passed over.
  let previous: TrackPointData | null = null
  for (let row = 0; row < points.length; row++) {
    const point = points[row]
    if (isPlaceable(point.lat, point.lon)) {
      if (previous !== null) travelled += haversineDistance(previous.lat, previous.lon, point.lat, point.lon)
      previous = point
    }
    distance[row] = travelled
    for (const channel of COMPARISON_CHANNELS) {
      const value = point[channel.field]
      values[channel.field][row] = value === null ? Number.NaN : value * channel.scale
    }
  }
  return { distance, values }
}

// The channels with a value on either side; the raw points decide.
export function comparisonChannels(preview: MergePreviewResult): ComparisonChannel[] {
  const present = (points: readonly TrackPointData[], field: Field) => points.some((point) => point[field] !== null)
  return COMPARISON_CHANNELS.filter(
    (channel) => present(preview.primary_points, channel.field) || present(preview.secondary_points, channel.field),
  )
}

// The row of a side nearest to a distance, or null beyond the side's ends.
export function nearestRow(side: ComparisonSide, distance: number): number | null {
  const { distance: distances } = side
  const count = distances.length
  if (count === 0 || distance < 0 || distance > distances[count - 1]) return null
  let low = 0
  let high = count - 1
  while (low < high) {
    const middle = (low + high) >> 1
    if (distances[middle] < distance) low = middle + 1
    else high = middle
  }
  return low > 0 && distance - distances[low - 1] <= distances[low] - distance ? low - 1 : low
}
