import { act, fireEvent, screen, within } from '@testing-library/react'
import userEvent from '@testing-library/user-event'
import { describe, expect, it } from 'vitest'
import { analytics } from '@/analytics/analytics'
import { i18n } from '@/i18n/i18n'
import { useEditorStore, type ToolId } from '@/stores/editor-store'
import { useFileListStore } from '@/stores/file-list-store'
import { useOnboardingStore } from '@/stores/onboarding-store'
import { pickPoint } from '@/stores/pick-point'
import { appError, broken, ok, type Reply } from '@/testing/fake-backend'
import { editResult, recordActions, renderTools, toasts } from '@/testing/tool-test-kit'
import { deferred, trackSummary } from '@/testing/track-fixtures'

const editor = () => useEditorStore.getState()
const files = () => useFileListStore.getState()
const panel = () => document.querySelector<HTMLElement>('[data-slot=tool-apply-panel]')
const settle = () => act(async () => {})

function choose(tool: ToolId, ...picks: number[]) {
  act(() => {
    editor().setActiveTool(tool)
    for (const index of picks) pickPoint(index)
  })
}

describe('the toolbar', () => {
  it('shows the seven tools in order, each turned on by a click and off by a second', async () => {
    renderTools()
    await settle()
    const toolbar = within(document.querySelector<HTMLElement>('[data-slot=editing-toolbar]')!)
    const wrappers = [...document.querySelectorAll<HTMLElement>('[data-tour-tool]')]
    expect(wrappers.map((wrapper) => wrapper.dataset.tourTool)).toEqual([
      'trim-start', 'trim-end', 'crop', 'split', 'remove-points', 'spike-detection', 'merge',
    ])
    expect(wrappers.map((wrapper) => within(wrapper).getAllByRole('button')[0].getAttribute('aria-label'))).toEqual([
      'Trim from start', 'Trim from end', 'Crop section', 'Split track', 'Remove points', 'Detect GPS spikes', 'Merge tracks',
    ])

    const user = userEvent.setup()
    const crop = toolbar.getByRole('button', { name: 'Crop section' })
    await user.click(crop)
    expect(editor().activeTool).toBe('crop')
    expect(crop.dataset.variant).toBe('secondary')
    expect(toolbar.getByRole('button', { name: 'Split track' }).dataset.variant).toBe('ghost')
    pickPoint(3)
    await user.click(toolbar.getByRole('button', { name: 'Split track' }))
    expect(editor()).toMatchObject({ activeTool: 'split', selectionStart: null })
    await user.click(toolbar.getByRole('button', { name: 'Split track' }))
    expect(editor().activeTool).toBeNull()
  })

  it("opens a tool's help from its badge without choosing the tool", async () => {
    renderTools()
    await settle()
    const badge = screen.getByTitle('Help: Detect GPS spikes')
    expect(badge.textContent).toBe('?')
    await userEvent.click(badge)
    expect(useOnboardingStore.getState()).toMatchObject({ isHelpOpen: true, helpScrollTarget: 'spike-detection' })
    expect(editor().activeTool).toBeNull()
  })

  it('names each tool in its tooltip, in the chosen language', async () => {
    renderTools()
    await settle()
    await act(() => i18n.changeLanguage('de'))
    try {
      await userEvent.hover(screen.getByRole('button', { name: 'Abschnitt ausschneiden' }))
      expect((await screen.findByRole('tooltip')).textContent).toBe('Abschnitt ausschneiden')
    } finally {
      await act(() => i18n.changeLanguage('en'))
    }
  })
})

describe('what the panel says the edit will do', () => {
  it.each<[string, ToolId, number[], string | null]>([
    ['trim from the start', 'trim-start', [3], 'Trim from start|3 pts 334 m|Remove first 3 points'],
    ['trim from the start at the first point', 'trim-start', [0], 'Trim from start|0 pts 0 m|Remove first 0 points'],
    ['trim from the start at the last point', 'trim-start', [9], 'Trim from start|9 pts 1.00 km|Remove first 9 points'],
    ['trim from the end', 'trim-end', [6], 'Trim from end|3 pts 334 m|Remove last 3 points'],
    ['trim from the end at the last point', 'trim-end', [9], 'Trim from end|0 pts 0 m|Remove last 0 points'],
    ['crop picked left to right', 'crop', [2, 7], 'Crop section|6 pts 556 m|Remove 6 points from middle'],
    ['crop picked right to left', 'crop', [7, 2], 'Crop section|6 pts 556 m|Remove 6 points from middle'],
    ['crop of one point', 'crop', [4, 4], 'Crop section|1 pts 0 m|Remove 1 points from middle'],
    ['crop with one pick', 'crop', [4], null],
    ['split', 'split', [4], 'Split track|10 pts 445 m|Part 1: 5 pts | Part 2: 5 pts'],
    ['split at the first point', 'split', [0], 'Split track|10 pts 0 m|Part 1: 1 pts | Part 2: 9 pts'],
    ['split at the last point', 'split', [9], 'Split track|10 pts 1.00 km|Part 1: 10 pts | Part 2: 0 pts'],
    ['one marked point', 'remove-points', [5], 'Remove points|1 pts|1 point selected for removal'],
    ['three marked points', 'remove-points', [9, 2, 5], 'Remove points|3 pts|3 points selected for removal'],
    ['a point marked and unmarked', 'remove-points', [5, 5], null],
    ['a tool without a pick', 'trim-end', [], null],
  ])('%s', async (_, tool, picks, expected) => {
    renderTools()
    await settle()
    choose(tool, ...picks)
    const parts = panel() && [...panel()!.querySelectorAll(':scope > div > div:first-child > div')].map((line) => line.textContent)
    expect(parts ? parts.join('|') : null).toBe(expected)
  })

  it('shows nothing for a track without points', async () => {
    renderTools({ pointCount: 0 })
    await settle()
    choose('trim-start', 0)
    expect(panel()).toBeNull()
  })
})

describe('Apply', () => {
  const summary = trackSummary({ id: 'edited', point_count: 7 })
  const part1 = trackSummary({ id: 'part_1' })
  const part2 = trackSummary({ id: 'part_2' })
  const EDIT_ORDER = ['updateFile', 'updateUndoState', 'incrementDataVersion', 'clearSelection', 'setActiveTool']
  const REMOVE_ORDER = [
    'updateFile', 'updateUndoState', 'incrementDataVersion', 'clearMarkedPoints', 'clearSelection', 'setActiveTool',
  ]

  it.each<[ToolId, number[], string, Record<string, unknown>, string, string, string[]]>([
    ['trim-start', [3], 'trim_track', { cutIndex: 3, fromStart: true }, 'trim', 'Trimmed from start', EDIT_ORDER],
    ['trim-end', [6], 'trim_track', { cutIndex: 6, fromStart: false }, 'trim', 'Trimmed from end', EDIT_ORDER],
    ['trim-start', [0], 'trim_track', { cutIndex: 0, fromStart: true }, 'trim', 'Trimmed from start', EDIT_ORDER],
    ['crop', [7, 2], 'crop_track', { startIndex: 2, endIndex: 7 }, 'crop', 'Cropped section removed', EDIT_ORDER],
    ['remove-points', [9, 2, 5], 'remove_points', { indices: [2, 5, 9] }, 'remove_points', 'Removed 3 points', REMOVE_ORDER],
    ['remove-points', [4], 'remove_points', { indices: [4] }, 'remove_points', 'Removed 1 point', REMOVE_ORDER],
  ])('%s picked at %j sends %s and stores the answer in order', async (tool, picks, command, args, operation, text, order) => {
    const { sent, summary: selected } = renderTools({
      guarded: false,
      commands: { [command]: () => ok(editResult({ ...summary, id: selected.id }, { can_undo: true, undo_description: 'Edit' })) },
    })
    await settle()
    choose(tool, ...picks)
    const actions = recordActions()
    await userEvent.click(screen.getByRole('button', { name: 'Apply' }))
    await settle()

    expect(sent(command)).toEqual([{ trackId: selected.id, ...args }])
    expect(actions()).toEqual(order)
    expect(files().files).toEqual([{ ...summary, id: selected.id }])
    expect(editor()).toMatchObject({
      canUndo: true, undoDescription: 'Edit', dataVersion: 1, activeTool: null, selectionStart: null, markedPoints: new Set(),
    })
    expect(toasts).toEqual([{ kind: 'success', title: text }])
    expect(analytics.track).toHaveBeenCalledWith('desktop_operation_completed', { operation })
    expect(panel()).toBeNull()
  })

  it('splits into two parts that replace the track, part 1 selected, ready to be undone', async () => {
    const { sent, summary: selected } = renderTools({
      guarded: false,
      others: [trackSummary({ id: 'other' })],
      commands: { split_track: (args) => ok({ part1, part2, original_id: args.trackId }) },
    })
    await settle()
    choose('split', 4)
    const actions = recordActions()
    await userEvent.click(screen.getByRole('button', { name: 'Apply' }))
    await settle()

    expect(sent('split_track')).toEqual([{ trackId: selected.id, splitIndex: 4 }])
    // Then the toolbar asks for part 1's own, empty history.
    expect(actions()).toEqual([
      'handleSplit', 'setPendingSplitUndo', 'incrementDataVersion', 'clearSelection', 'setActiveTool', 'updateUndoState',
    ])
    expect(sent('get_undo_redo_state').at(-1)).toEqual({ trackId: 'part_1' })
    expect(files().files.map((file) => file.id)).toEqual(['other', 'part_1', 'part_2'])
    expect(files().selectedFileId).toBe('part_1')
    expect(editor().pendingSplitUndo).toEqual({ part1Id: 'part_1', part2Id: 'part_2' })
    expect(toasts).toEqual([{ kind: 'success', title: 'Track split into 2 parts' }])
    expect(analytics.track).toHaveBeenCalledWith('desktop_operation_completed', { operation: 'split' })
  })

  it.each<[ToolId, number[], string, string]>([
    ['trim-start', [3], 'trim_track', 'Trim failed'],
    ['trim-end', [3], 'trim_track', 'Trim failed'],
    ['crop', [1, 3], 'crop_track', 'Crop failed'],
    ['split', [9], 'split_track', 'Split failed'],
    ['remove-points', [1, 3], 'remove_points', 'Remove points failed'],
  ])('a failed %s says so and leaves the tool, its picks and the track as they were', async (tool, picks, command, text) => {
    renderTools({
      commands: { [command]: () => appError('EditError', 'refused') },
    })
    await settle()
    choose(tool, ...picks)
    const before = { editor: editor(), files: files().files }
    await userEvent.click(screen.getByRole('button', { name: 'Apply' }))
    await settle()
    expect(toasts).toEqual([{ kind: 'error', title: text }])
    expect(editor()).toBe(before.editor)
    expect(files().files).toBe(before.files)
    expect(screen.getByRole('button', { name: 'Apply' })).toHaveProperty('disabled', false)
  })

  it('shows nothing and changes nothing when the call gets no answer', async () => {
    renderTools({ commands: { crop_track: () => broken() } })
    await settle()
    choose('crop', 1, 3)
    const before = editor()
    await userEvent.click(screen.getByRole('button', { name: 'Apply' }))
    await settle()
    expect(toasts).toEqual([])
    expect(editor()).toBe(before)
    expect(analytics.track).toHaveBeenCalledWith('desktop_operation_failed', { operation: 'crop', reason: 'invoke_failed' })
  })

  it('cannot be pressed again while its command runs, so the same marks are never sent twice', async () => {
    const answer = deferred<Reply>()
    const { sent } = renderTools({ commands: { remove_points: () => answer.promise } })
    await settle()
    choose('remove-points', 2, 4)
    const apply = screen.getByRole('button', { name: 'Apply' })
    fireEvent.click(apply)
    fireEvent.click(apply)
    await settle()
    expect(apply).toHaveProperty('disabled', true)
    fireEvent.click(apply)
    expect(sent('remove_points')).toHaveLength(1)

    await act(async () => answer.resolve(appError('EditError', 'no')))
    expect(apply).toHaveProperty('disabled', false)
  })

  it('applies to the track that is selected when pressed', async () => {
    const { sent } = renderTools({ commands: { trim_track: (args) => ok(editResult(trackSummary({ id: String(args.trackId) }))) } })
    await settle()
    choose('trim-end', 5)
    const other = trackSummary({ id: 'other' })
    act(() => {
      files().addFile(other)
      editor().setActiveTool('trim-end')
      pickPoint(5)
    })
    await userEvent.click(screen.getByRole('button', { name: 'Apply' }))
    await settle()
    expect(sent('trim_track')).toEqual([{ trackId: 'other', cutIndex: 5, fromStart: false }])
  })
})

describe('Cancel', () => {
  it.each<[ToolId, number[]]>([
    ['crop', [1, 4]],
    ['remove-points', [1, 4]],
  ])('ends %s with its picks and marks', async (tool, picks) => {
    renderTools()
    await settle()
    choose(tool, ...picks)
    await userEvent.click(screen.getByRole('button', { name: 'Cancel' }))
    expect(editor()).toMatchObject({
      activeTool: null, selectionStart: null, selectionEnd: null, isPreviewActive: false, markedPoints: new Set(),
    })
    expect(panel()).toBeNull()
  })
})
