import type L from 'leaflet'
import type { TrackGeometry } from '@/map/track-geometry'
import type { TrackPoints } from '@/track-data/track-points'

export const FIT_PADDING: L.PointTuple = [30, 30]

// With `animate` false the view jumps to the fit within the frame, as the automatic fits do: a
// track drawn anew stands still once it is drawn, instead of the whole map being painted again in
// every frame of a zoom for a quarter of a second after it.
export function fitToTrack(map: L.Map, geometry: TrackGeometry, animate = true): void {
  const bounds = geometry.bounds()
  if (bounds) map.fitBounds(bounds, { padding: FIT_PADDING, animate })
}

// A new map for a track that starts elsewhere: another track, or one whose start was cut away.
export function mapKey(points: TrackPoints): string {
  if (points.length === 0) return 'map-empty'
  const { lat, lon } = points.columns
  return `map-${lat[0].toFixed(4)}-${lon[0].toFixed(4)}`
}
