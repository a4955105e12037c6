import type { ToolId } from '@/stores/tool-ids'
import type { TrackDataPoint } from '@/track-data/track-data-point'

// What the active tool is about to do, with its Apply and Cancel.
export function ToolApplyPanel(_: { tool: ToolId; points: readonly TrackDataPoint[] }) {
  return null
}
