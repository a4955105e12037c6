import { describe, expect, it } from 'vitest'
import { CHART_CHANNELS } from '@/charts/chart-channels'
import { editingMarks, type EditingState } from '@/charts/editing-marks'
import type { SpikeCandidate } from '@/commands/types'
import { trackPoints, shownTrackPoints } from '@/testing/track-fixtures'

const elevation = CHART_CHANNELS[0]
const speed = CHART_CHANNELS.find((chart) => chart.key === 'speed')!
// 60 points climbing from 500 m; point 7 has no elevation; speeds 2 m/s.
const points = shownTrackPoints(
  trackPoints(60).map((point, index) => ({ ...point, elevation: index === 7 ? null : point.elevation, speed: 2 })),
)

const idle: EditingState = {
  activeTool: null,
  selectionStart: null,
  selectionEnd: null,
  isPreviewActive: false,
  markedPoints: new Set(),
  spikeCandidates: [],
  spikesExcluded: new Set(),
}

const spike = (pointIndex: number) => ({ point_index: pointIndex }) as SpikeCandidate

describe('editing marks on a chart', () => {
  it.each<[string, Partial<EditingState>, ReturnType<typeof editingMarks>['band'], number | null]>([
    ['trim from start: from the first point to the start', { activeTool: 'trim-start', selectionStart: 40, isPreviewActive: true }, { from: 0, to: 40 }, null],
    ['trim from end: from the start to the last point', { activeTool: 'trim-end', selectionStart: 40, isPreviewActive: true }, { from: 40, to: 59 }, null],
    ['crop with both ends', { activeTool: 'crop', selectionStart: 10, selectionEnd: 40, isPreviewActive: true }, { from: 10, to: 40 }, null],
    ['crop with only a start', { activeTool: 'crop', selectionStart: 10 }, null, null],
    ['split: a line at the start', { activeTool: 'split', selectionStart: 25, isPreviewActive: true }, null, 25],
    ['a picked start without the preview', { activeTool: 'trim-start', selectionStart: 40 }, null, null],
    ['a start beyond the points', { activeTool: 'trim-start', selectionStart: 60, isPreviewActive: true }, null, null],
    ['merge, which picks but marks nothing here', { activeTool: 'merge', selectionStart: 5, isPreviewActive: true }, null, null],
  ])('%s', (_, state, band, splitAt) => {
    expect(editingMarks({ ...idle, ...state }, points, elevation)).toEqual({ band, splitAt, dots: [] })
  })

  it('dots the marked points at their values, with or without the preview, leaving out points without one', () => {
    const marks = editingMarks({ ...idle, activeTool: 'remove-points', markedPoints: new Set([3, 7, 59, 60, -1]) }, points, elevation)
    expect(marks.dots).toEqual([
      { index: 3, value: 503, kind: 'marked' },
      { index: 59, value: 559, kind: 'marked' },
    ])
    expect(editingMarks({ ...idle, activeTool: 'remove-points', markedPoints: new Set([3]) }, points, speed).dots).toEqual([
      { index: 3, value: 7.2, kind: 'marked' },
    ])
  })

  it('dots spike candidates, the unticked ones apart, only with spike detection active', () => {
    const state = { ...idle, spikeCandidates: [spike(4), spike(9), spike(7), spike(80)], spikesExcluded: new Set([9]) }
    expect(editingMarks({ ...state, activeTool: 'spike-detection' }, points, elevation).dots).toEqual([
      { index: 4, value: 504, kind: 'spike' },
      { index: 9, value: 509, kind: 'excluded-spike' },
    ])
    expect(editingMarks({ ...state, activeTool: 'trim-start' }, points, elevation).dots).toEqual([])
  })
})
