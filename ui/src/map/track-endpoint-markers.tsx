import { CircleMarker } from 'react-leaflet'
import type { TrackGeometry } from '@/map/track-geometry'

const START = { color: '#16a34a', fillColor: '#22c55e', fillOpacity: 1, weight: 2 }
const END = { color: '#dc2626', fillColor: '#ef4444', fillOpacity: 1, weight: 2 }

// At the ends of the line: the first and the last point that have a place on the map. With a
// single one both stand on it, the end marker above.
export function TrackEndpointMarkers({ geometry }: { geometry: TrackGeometry }) {
  const { firstPlaced: first, lastPlaced: last, lat, lon } = geometry
  if (first < 0) return null
  return (
    <>
      <CircleMarker center={[lat[first], lon[first]]} radius={6} pathOptions={START} interactive={false} />
      <CircleMarker center={[lat[last], lon[last]]} radius={6} pathOptions={END} interactive={false} />
    </>
  )
}
