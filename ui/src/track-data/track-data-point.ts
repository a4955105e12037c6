import { pointColumnsOf } from '@/commands/point-columns'
import type { TrackPointData } from '@/commands/types'
import { trackColumnsOf } from '@/track-data/track-columns'
import { TrackPoints } from '@/track-data/track-points'

// One point as the map and the charts use it. `index` is the point's global index, the one that
// every editing command expects; the time is not kept.
export interface TrackDataPoint {
  index: number
  lat: number
  lon: number
  // Metres from the first point along all earlier points.
  distance: number
  elevation: number | null
  heartRate: number | null
  power: number | null
  cadence: number | null
  // Metres per second.
  speed: number | null
  temperature: number | null
}

// The records of a point list (the shown track's points are kept as TrackPoints, see track-points.ts).
export function toTrackDataPoints(list: readonly TrackPointData[]): TrackDataPoint[] {
  return new TrackPoints(trackColumnsOf(pointColumnsOf(list))).toArray()
}
