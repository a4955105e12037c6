import { CircleMarker } from 'react-leaflet'
import type { TrackPoints } from '@/track-data/track-points'

const START = { color: '#16a34a', fillColor: '#22c55e', fillOpacity: 1, weight: 2 }
const END = { color: '#dc2626', fillColor: '#ef4444', fillOpacity: 1, weight: 2 }

// With a single point both stand on it, the end marker above.
export function TrackEndpointMarkers({ points }: { points: TrackPoints }) {
  if (points.length === 0) return null
  const first = points.point(0)!
  const last = points.point(points.length - 1)!
  return (
    <>
      <CircleMarker center={[first.lat, first.lon]} radius={6} pathOptions={START} interactive={false} />
      <CircleMarker center={[last.lat, last.lon]} radius={6} pathOptions={END} interactive={false} />
    </>
  )
}
