import { shownValue, type ChartChannel } from '@/charts/chart-channels'
import type { SpikeCandidate } from '@/commands/types'
import type { ToolId } from '@/stores/tool-ids'
import type { TrackPoints } from '@/track-data/track-points'

export interface EditingState {
  activeTool: ToolId | null
  selectionStart: number | null
  selectionEnd: number | null
  isPreviewActive: boolean
  markedPoints: ReadonlySet<number>
  spikeCandidates: readonly SpikeCandidate[]
  spikesExcluded: ReadonlySet<number>
}

export type DotKind = 'marked' | 'spike' | 'excluded-spike'

export interface EditingMarks {
  // The points a trim or crop would remove, first and last included.
  band: { from: number; to: number } | null
  splitAt: number | null
  // At the points' values of the chart's channel; points without one have no dot.
  dots: Array<{ index: number; value: number; kind: DotKind }>
}

const NONE: EditingMarks = { band: null, splitAt: null, dots: [] }

// What the active tool marks on a chart, in point indices and the chart's values. Indices beyond
// the track's points are left out.
export function editingMarks(
  state: EditingState,
  points: TrackPoints,
  chart: ChartChannel,
): EditingMarks {
  const last = points.length - 1
  const within = (index: number | null): index is number => index !== null && index >= 0 && index <= last
  const dotsAt = <T>(items: Iterable<T>, indexOf: (item: T) => number, kindOf: (item: T) => DotKind) => {
    const dots: EditingMarks['dots'] = []
    for (const item of items) {
      const index = indexOf(item)
      if (!within(index)) continue
      const value = shownValue(points.point(index), chart)
      if (value !== null) dots.push({ index, value, kind: kindOf(item) })
    }
    return { ...NONE, dots }
  }

  const { activeTool, selectionStart, selectionEnd } = state
  if (activeTool === 'remove-points' && state.markedPoints.size > 0) {
    return dotsAt(state.markedPoints, (index) => index, () => 'marked')
  }
  if (activeTool === 'spike-detection') {
    return dotsAt(
      state.spikeCandidates,
      (candidate) => candidate.point_index,
      (candidate) => (state.spikesExcluded.has(candidate.point_index) ? 'excluded-spike' : 'spike'),
    )
  }
  if (!state.isPreviewActive || !within(selectionStart)) return NONE
  switch (activeTool) {
    case 'trim-start':
      return { ...NONE, band: { from: 0, to: selectionStart } }
    case 'trim-end':
      return { ...NONE, band: { from: selectionStart, to: last } }
    case 'crop':
      return within(selectionEnd) ? { ...NONE, band: { from: selectionStart, to: selectionEnd } } : NONE
    case 'split':
      return { ...NONE, splitAt: selectionStart }
    default:
      return NONE
  }
}
