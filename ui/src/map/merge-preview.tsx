import L from 'leaflet'
import { useEffect } from 'react'
import { useTranslation } from 'react-i18next'
import { useMap } from 'react-leaflet'
import type { MergePreviewResult, TrackPointData } from '@/commands/types'
import { Checkbox } from '@/components/ui/checkbox'
import { boundsOf } from '@/map/track-geometry'
import { useEditorStore } from '@/stores/editor-store'
import { MERGE_COLOURS } from '@/track-data/channels'
import { isPlaceable } from '@/track-data/earth-position'

const LINES = {
  primary: (preview) => preview.primary_points,
  secondary: (preview) => preview.secondary_points,
  merged: (preview) => preview.merged_points,
} as const satisfies Record<string, (preview: MergePreviewResult) => TrackPointData[]>

const STYLES = {
  primary: { color: MERGE_COLOURS.primary, weight: 3, opacity: 0.7 },
  secondary: { color: MERGE_COLOURS.secondary, weight: 3, opacity: 0.7 },
  merged: { color: MERGE_COLOURS.merged, weight: 4, opacity: 0.9 },
}

type LineName = keyof typeof LINES

function useShownLines() {
  const preview = useEditorStore((state) => state.mergePreview)
  const primary = useEditorStore((state) => state.mergeShowPrimary)
  const secondary = useEditorStore((state) => state.mergeShowSecondary)
  const merged = useEditorStore((state) => state.mergeShowMerged)
  const shown: Record<LineName, boolean> = { primary, secondary, merged }
  return { preview, shown }
}

// The two inputs and the result of the merge over the selected track, which stays underneath.
export function MergePreviewLayers() {
  const map = useMap()
  const { preview, shown } = useShownLines()
  const { primary, secondary, merged } = shown

  useEffect(() => {
    if (!preview) return
    const group = L.layerGroup().addTo(map)
    const on: Record<LineName, boolean> = { primary, secondary, merged }
    for (const name of Object.keys(LINES) as LineName[]) {
      if (!on[name]) continue
      // Through the points that have a place on the map.
      const line: L.LatLngTuple[] = []
      for (const point of LINES[name](preview)) if (isPlaceable(point.lat, point.lon)) line.push([point.lat, point.lon])
      if (line.length < 2) continue
      L.polyline(line, { ...STYLES[name], interactive: false }).addTo(group)
    }
    return () => void group.remove()
  }, [map, preview, primary, secondary, merged])

  return null
}

// Shows every line that is switched on; with all of them off the view stays.
export function MergePreviewFit() {
  const map = useMap()
  const { preview, shown } = useShownLines()
  const { primary, secondary, merged } = shown

  useEffect(() => {
    if (!preview) return
    const on: Record<LineName, boolean> = { primary, secondary, merged }
    const lat: number[] = []
    const lon: number[] = []
    for (const name of Object.keys(LINES) as LineName[]) {
      if (!on[name]) continue
      for (const point of LINES[name](preview)) {
        lat.push(point.lat)
        lon.push(point.lon)
      }
    }
    const bounds = boundsOf(lat, lon, 0, lat.length - 1)
    if (bounds) map.fitBounds(bounds, { padding: [30, 30] })
  }, [map, preview, primary, secondary, merged])

  return null
}

const TOGGLES = [
  { name: 'primary', label: 'merge.primary_label', toggle: 'toggleMergeShowPrimary' },
  { name: 'secondary', label: 'merge.secondary_label', toggle: 'toggleMergeShowSecondary' },
  { name: 'merged', label: 'merge.merged_label', toggle: 'toggleMergeShowMerged' },
] as const

// Under the collapsed base-layer switcher (10 px from the map's corner, 48 px square), as the map's
// own controls stand under one another; beneath the controls' layer, so that the opened switcher
// lies over the toggles. There they reach 146 px down, and the attribution rises up to 32 px (two
// lines on the narrowest map): a lower map has them level with the switcher, at its left, where
// they still clear the attribution on the lowest map that the smallest window leaves (127 px).
export function MergeLayerToggles() {
  const { t } = useTranslation()
  const { shown } = useShownLines()
  return (
    <div
      data-slot="merge-layer-toggles"
      className="absolute top-[68px] right-2.5 z-[999] rounded-lg border bg-card/95 p-2 shadow-lg backdrop-blur-sm [@container(height<184px)]:top-2.5 [@container(height<184px)]:right-[68px]"
    >
      <div className="space-y-1.5">
        {TOGGLES.map(({ name, label, toggle }) => (
          <label key={name} className="flex items-center gap-2 cursor-pointer">
            <Checkbox checked={shown[name]} onCheckedChange={() => useEditorStore.getState()[toggle]()} />
            <span className="inline-block size-2.5 rounded-full" style={{ backgroundColor: MERGE_COLOURS[name] }} />
            <span className="text-xs font-medium">{t(label)}</span>
          </label>
        ))}
      </div>
    </div>
  )
}
