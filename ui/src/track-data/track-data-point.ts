import type { TrackPointData } from '@/commands/types'
import { haversineDistance } from '@/track-data/haversine-distance'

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

// The distance runs straight across segment boundaries, so along a track of several segments it
// exceeds the summary's distance, which counts only within segments.
export function toTrackDataPoints(list: readonly TrackPointData[]): TrackDataPoint[] {
  const points: TrackDataPoint[] = []
  let distance = 0
  let previousLat = 0
  let previousLon = 0
  for (let index = 0; index < list.length; index++) {
    const point = list[index]
    if (index > 0) distance += haversineDistance(previousLat, previousLon, point.lat, point.lon)
    points.push({
      index,
      lat: point.lat,
      lon: point.lon,
      distance,
      elevation: point.elevation,
      heartRate: point.heart_rate,
      power: point.power,
      cadence: point.cadence,
      speed: point.speed,
      temperature: point.temperature,
    })
    previousLat = point.lat
    previousLon = point.lon
  }
  return points
}
