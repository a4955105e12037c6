import { useEffect, useLayoutEffect, useRef } from 'react'
import type L from 'leaflet'
import { useMap } from 'react-leaflet'
import { useLatest } from '@/hooks/use-latest'
import { fitToTrack } from '@/map/map-view'
import type { TrackGeometry } from '@/map/track-geometry'

// Fits the view to the track when the map is made and when the track's length or its ends
// change, not on other changes of the points (a metadata edit, another channel).
export function MapAutoFit({ geometry }: { geometry: TrackGeometry }) {
  const map = useMap()
  const latest = useLatest(geometry)
  // A map without a size yet cannot be fitted; the fit waits for the first size.
  const waiting = useRef(false)

  useEffect(() => {
    const observer = new ResizeObserver(() => {
      map.invalidateSize()
      const size = map.getSize()
      if (waiting.current && size.x > 0 && size.y > 0) {
        waiting.current = false
        fitToTrack(map, latest.current, false)
      }
    })
    observer.observe(map.getContainer())
    return () => observer.disconnect()
  }, [map, latest])

  const { count, lat, lon } = geometry
  const ends = count > 0 ? [lat[0], lon[0], lat[count - 1], lon[count - 1]] : []
  const [firstLat, firstLon, lastLat, lastLon] = ends
  // The first fit of a map comes before its tile layer is added (in the layer's own effect), so
  // that a new map loads the tiles of its fitted view alone, not those of the world view first.
  // Later fits come once the line of the new points has taken the place of the one before (in
  // the line's own effects), so that a fit does not draw the line it replaces once more.
  const fitted = useRef(false)
  useLayoutEffect(() => {
    fitted.current = true
    fitWhenSized(map, latest.current, waiting)
  }, [map, latest])
  useEffect(() => {
    if (fitted.current) {
      fitted.current = false
      return
    }
    if (count > 0) fitWhenSized(map, latest.current, waiting)
  }, [map, latest, count, firstLat, firstLon, lastLat, lastLon])

  return null
}

// A map without a size yet cannot be fitted; then the fit waits for the first size.
function fitWhenSized(map: L.Map, geometry: TrackGeometry, waiting: { current: boolean }) {
  if (geometry.count === 0) return
  const size = map.getSize()
  if (size.x === 0 || size.y === 0) {
    waiting.current = true
    return
  }
  fitToTrack(map, geometry, false)
}
