import type { TrackSummary } from '@/commands/types'

// The track's metadata, editable in place.
export function MetadataPopover(_: { summary: TrackSummary }) {
  return null
}
