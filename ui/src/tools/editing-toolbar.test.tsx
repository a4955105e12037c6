import { act, fireEvent, screen } from '@testing-library/react'
import userEvent from '@testing-library/user-event'
import { describe, expect, it } from 'vitest'
import { analytics } from '@/analytics/analytics'
import type { UndoRedoState } from '@/commands/types'
import { useEditorStore } from '@/stores/editor-store'
import { useFileListStore } from '@/stores/file-list-store'
import { pickPoint } from '@/stores/pick-point'
import { appError, broken, ok, type CommandHandler, type Reply } from '@/testing/fake-backend'
import { editResult, recordActions, renderTools, toasts, tooltipOf, undoState } from '@/testing/tool-test-kit'
import { trackSummary } from '@/testing/track-fixtures'

const editor = () => useEditorStore.getState()
const files = () => useFileListStore.getState()
const settle = () => act(async () => {})
const undoButton = () => screen.getByRole('button', { name: 'Undo' }) as HTMLButtonElement
const redoButton = () => screen.getByRole('button', { name: 'Redo' }) as HTMLButtonElement

// The selected track with the given history, reported by the back end when the toolbar asks.
function renderWithHistory(history: Partial<UndoRedoState>, commands: Record<string, CommandHandler> = {}) {
  return renderTools({ commands: { get_undo_redo_state: () => ok(undoState(history)), ...commands } })
}

describe('the undo and redo buttons', () => {
  it('ask for the selected track’s history when shown and whenever another track is selected', async () => {
    const other = trackSummary({ id: 'other' })
    const { sent, summary } = renderTools({ others: [other] })
    await settle()
    expect(sent('get_undo_redo_state')).toEqual([{ trackId: summary.id }])
    act(() => files().selectFile('other'))
    await settle()
    expect(sent('get_undo_redo_state')).toEqual([{ trackId: summary.id }, { trackId: 'other' }])
  })

  it.each<[string, Partial<UndoRedoState>, string | null, string | null]>([
    ['nothing to undo or redo', {}, null, null],
    [
      'the labels of the next steps',
      { can_undo: true, can_redo: true, undo_description: 'Trim start (3 points)', redo_description: 'Edit name' },
      'Undo: Trim start (3 points)',
      'Redo: Edit name',
    ],
    ['steps without labels', { can_undo: true, can_redo: true }, 'Undo', 'Redo'],
  ])('with %s', async (_, history, undoText, redoText) => {
    renderWithHistory(history)
    await settle()
    expect(undoButton().disabled).toBe(undoText === null)
    expect(redoButton().disabled).toBe(redoText === null)
    if (undoText !== null) expect(await tooltipOf(undoButton())).toBe(undoText)
    if (redoText !== null) expect(await tooltipOf(redoButton())).toBe(redoText)
  })

  it('ignore a history that cannot be read', async () => {
    renderTools({ commands: { get_undo_redo_state: () => broken() } })
    await settle()
    expect(undoButton().disabled).toBe(true)
    expect(toasts).toEqual([])
  })
})

describe('Undo and Redo of an edit', () => {
  it.each([
    ['Undo', 'undo_edit', 'undo', { can_undo: true, undo_description: 'Crop (4 points)' }],
    ['Redo', 'redo_edit', 'redo', { can_redo: true, redo_description: 'Crop (4 points)' }],
  ] as const)('%s sends %s and keeps the tool, clearing its picks', async (name, command, operation, history) => {
    const edited = trackSummary({ id: 'placeholder', point_count: 42 })
    const { sent, summary } = renderWithHistory(history, {
      [command]: (args) => ok(editResult({ ...edited, id: String(args.trackId) }, { can_redo: true, redo_description: 'Crop (4 points)' })),
    })
    await settle()
    act(() => {
      editor().setActiveTool('crop')
      pickPoint(2)
      pickPoint(5)
    })
    const actions = recordActions()
    await userEvent.click(screen.getByRole('button', { name }))
    await settle()

    expect(sent(command)).toEqual([{ trackId: summary.id }])
    expect(actions()).toEqual(['updateFile', 'updateUndoState', 'incrementDataVersion', 'clearSelection'])
    expect(files().files).toEqual([{ ...edited, id: summary.id }])
    expect(editor()).toMatchObject({
      activeTool: 'crop', selectionStart: null, isPreviewActive: false, canUndo: false, canRedo: true, dataVersion: 1,
    })
    expect(await tooltipOf(redoButton())).toBe('Redo: Crop (4 points)')
    expect(analytics.track).toHaveBeenCalledWith('desktop_operation_completed', { operation })
  })

  it.each<[string, string, Reply]>([
    ['Undo', 'undo_edit', appError('EditError', 'Nothing to undo')],
    ['Redo', 'redo_edit', appError('EditError', 'Nothing to redo')],
    ['Undo', 'undo_edit', broken()],
  ])('a failed %s stays silent and changes nothing', async (name, command, reply) => {
    renderWithHistory({ can_undo: true, can_redo: true }, { [command]: () => reply })
    await settle()
    const before = { editor: editor(), files: files().files }
    await userEvent.click(screen.getByRole('button', { name }))
    await settle()
    expect(toasts).toEqual([])
    expect(editor()).toBe(before.editor)
    expect(files().files).toBe(before.files)
  })
})

describe('Undo of the last split and the last merge', () => {
  const part1 = trackSummary({ id: 'part_1' })
  const part2 = trackSummary({ id: 'part_2' })
  const restored = trackSummary({ id: 'restored', point_count: 50 })

  function renderSplitPart(selected: 'part_1' | 'part_2', history: (trackId: string) => Partial<UndoRedoState>, commands = {}) {
    const view = renderTools({
      others: [],
      commands: { get_undo_redo_state: (args) => ok(undoState(history(String(args.trackId)))), ...commands },
    })
    act(() => {
      files().handleSplit(view.summary.id, part1, part2)
      files().selectFile(selected)
      editor().setPendingSplitUndo({ part1Id: 'part_1', part2Id: 'part_2' })
    })
    return view
  }

  it('takes back the split from either part once it has no edits of its own', async () => {
    const restoredHistory = { can_redo: true, redo_description: 'Trim end (2 points)' }
    const { sent } = renderSplitPart('part_2', (trackId) => (trackId === 'restored' ? restoredHistory : {}), {
      undo_split: () => ok(editResult(restored, restoredHistory)),
    })
    await settle()
    expect(await tooltipOf(undoButton())).toBe('Undo: Split')
    const actions = recordActions()
    await userEvent.click(undoButton())
    await settle()

    expect(sent('undo_split')).toEqual([{ part1Id: 'part_1', part2Id: 'part_2' }])
    expect(actions().slice(0, 5)).toEqual([
      'handleUndoSplit', 'updateUndoState', 'setPendingSplitUndo', 'incrementDataVersion', 'clearSelection',
    ])
    expect(files()).toMatchObject({ files: [restored], selectedFileId: 'restored' })
    expect(editor()).toMatchObject({ pendingSplitUndo: null, canRedo: true, redoDescription: 'Trim end (2 points)' })
    expect(analytics.track).toHaveBeenCalledWith('desktop_operation_completed', { operation: 'undo_split' })
  })

  it("undoes a part's own edits first, each named, and then the split", async () => {
    let edits = 2
    const { sent } = renderSplitPart('part_1', () => ({ can_undo: edits > 0, undo_description: `Edit ${edits}` }), {
      undo_edit: () => {
        edits--
        return ok(editResult(part1, { can_undo: edits > 0, undo_description: edits > 0 ? `Edit ${edits}` : null }))
      },
      undo_split: () => ok(editResult(restored)),
    })
    await settle()
    for (const expected of ['Undo: Edit 2', 'Undo: Edit 1', 'Undo: Split']) {
      expect(await tooltipOf(undoButton())).toBe(expected)
      await userEvent.click(undoButton())
      await settle()
    }
    expect(sent('undo_edit')).toHaveLength(2)
    expect(sent('undo_split')).toHaveLength(1)
    expect(files().selectedFileId).toBe('restored')
  })

  it('is not offered for a track of an earlier split', async () => {
    renderTools()
    act(() => editor().setPendingSplitUndo({ part1Id: 'part_1', part2Id: 'part_2' }))
    await settle()
    expect(undoButton().disabled).toBe(true)
  })

  it('takes back the merge from the merged track, selecting the primary', async () => {
    const primary = trackSummary({ id: 'primary' })
    const secondary = trackSummary({ id: 'secondary' })
    const { sent, summary: merged } = renderTools({
      others: [trackSummary({ id: 'other' })],
      commands: { undo_merge: () => ok([primary, secondary]) },
    })
    act(() => editor().setPendingMergeUndo({ primaryId: 'primary', secondaryId: 'secondary', mergedId: merged.id }))
    await settle()
    expect(await tooltipOf(undoButton())).toBe('Undo: Merge')
    const actions = recordActions()
    await userEvent.click(undoButton())
    await settle()

    expect(sent('undo_merge')).toEqual([{}])
    // Then the toolbar asks for the primary's own history.
    expect(actions()).toEqual([
      'handleUndoMerge', 'setPendingMergeUndo', 'incrementDataVersion', 'clearSelection', 'updateUndoState',
    ])
    expect(files()).toMatchObject({ files: [{ id: 'other' }, primary, secondary], selectedFileId: 'primary' })
    expect(editor().pendingMergeUndo).toBeNull()
    expect(sent('get_undo_redo_state').at(-1)).toEqual({ trackId: 'primary' })
  })

  it.each<[string, string, Reply]>([
    ['split', 'undo_split', appError('EditError', 'Split undo IDs do not match pending split')],
    ['merge', 'undo_merge', appError('EditError', 'No pending merge operation to undo')],
    ['merge', 'undo_merge', broken()],
  ])('a failed undo of the %s stays silent and changes nothing', async (kind, command, reply) => {
    const { summary } = renderTools({ commands: { [command]: () => reply } })
    act(() => {
      if (kind === 'split') editor().setPendingSplitUndo({ part1Id: summary.id, part2Id: 'part_2' })
      else editor().setPendingMergeUndo({ primaryId: 'a', secondaryId: 'b', mergedId: summary.id })
    })
    await settle()
    const before = { editor: editor(), files: files().files }
    await userEvent.click(undoButton())
    await settle()
    expect(toasts).toEqual([])
    expect(editor()).toBe(before.editor)
    expect(files().files).toBe(before.files)
  })
})

describe('the shortcuts', () => {
  it.each<[string, KeyboardEventInit, string | null]>([
    ['Ctrl+Z', { key: 'z', ctrlKey: true }, 'undo_edit'],
    ['Ctrl+Z with Caps Lock', { key: 'Z', ctrlKey: true }, 'undo_edit'],
    ['Cmd+Z', { key: 'z', metaKey: true }, 'undo_edit'],
    ['Ctrl+Shift+Z', { key: 'Z', ctrlKey: true, shiftKey: true }, 'redo_edit'],
    ['Cmd+Shift+Z with Caps Lock', { key: 'z', metaKey: true, shiftKey: true }, 'redo_edit'],
    ['Z alone', { key: 'z' }, null],
    ['Alt+Z', { key: 'z', altKey: true }, null],
    ['Ctrl+Y', { key: 'y', ctrlKey: true }, null],
  ])('%s', async (_, keys, command) => {
    const answer = (args: Record<string, unknown>) => ok(editResult(trackSummary({ id: String(args.trackId) })))
    const { backend } = renderWithHistory({ can_undo: true, can_redo: true }, { undo_edit: answer, redo_edit: answer })
    await settle()
    const event = new KeyboardEvent('keydown', { ...keys, bubbles: true, cancelable: true })
    act(() => void document.body.dispatchEvent(event))
    await settle()
    const edits = backend.calls.filter((call) => call.command === 'undo_edit' || call.command === 'redo_edit')
    expect(edits.map((call) => call.command)).toEqual(command === null ? [] : [command])
    expect(event.defaultPrevented).toBe(command !== null)
  })

  it('undo the track edit while a text field has the focus', async () => {
    const { sent } = renderWithHistory({ can_undo: true }, { undo_edit: (args) => ok(editResult(trackSummary({ id: String(args.trackId) }))) })
    await settle()
    const field = document.body.appendChild(document.createElement('input'))
    field.focus()
    fireEvent.keyDown(field, { key: 'z', ctrlKey: true })
    await settle()
    expect(sent('undo_edit')).toHaveLength(1)
    field.remove()
  })

  it('go with the toolbar', async () => {
    const { sent, view } = renderWithHistory({ can_undo: true })
    await settle()
    view.unmount()
    fireEvent.keyDown(document.body, { key: 'z', ctrlKey: true })
    await settle()
    expect(sent('undo_edit')).toEqual([])
  })
})
