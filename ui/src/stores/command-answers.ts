// What the answer of each command that changes tracks does to the stores, in one place: the file
// list, the editor's picks and tool, the data version that has the points fetched again, and the
// undo state with its owner. The callers send the command and say how it went; only this stores it.
import type { EditResult, MergeResult, SplitResult, TrackSummary } from '@/commands/types'
import { useEditorStore } from '@/stores/editor-store'
import { useFileListStore } from '@/stores/file-list-store'
import { forgetMergePairing } from '@/stores/merge-pairing'
import { storeUndoState } from '@/stores/undo-owner'

// Which edit answered, for what else it ends on a track still shown: a change of the details or a
// shift of the times ends nothing (the tool and its picks stay), Undo and Redo end the picks, a
// tool's Apply also the tool, and the point removal's Apply its marked points as well.
export type EditKind = 'details' | 'undo-or-redo' | 'tool' | 'point-removal'

const isSelected = (trackId: string) => useFileListStore.getState().selectedFileId === trackId

// The summary always; the undo state and the fetching of the points only while the track is still
// the one shown, as they belong to the shown track.
function storeEditOf(trackId: string, { summary, undo_redo }: EditResult): boolean {
  useFileListStore.getState().updateFile(summary)
  if (!isSelected(trackId)) return false
  storeUndoState(trackId, undo_redo)
  useEditorStore.getState().incrementDataVersion()
  return true
}

// After a trim, a crop, a removal of points, a change of the details, a shift of the times, or
// Undo or Redo of one of them, sent for `trackId`.
export function storeEditAnswer(trackId: string, result: EditResult, kind: EditKind): void {
  if (!storeEditOf(trackId, result) || kind === 'details') return
  const editor = useEditorStore.getState()
  if (kind === 'point-removal') editor.clearMarkedPoints()
  editor.clearSelection()
  if (kind !== 'undo-or-redo') editor.setActiveTool(null)
}

// After the removal of the spike candidates of `trackId`.
export function storeSpikeRemovalAnswer(trackId: string, result: EditResult): void {
  if (!storeEditOf(trackId, result)) return
  const editor = useEditorStore.getState()
  editor.clearSpikes()
  editor.setActiveTool(null)
}

// After a split: the parts replace the track, part 1 is shown, and the split can be undone.
export function storeSplitAnswer({ original_id, part1, part2 }: SplitResult): void {
  useFileListStore.getState().handleSplit(original_id, part1, part2)
  const editor = useEditorStore.getState()
  editor.setPendingSplitUndo({ part1Id: part1.id, part2Id: part2.id })
  editor.incrementDataVersion()
  editor.clearSelection()
  editor.setActiveTool(null)
}

// After Undo of the split into `part1Id` and `part2Id`: the restored track, shown with its history.
export function storeUndoSplitAnswer(part1Id: string, part2Id: string, { summary, undo_redo }: EditResult): void {
  useFileListStore.getState().handleUndoSplit(part1Id, part2Id, summary)
  storeUndoState(summary.id, undo_redo)
  const editor = useEditorStore.getState()
  editor.setPendingSplitUndo(null)
  editor.incrementDataVersion()
  editor.clearSelection()
}

// After a merge: the merged track replaces the pair and is shown, and the merge can be undone.
export function storeMergeAnswer({ merged, primary_id, secondary_id }: MergeResult): void {
  useFileListStore.getState().handleMerge(primary_id, secondary_id, merged)
  const editor = useEditorStore.getState()
  editor.setPendingMergeUndo({ primaryId: primary_id, secondaryId: secondary_id, mergedId: merged.id })
  editor.incrementDataVersion()
  forgetMergePairing()
  editor.setActiveTool(null)
}

// After Undo of the merge into `mergedId`: the restored tracks, the primary shown.
export function storeUndoMergeAnswer(mergedId: string, restored: readonly TrackSummary[]): void {
  useFileListStore.getState().handleUndoMerge(mergedId, restored)
  const editor = useEditorStore.getState()
  editor.setPendingMergeUndo(null)
  editor.incrementDataVersion()
  editor.clearSelection()
}
