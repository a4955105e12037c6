import type { TrackDataPoint } from '@/track-data/track-data-point'

// The selected track on a tiled map. Loaded on demand: the empty workspace does not need it.
export default function TrackMap(_: { points: readonly TrackDataPoint[] }) {
  return <div data-slot="track-map" className="h-full w-full bg-muted/20" />
}
