import type { TFunction } from 'i18next'
import type { ToolId } from '@/stores/tool-ids'
import type { TrackPoints } from '@/track-data/track-points'

export interface SelectionStats {
  label: string
  pointCount: number
  // Metres, or null where the edit has no length of its own.
  distance: number | null
  description: string
}

export interface SelectionPicks {
  start: number | null
  end: number | null
  markedCount: number
}

// What the edit will do, counted exactly as the back end does it: a trim keeps the picked point,
// a crop removes both picked points and all between, a split ends part 1 with the picked point.
// Null when there is nothing to say yet.
export function selectionStats(
  tool: ToolId | null,
  { start, end, markedCount }: SelectionPicks,
  points: TrackPoints,
  t: TFunction,
): SelectionStats | null {
  const count = points.length
  if (tool === null || count === 0) return null
  // A pick beyond the end of the list counts as 0 m rather than breaking the panel.
  const distanceAt = (index: number) => points.point(index)?.distance ?? 0
  if (tool === 'remove-points') {
    if (markedCount === 0) return null
    return {
      label: t('editing.selection_stats.remove_points_label'),
      pointCount: markedCount,
      distance: null,
      description: t('editing.selection_stats.points_marked', { count: markedCount }),
    }
  }
  if (start === null) return null
  switch (tool) {
    case 'trim-start':
      return {
        label: t('editing.selection_stats.trim_start_label'),
        pointCount: start,
        distance: distanceAt(start),
        description: t('editing.selection_stats.remove_first', { count: start }),
      }
    case 'trim-end': {
      const removed = count - 1 - start
      return {
        label: t('editing.selection_stats.trim_end_label'),
        pointCount: removed,
        distance: distanceAt(count - 1) - distanceAt(start),
        description: t('editing.selection_stats.remove_last', { count: removed }),
      }
    }
    case 'crop': {
      if (end === null) return null
      const removed = end - start + 1
      return {
        label: t('editing.selection_stats.crop_label'),
        pointCount: removed,
        distance: distanceAt(end) - distanceAt(start),
        description: t('editing.selection_stats.remove_middle', { count: removed }),
      }
    }
    case 'split':
      return {
        label: t('editing.selection_stats.split_label'),
        pointCount: count,
        distance: distanceAt(start),
        description: t('editing.selection_stats.split_summary', {
          p1: String(start + 1),
          p2: String(count - 1 - start),
        }),
      }
    default:
      return null
  }
}
