import L from 'leaflet'
import { useEffect } from 'react'
import { useMap } from 'react-leaflet'
import { useEditorStore } from '@/stores/editor-store'
import { isPlaceable } from '@/track-data/earth-position'

// The candidates of the spike tool; unticked ones in grey. A candidate without a place on the map
// is listed in the spike panel only.
export function SpikeMarkerLayer() {
  const map = useMap()
  const activeTool = useEditorStore((state) => state.activeTool)
  const candidates = useEditorStore((state) => state.spikeCandidates)
  const excluded = useEditorStore((state) => state.spikesExcluded)

  useEffect(() => {
    if (activeTool !== 'spike-detection' || candidates.length === 0) return
    const group = L.layerGroup().addTo(map)
    for (const candidate of candidates) {
      if (!isPlaceable(candidate.lat, candidate.lon)) continue
      const isExcluded = excluded.has(candidate.point_index)
      const colour = isExcluded ? '#6b7280' : '#ef4444'
      L.circleMarker([candidate.lat, candidate.lon], {
        radius: 7,
        weight: 2,
        color: colour,
        fillColor: colour,
        fillOpacity: isExcluded ? 0.3 : 0.8,
        interactive: false,
      }).addTo(group)
    }
    return () => void group.remove()
  }, [map, activeTool, candidates, excluded])

  return null
}
