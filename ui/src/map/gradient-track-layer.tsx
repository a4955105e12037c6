import L from 'leaflet'
import { useEffect, useMemo } from 'react'
import { useMap } from 'react-leaflet'
import { shownChannel } from '@/map/channel-chips'
import { GradientLine, trackLineRenderer } from '@/map/gradient-line'
import { lineColouring } from '@/map/palette'
import type { TrackGeometry } from '@/map/track-geometry'
import { useEditorStore } from '@/stores/editor-store'
import { pickPoint } from '@/stores/pick-point'
import { useTrackHoverStore } from '@/stores/track-hover-store'
import type { TrackPoints } from '@/track-data/track-points'

// Below the overlay pane, so that every marker and line of the tools lies over the track.
export const TRACK_LINE_PANE = 'cobblestrand-track-line'

// The track line coloured by the active channel, with the hover and the picks of its pointer band.
export function GradientTrackLayer({ points, geometry }: { points: TrackPoints; geometry: TrackGeometry }) {
  const map = useMap()
  const channel = shownChannel(points, useTrackHoverStore((state) => state.activeGradientChannel))
  const colouring = useMemo(() => lineColouring(points, channel), [points, channel])
  // One canvas for the map's life: each new list of points (every edit fetches them again) draws
  // on it in turn.
  const renderer = useMemo(() => {
    if (!map.getPane(TRACK_LINE_PANE)) {
      const pane = map.createPane(TRACK_LINE_PANE)
      pane.style.zIndex = '350'
      // The map itself takes the pointer here: the renderer's own hit-testing comes only every
      // 32 ms, and the band is tested by the line.
      pane.style.pointerEvents = 'none'
    }
    return trackLineRenderer({ pane: TRACK_LINE_PANE })
  }, [map])
  const line = useMemo(() => new GradientLine(geometry, { renderer }), [renderer, geometry])

  useEffect(() => {
    line.setColouring(colouring)
  }, [line, colouring])

  useEffect(() => {
    line.addTo(map)
    // The nearest-point search of a long track takes a while to build: after the first drawing,
    // not on the first hover.
    const prepare = window.setTimeout(() => geometry.prepareNearest(), 250)
    let onBand = false
    const container = map.getContainer()
    const leave = () => {
      if (!onBand) return
      onBand = false
      container.classList.remove('track-line-hovered')
      useTrackHoverStore.getState().clearHover()
    }
    const move = (event: L.LeafletMouseEvent) => {
      // Like the library's own lines, the band takes no hover while the map is dragged.
      if ((map.dragging as L.Handler & { moving?: () => boolean }).moving?.()) return
      if (!line.isOnBand(event.layerPoint.x, event.layerPoint.y)) {
        leave()
        return
      }
      if (!onBand) {
        onBand = true
        container.classList.add('track-line-hovered')
      }
      const index = geometry.nearest(event.latlng.lat, event.latlng.lng)
      useTrackHoverStore.getState().setHoverPoint(index, points.columns.distance[index], 'map')
    }
    const click = (event: L.LeafletMouseEvent) => {
      if (useEditorStore.getState().activeTool === null) return
      if (!line.isOnBand(event.layerPoint.x, event.layerPoint.y)) return
      pickPoint(geometry.nearest(event.latlng.lat, event.latlng.lng))
    }
    map.on('mousemove', move)
    map.on('mouseout', leave)
    map.on('click', click)
    return () => {
      window.clearTimeout(prepare)
      map.off('mousemove', move)
      map.off('mouseout', leave)
      map.off('click', click)
      leave()
      line.remove()
    }
  }, [map, line, geometry, points])

  // After the line's own clean-up, so that the line leaves the canvas before the canvas goes.
  useEffect(() => () => void renderer.remove(), [renderer])

  return null
}
