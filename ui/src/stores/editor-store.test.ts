import { beforeEach, describe, expect, it } from 'vitest'
import type { MergePreviewResult, SpikeCandidate } from '@/commands/types'
import { useEditorStore, type ToolId } from '@/stores/editor-store'

const editor = () => useEditorStore.getState()

function candidate(pointIndex: number): SpikeCandidate {
  return {
    point_index: pointIndex,
    segment_index: 0,
    local_index: pointIndex,
    lat: 0,
    lon: 0,
    distance_from_prev: 500,
    distance_from_next: 500,
    implied_speed: 100,
    severity: 1,
  }
}

const preview: MergePreviewResult = {
  primary_points: [],
  secondary_points: [],
  merged_points: [],
  merge_type: 'Overlay',
  overlap_ratio: 0.9,
  primary_channels: [],
  secondary_channels: [],
  merged_channels: [],
}

beforeEach(() => {
  useEditorStore.setState(useEditorStore.getInitialState(), true)
})

describe('setActiveTool', () => {
  it.each<[string, ToolId | null]>([
    ['the tool that is already active', 'crop'],
    ['another tool', 'split'],
    ['no tool', null],
  ])('with %s clears all tool state and keeps undo state, data version and pending undos', (_, tool) => {
    const pendingSplitUndo = { part1Id: 'track_2', part2Id: 'track_3' }
    const pendingMergeUndo = { primaryId: 'track_4', secondaryId: 'track_5', mergedId: 'track_6' }
    useEditorStore.setState({
      activeTool: 'crop',
      selectionStart: 10,
      selectionEnd: 40,
      markedPoints: new Set([3]),
      isPreviewActive: true,
      canUndo: true,
      canRedo: true,
      undoDescription: 'Crop',
      redoDescription: 'Trim',
      dataVersion: 7,
      pendingSplitUndo,
      spikeCandidates: [candidate(5)],
      spikesExcluded: new Set([5]),
      isDetectingSpikes: true,
      mergeSecondaryId: 'track_9',
      mergeType: 'Overlay',
      mergePreview: preview,
      mergeShowPrimary: false,
      mergeShowSecondary: false,
      mergeShowMerged: false,
      pendingMergeUndo,
    })

    editor().setActiveTool(tool)

    const state = editor()
    expect(state).toMatchObject({
      activeTool: tool,
      selectionStart: null,
      selectionEnd: null,
      isPreviewActive: false,
      spikeCandidates: [],
      isDetectingSpikes: false,
      mergeSecondaryId: null,
      mergeType: null,
      mergePreview: null,
      mergeShowPrimary: true,
      mergeShowSecondary: true,
      mergeShowMerged: true,
      canUndo: true,
      canRedo: true,
      undoDescription: 'Crop',
      redoDescription: 'Trim',
      dataVersion: 7,
    })
    expect(state.markedPoints.size).toBe(0)
    expect(state.spikesExcluded.size).toBe(0)
    expect(state.pendingSplitUndo).toBe(pendingSplitUndo)
    expect(state.pendingMergeUndo).toBe(pendingMergeUndo)
  })
})

describe('EditorStore sets', () => {
  it('toggles a marked point through a new set each time, leaving the old one as it was', () => {
    editor().toggleMarkedPoint(4)
    const withFour = editor().markedPoints
    editor().toggleMarkedPoint(9)
    const withBoth = editor().markedPoints
    editor().toggleMarkedPoint(4)

    expect([...withFour]).toEqual([4])
    expect([...withBoth].sort()).toEqual([4, 9])
    expect([...editor().markedPoints]).toEqual([9])
    expect(editor().markedPoints).not.toBe(withBoth)
  })

  it('toggles exclusions through a new set, and new candidates start with none excluded', () => {
    editor().setSpikeCandidates([candidate(5), candidate(8)])
    editor().toggleSpikeExcluded(8)
    const excluded = editor().spikesExcluded
    editor().toggleSpikeExcluded(5)
    expect([...excluded]).toEqual([8])
    expect([...editor().spikesExcluded].sort()).toEqual([5, 8])

    editor().toggleSpikeExcluded(8)
    expect([...editor().spikesExcluded]).toEqual([5])

    editor().setSpikeCandidates([candidate(12)])
    expect(editor().spikesExcluded.size).toBe(0)
  })
})

describe('EditorStore clearing', () => {
  it('clears the selection but keeps the marks', () => {
    useEditorStore.setState({
      selectionStart: 1,
      selectionEnd: 2,
      isPreviewActive: true,
      markedPoints: new Set([7]),
    })
    editor().clearSelection()
    expect(editor()).toMatchObject({ selectionStart: null, selectionEnd: null, isPreviewActive: false })
    expect([...editor().markedPoints]).toEqual([7])
  })

  it('clears spike results and a running detection together, and nothing else', () => {
    useEditorStore.setState({
      activeTool: 'spike-detection',
      selectionStart: 3,
      spikeCandidates: [candidate(5)],
      spikesExcluded: new Set([5]),
      isDetectingSpikes: true,
    })
    editor().clearSpikes()
    expect(editor()).toMatchObject({
      activeTool: 'spike-detection',
      selectionStart: 3,
      spikeCandidates: [],
      isDetectingSpikes: false,
    })
    expect(editor().spikesExcluded.size).toBe(0)
  })
})

describe('EditorStore values', () => {
  it('sets the four undo fields together and only raises the data version', () => {
    editor().updateUndoState(true, false, 'Trim from start', null)
    editor().incrementDataVersion()
    editor().incrementDataVersion()
    expect(editor()).toMatchObject({
      canUndo: true,
      canRedo: false,
      undoDescription: 'Trim from start',
      redoDescription: null,
      dataVersion: 2,
    })
  })

  it('inverts each merge line flag on its own', () => {
    editor().toggleMergeShowSecondary()
    expect(editor()).toMatchObject({ mergeShowPrimary: true, mergeShowSecondary: false, mergeShowMerged: true })
    editor().toggleMergeShowPrimary()
    editor().toggleMergeShowMerged()
    editor().toggleMergeShowSecondary()
    expect(editor()).toMatchObject({ mergeShowPrimary: false, mergeShowSecondary: true, mergeShowMerged: false })
  })
})
