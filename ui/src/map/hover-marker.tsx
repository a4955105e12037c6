import L from 'leaflet'
import { useEffect } from 'react'
import { useMap } from 'react-leaflet'
import { hoverTooltipLines } from '@/map/hover-tooltip'
import { useTrackHoverStore, type TrackHoverState } from '@/stores/track-hover-store'
import type { TrackDataPoint } from '@/track-data/track-data-point'

// Follows the hovered point, whichever view the pointer is in. It moves the marker itself on every
// change of the hover store instead of drawing the component again.
export function HoverMarker({ points }: { points: readonly TrackDataPoint[] }) {
  const map = useMap()
  useEffect(() => {
    let marker: L.CircleMarker | null = null
    let shown: number | null = null
    const apply = ({ hoverPointIndex: index }: TrackHoverState) => {
      if (index === shown) return
      shown = index
      if (index === null || index >= points.length || index < 0) {
        marker?.remove()
        marker = null
        return
      }
      const point = points[index]
      const content = hoverTooltipLines(point).join('<br/>')
      if (marker) {
        marker.setLatLng([point.lat, point.lon])
        marker.setTooltipContent(content)
        return
      }
      marker = L.circleMarker([point.lat, point.lon], {
        radius: 5,
        color: '#ffffff',
        weight: 2,
        fillColor: '#3b82f6',
        fillOpacity: 0.9,
        interactive: false,
      })
        .bindTooltip(content, { permanent: true, direction: 'top', offset: [0, -10], className: 'track-hover-tooltip' })
        .addTo(map)
    }
    apply(useTrackHoverStore.getState())
    const unsubscribe = useTrackHoverStore.subscribe(apply)
    return () => {
      unsubscribe()
      marker?.remove()
    }
  }, [map, points])
  return null
}
