import L from 'leaflet'
import { useEffect, useRef } from 'react'
import { useMap } from 'react-leaflet'
import { droppedCropEnd, droppedCropStart } from '@/map/crop-drop'
import type { TrackGeometry } from '@/map/track-geometry'
import { useEditorStore } from '@/stores/editor-store'

const RED = '#ef4444'
const YELLOW = '#eab308'
// Over the track line and under nothing: the pointer passes through to the line below.
const SECTION = { color: RED, opacity: 0.5, weight: 5, dashArray: '8 4', interactive: false }
const MARK = { radius: 6, weight: 2, color: RED, fillColor: RED, fillOpacity: 0.8, interactive: false }
const NONE_MARKED: ReadonlySet<number> = new Set()

function pickMarker(geometry: TrackGeometry, index: number, colour: string): L.CircleMarker {
  return L.circleMarker([geometry.lat[index], geometry.lon[index]], {
    radius: 8,
    weight: 2,
    fillOpacity: 0.8,
    color: colour,
    fillColor: colour,
    interactive: false,
  })
}

function cropHandle(geometry: TrackGeometry, index: number, end: 'start' | 'end'): L.Marker {
  return L.marker([geometry.lat[index], geometry.lon[index]], {
    draggable: true,
    keyboard: false,
    icon: L.divIcon({ className: `crop-handle crop-handle-${end}`, iconSize: [16, 16], iconAnchor: [8, 8], html: '' }),
  })
}

// What the active tool has picked: marks, the picked points, the trimmed-off part and the
// cropped section with its two handles. The marks follow the editor store marker by marker; the
// rest is drawn anew on every change. A picked point without a place on the map (picked on a
// chart) gets no marker and no handle; the sections run through the points that have one.
export function MapSelectionLayer({ geometry }: { geometry: TrackGeometry }) {
  const map = useMap()
  const activeTool = useEditorStore((state) => state.activeTool)
  const selectionStart = useEditorStore((state) => state.selectionStart)
  const selectionEnd = useEditorStore((state) => state.selectionEnd)
  const isPreviewActive = useEditorStore((state) => state.isPreviewActive)
  const markedPoints = useEditorStore((state) => state.markedPoints)
  const marking = activeTool === 'remove-points' && markedPoints.size > 0

  // The marks of the points to remove: each marked point gets its marker once and keeps it until
  // it is unmarked, so that marking one more of a thousand points adds one marker, not a thousand.
  const marks = useRef<{ group: L.LayerGroup; byIndex: Map<number, L.CircleMarker> } | null>(null)
  useEffect(() => {
    const group = L.layerGroup().addTo(map)
    marks.current = { group, byIndex: new Map() }
    return () => {
      group.remove()
      marks.current = null
    }
  }, [map, geometry])
  useEffect(() => {
    const { group, byIndex } = marks.current!
    const wanted = marking ? markedPoints : NONE_MARKED
    for (const [index, marker] of byIndex) {
      if (wanted.has(index)) continue
      group.removeLayer(marker)
      byIndex.delete(index)
    }
    for (const index of wanted) {
      if (byIndex.has(index) || !geometry.isPlaced(index)) continue
      const marker = L.circleMarker([geometry.lat[index], geometry.lon[index]], MARK).addTo(group)
      byIndex.set(index, marker)
    }
  }, [geometry, marking, markedPoints])

  useEffect(() => {
    const group = L.layerGroup().addTo(map)
    const count = geometry.count
    const present = (index: number | null): index is number => index !== null && index >= 0 && index < count
    if (activeTool === null || marking) return () => void group.remove()

    if (isPreviewActive) {
      if (activeTool === 'crop' && present(selectionStart) && present(selectionEnd)) {
        L.polyline(geometry.latLngs(selectionStart, selectionEnd), SECTION).addTo(group)
        if (geometry.isPlaced(selectionStart)) {
          const start = cropHandle(geometry, selectionStart, 'start')
          start.on('dragend', () => {
            const { lat, lng } = start.getLatLng()
            const index = droppedCropStart(geometry.nearest(lat, lng), useEditorStore.getState().selectionEnd, count)
            // An unchanged selection draws nothing new: the handle goes back to its point itself.
            if (geometry.isPlaced(index)) start.setLatLng([geometry.lat[index], geometry.lon[index]])
            useEditorStore.getState().setSelectionStart(index)
          })
          start.addTo(group)
        }
        if (geometry.isPlaced(selectionEnd)) {
          const end = cropHandle(geometry, selectionEnd, 'end')
          end.on('dragend', () => {
            const { lat, lng } = end.getLatLng()
            const index = droppedCropEnd(geometry.nearest(lat, lng), useEditorStore.getState().selectionStart, count)
            if (geometry.isPlaced(index)) end.setLatLng([geometry.lat[index], geometry.lon[index]])
            useEditorStore.getState().setSelectionEnd(index)
          })
          end.addTo(group)
        }
      } else if (activeTool !== 'crop') {
        if (geometry.isPlaced(selectionStart)) {
          pickMarker(geometry, selectionStart, activeTool === 'split' ? YELLOW : RED).addTo(group)
        }
        if (geometry.isPlaced(selectionEnd)) pickMarker(geometry, selectionEnd, RED).addTo(group)
        if (activeTool === 'trim-start' && present(selectionStart)) {
          L.polyline(geometry.latLngs(0, selectionStart), SECTION).addTo(group)
        } else if (activeTool === 'trim-end' && present(selectionStart)) {
          L.polyline(geometry.latLngs(selectionStart, count - 1), SECTION).addTo(group)
        }
      } else {
        if (geometry.isPlaced(selectionStart)) pickMarker(geometry, selectionStart, RED).addTo(group)
        if (geometry.isPlaced(selectionEnd)) pickMarker(geometry, selectionEnd, RED).addTo(group)
      }
    }
    return () => void group.remove()
  }, [map, geometry, activeTool, selectionStart, selectionEnd, isPreviewActive, marking])

  return null
}
