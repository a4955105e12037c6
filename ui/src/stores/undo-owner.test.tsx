import { act, fireEvent, screen } from '@testing-library/react'
import userEvent from '@testing-library/user-event'
import { describe, expect, it } from 'vitest'
import { useEditorStore } from '@/stores/editor-store'
import { useFileListStore } from '@/stores/file-list-store'
import { pickPoint } from '@/stores/pick-point'
import { undoKindOf, type UndoKind } from '@/stores/undo-owner'
import { ok, type Reply } from '@/testing/fake-backend'
import { editResult, renderTools, tooltipOf, undoState } from '@/testing/tool-test-kit'
import { deferred, trackSummary } from '@/testing/track-fixtures'

// The undo owner as the toolbar shows it: the undo state stored is always the selected track's own.
const editor = () => useEditorStore.getState()
const files = () => useFileListStore.getState()
const settle = () => act(async () => {})
const undoButton = () => screen.getByRole('button', { name: 'Undo' }) as HTMLButtonElement

describe('the undo state of one track', () => {
  it("drops the undo state of an answer for a track no longer selected, keeping its summary", async () => {
    const answer = deferred<Reply>()
    const other = trackSummary({ id: 'other' })
    const { summary } = renderTools({
      others: [other],
      commands: {
        get_undo_redo_state: (args) => ok(undoState(args.trackId === 'other' ? {} : { can_undo: true })),
        undo_edit: () => answer.promise,
      },
    })
    await settle()
    await userEvent.click(undoButton())
    act(() => files().selectFile('other'))
    await settle()
    act(() => pickPoint(1))
    const edited = { ...summary, point_count: 2 }
    await act(async () => answer.resolve(ok(editResult(edited, { can_undo: true, undo_description: 'Trim start (1 points)' }))))

    expect(files().files).toEqual([other, edited])
    expect(files().selectedFileId).toBe('other')
    expect(editor()).toMatchObject({ canUndo: false, undoDescription: null, dataVersion: 0 })
    expect(undoButton().disabled).toBe(true)
  })

  it('offers no undo until the selected track’s own state has arrived', async () => {
    const refresh = deferred<Reply>()
    const part2 = trackSummary({ id: 'part_2' })
    const { backend, sent, summary: part1 } = renderTools({
      others: [part2],
      commands: {
        get_undo_redo_state: (args) => (args.trackId === 'part_2' ? refresh.promise : ok(undoState({ can_undo: true }))),
        undo_edit: (args) => ok(editResult(trackSummary({ id: String(args.trackId) }))),
        undo_split: () => ok(editResult(trackSummary())),
      },
    })
    act(() => editor().setPendingSplitUndo({ part1Id: part1.id, part2Id: 'part_2' }))
    await settle()
    expect(undoButton().disabled).toBe(false)

    // Part 2 has edits of its own, but the stored state is still part 1's.
    act(() => files().selectFile('part_2'))
    await settle()
    expect(undoButton().disabled).toBe(true)
    fireEvent.keyDown(document.body, { key: 'z', ctrlKey: true })
    await settle()
    expect(backend.calls.filter((call) => call.command.startsWith('undo'))).toEqual([])

    await act(async () => refresh.resolve(ok(undoState({ can_undo: true, undo_description: 'Remove 3 points' }))))
    expect(await tooltipOf(undoButton())).toBe('Undo: Remove 3 points')
    fireEvent.keyDown(document.body, { key: 'z', ctrlKey: true })
    await settle()
    expect(sent('undo_edit')).toEqual([{ trackId: 'part_2' }])
    expect(sent('undo_split')).toEqual([])
  })

  it('keeps a newer stored state over a history answered after it', async () => {
    const refresh = deferred<Reply>()
    renderTools({
      commands: {
        get_undo_redo_state: () => refresh.promise,
        trim_track: (args) => ok(editResult(trackSummary({ id: String(args.trackId) }), { can_undo: true, undo_description: 'Trim start (2 points)' })),
      },
    })
    act(() => {
      editor().setActiveTool('trim-start')
      pickPoint(2)
    })
    await userEvent.click(screen.getByRole('button', { name: 'Apply' }))
    await settle()
    await act(async () => refresh.resolve(ok(undoState())))
    expect(editor()).toMatchObject({ canUndo: true, undoDescription: 'Trim start (2 points)' })
    expect(await tooltipOf(undoButton())).toBe('Undo: Trim start (2 points)')
  })
})

describe('what Undo takes back', () => {
  const split = { part1Id: 'part_1', part2Id: 'part_2' }
  const merge = { primaryId: 'primary', secondaryId: 'secondary', mergedId: 'merged' }
  it.each<[string, boolean, string | null, string | null, UndoKind | null]>([
    ['nothing without a selected track', true, null, null, null],
    ['nothing while the stored state is another track’s', true, 'part_2', 'part_1', null],
    ['nothing before any state was stored', true, 'merged', null, null],
    ['the edit of a merged track with edits of its own', true, 'merged', 'merged', 'edit'],
    ['the merge of a merged track without edits', false, 'merged', 'merged', 'merge'],
    ['the split of either part without edits', false, 'part_2', 'part_2', 'split'],
    ['nothing for a track of neither', false, 'other', 'other', null],
  ])('is %s', (_, canUndo, selectedId, ownerId, kind) => {
    expect(undoKindOf({ canUndo, pendingMergeUndo: merge, pendingSplitUndo: split }, selectedId, ownerId)).toBe(kind)
  })
})
