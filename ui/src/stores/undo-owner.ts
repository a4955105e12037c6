// The owner of the undo state: which track the editor store's undo fields describe, how they are
// stored and refreshed for it, and what Undo and Redo take back for the selected track.
import { create } from 'zustand'
import { commandClient } from '@/commands/command-client'
import type { UndoRedoState } from '@/commands/types'
import { useEditorStore, type EditorState } from '@/stores/editor-store'
import { useFileListStore } from '@/stores/file-list-store'

// The editor store's undo fields are one set for the whole page, but they describe one track: the
// one named here. Until the selected track's own state has arrived, its toolbar offers no undo at
// all; else the previous track's fields could make Ctrl+Z undo a split or a merge by mistake.
export const useUndoOwner = create<{ trackId: string | null }>()(() => ({ trackId: null }))

// Raised with every stored state, so that a refresh sent before a newer state was stored cannot
// put the older state back.
let storedStates = 0

const isSelected = (trackId: string) => useFileListStore.getState().selectedFileId === trackId

// Stores an answer's undo state, unless its track is no longer the selected one.
export function storeUndoState(trackId: string, state: UndoRedoState): void {
  if (!isSelected(trackId)) return
  storedStates++
  useUndoOwner.setState({ trackId })
  useEditorStore
    .getState()
    .updateUndoState(state.can_undo, state.can_redo, state.undo_description, state.redo_description)
}

export function forgetUndoState(): void {
  useUndoOwner.setState({ trackId: null })
}

// A failed refresh leaves everything as it was.
export async function refreshUndoState(trackId: string): Promise<void> {
  const before = storedStates
  let result
  try {
    result = await commandClient.getUndoRedoState(trackId)
  } catch {
    return
  }
  if (result.status !== 'ok' || storedStates !== before) return
  storeUndoState(trackId, result.data)
}

export type UndoKind = 'merge' | 'split' | 'edit'

type UndoFields = Pick<EditorState, 'canUndo' | 'pendingMergeUndo' | 'pendingSplitUndo'>

// What Undo takes back for the selected track. A split's part or a merge's result undoes its own
// edits first; only once it has none left does Undo take back the split or the merge.
export function undoKindOf(editor: UndoFields, selectedId: string | null, ownerId: string | null): UndoKind | null {
  if (selectedId === null || ownerId !== selectedId) return null
  if (editor.canUndo) return 'edit'
  if (editor.pendingMergeUndo?.mergedId === selectedId) return 'merge'
  const split = editor.pendingSplitUndo
  if (split !== null && (split.part1Id === selectedId || split.part2Id === selectedId)) return 'split'
  return null
}

export function currentUndoKind(): UndoKind | null {
  return undoKindOf(
    useEditorStore.getState(),
    useFileListStore.getState().selectedFileId,
    useUndoOwner.getState().trackId,
  )
}

export function canRedoNow(): boolean {
  const selectedId = useFileListStore.getState().selectedFileId
  return selectedId !== null && useUndoOwner.getState().trackId === selectedId && useEditorStore.getState().canRedo
}
