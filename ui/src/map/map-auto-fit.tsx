import { useEffect, useLayoutEffect, useRef } from 'react'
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
  // Before the map's tile layer is added (in its own effect): a new map then loads the tiles of
  // the fitted view alone, not those of the world view first.
  useLayoutEffect(() => {
    if (count === 0) return
    const size = map.getSize()
    if (size.x === 0 || size.y === 0) {
      waiting.current = true
      return
    }
    fitToTrack(map, latest.current, false)
  }, [map, latest, count, firstLat, firstLon, lastLat, lastLon])

  return null
}
