import type { TrackSummary } from '@/commands/types'

// The editing tools of the selected track.
export function EditingToolbar(_: { summary: TrackSummary }) {
  return null
}
