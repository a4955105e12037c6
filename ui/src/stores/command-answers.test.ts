import { afterEach, describe, expect, it } from 'vitest'
import type { EditResult, SpikeCandidate, TrackSummary, UndoRedoState } from '@/commands/types'
import {
  storeEditAnswer,
  storeMergeAnswer,
  storeSpikeRemovalAnswer,
  storeSplitAnswer,
  storeUndoMergeAnswer,
  storeUndoSplitAnswer,
} from '@/stores/command-answers'
import { useEditorStore, type EditorState } from '@/stores/editor-store'
import { useFileListStore } from '@/stores/file-list-store'
import { useUndoOwner } from '@/stores/undo-owner'
import { installFakeBackend, type FakeBackend } from '@/testing/fake-backend'
import { logStoreActions } from '@/testing/store-action-log'
import { trackSummary } from '@/testing/track-fixtures'

const editor = () => useEditorStore.getState()
const files = () => useFileListStore.getState()
const fileIds = () => files().files.map((file) => file.id)

// Every action of a store, so that the log shows all that an answer does to it.
const actionsOf = <S extends object>(state: S) =>
  Object.keys(state).filter((name) => typeof state[name as keyof S] === 'function') as Array<keyof S & string>

const history = (overrides: Partial<UndoRedoState> = {}): UndoRedoState => ({
  can_undo: false,
  can_redo: false,
  undo_description: null,
  redo_description: null,
  ...overrides,
})
const answer = (summary: TrackSummary, undo: Partial<UndoRedoState> = {}): EditResult => ({
  summary,
  undo_redo: history(undo),
})

const spike: SpikeCandidate = {
  point_index: 5,
  segment_index: 0,
  local_index: 5,
  lat: 46,
  lon: 7,
  distance_from_prev: 30,
  distance_from_next: 30,
  implied_speed: 60,
  severity: 0.9,
}

let backend: FakeBackend
let log: string[]

// The tracks open, the last one selected, with a tool and its picks, marks and candidates in the
// editor and whatever `prepare` adds; the store actions called from then on are logged.
function openTracks(tracks: TrackSummary[], tool: EditorState['activeTool'] = 'remove-points', prepare = () => {}) {
  backend = installFakeBackend()
  for (const track of tracks) files().addFile(track)
  const state = editor()
  state.setActiveTool(tool)
  state.setSelectionStart(2)
  state.setPreviewActive(true)
  state.toggleMarkedPoint(1)
  state.toggleMarkedPoint(4)
  state.setSpikeCandidates([spike])
  prepare()
  log = []
  logStoreActions(log, useFileListStore, actionsOf(files()))
  logStoreActions(log, useEditorStore, actionsOf(editor()))
}

afterEach(() => {
  useUndoOwner.setState(useUndoOwner.getInitialState(), true)
  // Storing an answer is the end of a command: it never sends another.
  expect(backend.calls).toEqual([])
})

// What each answer of an edit ends besides, on the track still shown, and what it keeps.
const EDIT_ROWS: Array<[string, (trackId: string, result: EditResult) => void, string[], Partial<EditorState>]> = [
  [
    'a change of the details or a shift of the times',
    (trackId, result) => storeEditAnswer(trackId, result, 'details'),
    [],
    { activeTool: 'remove-points', selectionStart: 2, isPreviewActive: true, markedPoints: new Set([1, 4]) },
  ],
  [
    'Undo or Redo of an edit',
    (trackId, result) => storeEditAnswer(trackId, result, 'undo-or-redo'),
    ['clearSelection'],
    { activeTool: 'remove-points', selectionStart: null, isPreviewActive: false, markedPoints: new Set([1, 4]) },
  ],
  [
    'Apply of a trim or a crop',
    (trackId, result) => storeEditAnswer(trackId, result, 'tool'),
    ['clearSelection', 'setActiveTool'],
    { activeTool: null, selectionStart: null, isPreviewActive: false, markedPoints: new Set() },
  ],
  [
    'Apply of the point removal',
    (trackId, result) => storeEditAnswer(trackId, result, 'point-removal'),
    ['clearMarkedPoints', 'clearSelection', 'setActiveTool'],
    { activeTool: null, selectionStart: null, markedPoints: new Set() },
  ],
  [
    'a spike removal',
    storeSpikeRemovalAnswer,
    ['clearSpikes', 'setActiveTool'],
    { activeTool: null, spikeCandidates: [], spikesExcluded: new Set() },
  ],
]

describe('the answer of an edit', () => {
  it.each(EDIT_ROWS)('of %s on the track shown stores it all and ends what it ends', (_, store, ends, after) => {
    const other = trackSummary({ id: 'other' })
    const shown = trackSummary({ id: 'shown', point_count: 10 })
    openTracks([other, shown])
    const edited = { ...shown, point_count: 7 }
    store('shown', answer(edited, { can_undo: true, undo_description: 'Edit' }))

    expect(log).toEqual(['updateFile', 'updateUndoState', 'incrementDataVersion', ...ends])
    expect(files()).toMatchObject({ files: [other, edited], selectedFileId: 'shown' })
    expect(editor()).toMatchObject({ canUndo: true, canRedo: false, undoDescription: 'Edit', dataVersion: 1, ...after })
    expect(useUndoOwner.getState().trackId).toBe('shown')
  })

  it.each(EDIT_ROWS)('of %s for a track no longer shown stores its summary only', (_, store) => {
    const sent = trackSummary({ id: 'sent' })
    const shown = trackSummary({ id: 'shown' })
    openTracks([sent, shown])
    useUndoOwner.setState({ trackId: 'shown' })
    const before = editor()
    const edited = { ...sent, name: 'Lake loop' }
    store('sent', answer(edited, { can_undo: true, undo_description: 'Edit' }))

    expect(log).toEqual(['updateFile'])
    expect(files()).toMatchObject({ files: [edited, shown], selectedFileId: 'shown' })
    expect(editor()).toBe(before)
    expect(useUndoOwner.getState().trackId).toBe('shown')
  })
})

const other = trackSummary({ id: 'other' })
const part1 = trackSummary({ id: 'part_1' })
const part2 = trackSummary({ id: 'part_2' })
const whole = trackSummary({ id: 'whole' })
const primary = trackSummary({ id: 'primary' })
const secondary = trackSummary({ id: 'secondary' })
const merged = trackSummary({ id: 'merged' })

// The answers that replace tracks: the tracks open before (the last one shown), the tool then, the
// answer stored, and what the stores hold afterwards: the open tracks, the one shown and the editor.
const REPLACING_ROWS: Array<{
  name: string
  before: TrackSummary[]
  tool: EditorState['activeTool']
  store: () => void
  actions: string[]
  after: string[]
  shown: string
  editorAfter: Partial<EditorState>
}> = [
  {
    name: 'a split',
    before: [other, whole],
    tool: 'split',
    store: () => storeSplitAnswer({ original_id: 'whole', part1, part2 }),
    actions: ['handleSplit', 'setPendingSplitUndo', 'incrementDataVersion', 'clearSelection', 'setActiveTool'],
    after: ['other', 'part_1', 'part_2'],
    shown: 'part_1',
    editorAfter: { pendingSplitUndo: { part1Id: 'part_1', part2Id: 'part_2' }, activeTool: null, selectionStart: null },
  },
  {
    name: 'Undo of a split',
    before: [other, part1, part2],
    tool: 'crop',
    store: () =>
      storeUndoSplitAnswer('part_1', 'part_2', answer(whole, { can_redo: true, redo_description: 'Trim end' })),
    actions: ['handleUndoSplit', 'updateUndoState', 'setPendingSplitUndo', 'incrementDataVersion', 'clearSelection'],
    after: ['other', 'whole'],
    shown: 'whole',
    editorAfter: { pendingSplitUndo: null, canRedo: true, redoDescription: 'Trim end', activeTool: 'crop' },
  },
  {
    name: 'a merge',
    before: [other, secondary, primary],
    tool: 'merge',
    store: () => storeMergeAnswer({ merged, primary_id: 'primary', secondary_id: 'secondary' }),
    actions: [
      'handleMerge',
      'setPendingMergeUndo',
      'incrementDataVersion',
      'setMergePreview',
      'setMergeSecondaryId',
      'setMergeType',
      'setActiveTool',
    ],
    after: ['other', 'merged'],
    shown: 'merged',
    editorAfter: {
      pendingMergeUndo: { primaryId: 'primary', secondaryId: 'secondary', mergedId: 'merged' },
      mergeSecondaryId: null,
      mergeType: null,
      activeTool: null,
    },
  },
  {
    name: 'Undo of a merge',
    before: [other, merged],
    tool: 'crop',
    store: () => storeUndoMergeAnswer('merged', [primary, secondary]),
    actions: ['handleUndoMerge', 'setPendingMergeUndo', 'incrementDataVersion', 'clearSelection'],
    after: ['other', 'primary', 'secondary'],
    shown: 'primary',
    editorAfter: { pendingMergeUndo: null, canUndo: false, activeTool: 'crop', selectionStart: null },
  },
]

describe('the answer that replaces tracks', () => {
  it.each(REPLACING_ROWS)('of $name puts its tracks in place, shows the first of them, and fetches its points', (row) => {
    openTracks(row.before, row.tool, () => {
      const state = editor()
      state.setPendingSplitUndo({ part1Id: 'part_1', part2Id: 'part_2' })
      state.setPendingMergeUndo({ primaryId: 'primary', secondaryId: 'secondary', mergedId: 'merged' })
      if (row.tool === 'merge') {
        state.setMergeSecondaryId('secondary')
        state.setMergeType('Overlay')
      }
    })
    row.store()

    expect(log).toEqual(row.actions)
    expect(files()).toMatchObject({ selectedFileId: row.shown })
    expect(fileIds()).toEqual(row.after)
    expect(editor()).toMatchObject({ dataVersion: 1, isPreviewActive: false, ...row.editorAfter })
  })

  it('of Undo of a split makes the restored track the owner of the undo state', () => {
    openTracks([part1, part2])
    useUndoOwner.setState({ trackId: 'part_2' })
    storeUndoSplitAnswer('part_1', 'part_2', answer(whole, { can_undo: true, undo_description: 'Crop' }))
    expect(useUndoOwner.getState().trackId).toBe('whole')
    expect(editor()).toMatchObject({ canUndo: true, undoDescription: 'Crop' })
  })
})
