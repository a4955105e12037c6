import type L from 'leaflet'
import type { TrackDataPoint } from '@/track-data/track-data-point'
import type { TrackGeometry } from '@/map/track-geometry'

export const FIT_PADDING: L.PointTuple = [30, 30]

export function fitToTrack(map: L.Map, geometry: TrackGeometry): void {
  const bounds = geometry.bounds()
  if (bounds) map.fitBounds(bounds, { padding: FIT_PADDING })
}

// A new map for a track that starts elsewhere: another track, or one whose start was cut away.
export function mapKey(points: readonly TrackDataPoint[]): string {
  if (points.length === 0) return 'map-empty'
  return `map-${points[0].lat.toFixed(4)}-${points[0].lon.toFixed(4)}`
}
