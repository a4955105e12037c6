import 'leaflet/dist/leaflet.css'
import '@/map/map.css'
import { useMemo } from 'react'
import { MapContainer, ZoomControl } from 'react-leaflet'
import { BaseLayerSwitcher } from '@/map/base-layer-switcher'
import { GradientChannelPicker } from '@/map/gradient-channel-picker'
import { GradientTrackLayer } from '@/map/gradient-track-layer'
import { HoverMarker } from '@/map/hover-marker'
import { MapAutoFit } from '@/map/map-auto-fit'
import { MapSelectionLayer } from '@/map/map-selection-layer'
import { mapKey } from '@/map/map-view'
import { MergeLayerToggles, MergePreviewFit, MergePreviewLayers } from '@/map/merge-preview'
import { ResetViewControl } from '@/map/reset-view-control'
import { SpikeMarkerLayer } from '@/map/spike-marker-layer'
import { TrackEndpointMarkers } from '@/map/track-endpoint-markers'
import { TrackGeometry } from '@/map/track-geometry'
import { useEditorStore } from '@/stores/editor-store'
import type { TrackPoints } from '@/track-data/track-points'

// The selected track on a tiled map. Loaded on demand: the empty workspace does not need it.
export default function TrackMap({ points }: { points: TrackPoints }) {
  const geometry = useMemo(() => new TrackGeometry(points), [points])
  const hasMergePreview = useEditorStore((state) => state.mergePreview !== null)
  return (
    <div data-slot="track-map" className="flex h-full min-h-0 w-full flex-col">
      {/* Its height is asked by the merge layer toggles, which move where the map is low. */}
      <div className="relative min-h-0 flex-1 [container-type:size]">
        {/* Made anew when the track starts elsewhere: the view, the base layer and the hover go. */}
        {/* Tiles show as they arrive, without fading in: a fade paints the whole map again in
            every frame for a quarter of a second after each new map. */}
        <MapContainer
          key={mapKey(points)}
          center={[0, 0]}
          zoom={2}
          zoomControl={false}
          fadeAnimation={false}
          className="h-full w-full"
        >
          <BaseLayerSwitcher />
          <ZoomControl position="topleft" />
          <ResetViewControl geometry={geometry} />
          <MapAutoFit geometry={geometry} />
          {geometry.placedCount >= 2 && <GradientTrackLayer points={points} geometry={geometry} />}
          <TrackEndpointMarkers geometry={geometry} />
          <HoverMarker points={points} />
          <MapSelectionLayer geometry={geometry} />
          <SpikeMarkerLayer />
          {hasMergePreview && (
            <>
              <MergePreviewLayers />
              <MergePreviewFit />
            </>
          )}
        </MapContainer>
        {hasMergePreview && <MergeLayerToggles />}
      </div>
      <div className="shrink-0">
        <GradientChannelPicker points={points} />
      </div>
    </div>
  )
}
