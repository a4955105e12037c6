import type { TrackSummary } from '@/commands/types'
import type { TrackDataPoint } from '@/track-data/track-data-point'

// The charts of the track's channels over distance. Loaded on demand.
export default function TrackCharts(_: { points: readonly TrackDataPoint[]; summary: TrackSummary }) {
  return null
}
