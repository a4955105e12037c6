import L from 'leaflet'
import { useEffect } from 'react'
import { useMap } from 'react-leaflet'
import { hoverTooltipLines } from '@/map/hover-tooltip'
import { useTrackHoverStore, type TrackHoverState } from '@/stores/track-hover-store'
import { isPlaceable } from '@/track-data/earth-position'
import type { TrackPoints } from '@/track-data/track-points'

// The tooltip stands this far from the point, its arrow included.
const TOOLTIP_GAP = 10
const LEAFLET_ARROW = 6

// Above the point, or below it where the top of the map would cut the tooltip off.
function placeTooltip(map: L.Map, marker: L.CircleMarker) {
  const tooltip = marker.getTooltip()
  const element = tooltip?.getElement()
  if (!tooltip || !element) return
  const y = map.latLngToContainerPoint(marker.getLatLng()).y
  const direction = y - TOOLTIP_GAP - LEAFLET_ARROW - element.offsetHeight >= 0 ? 'top' : 'bottom'
  if (tooltip.options.direction === direction) return
  tooltip.options.direction = direction
  tooltip.options.offset = [0, direction === 'top' ? -TOOLTIP_GAP : TOOLTIP_GAP]
  tooltip.update()
}

// Follows the hovered point, whichever view the pointer is in. It moves the marker itself on every
// change of the hover store instead of drawing the component again. A point without a place on
// the map (hovered on a chart) has no marker.
export function HoverMarker({ points }: { points: TrackPoints }) {
  const map = useMap()
  useEffect(() => {
    let marker: L.CircleMarker | null = null
    let shown: number | null = null
    const place = () => {
      if (marker) placeTooltip(map, marker)
    }
    const apply = ({ hoverPointIndex: index }: TrackHoverState) => {
      if (index === shown) return
      shown = index
      const { lat, lon } = points.columns
      if (index === null || index >= points.length || index < 0 || !isPlaceable(lat[index], lon[index])) {
        marker?.remove()
        marker = null
        return
      }
      const point = points.point(index)!
      const content = hoverTooltipLines(point).join('<br/>')
      if (marker) {
        marker.setLatLng([point.lat, point.lon])
        marker.setTooltipContent(content)
        place()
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
        .bindTooltip(content, {
          permanent: true,
          direction: 'top',
          offset: [0, -TOOLTIP_GAP],
          className: 'track-hover-tooltip',
        })
        .addTo(map)
      place()
    }
    apply(useTrackHoverStore.getState())
    const unsubscribe = useTrackHoverStore.subscribe(apply)
    map.on('zoomend moveend', place)
    return () => {
      unsubscribe()
      map.off('zoomend moveend', place)
      marker?.remove()
    }
  }, [map, points])
  return null
}
