import { useEffect } from 'react'
import { useEditorStore } from '@/stores/editor-store'
import { useFileListStore } from '@/stores/file-list-store'
import { forgetUndoState } from '@/stores/undo-owner'

// The point list that picks, marks and spike candidates index into: the selected track's. Within
// one track, edits only take points out, and undo puts the same points back where they were; so
// the list has changed exactly when the track or its number of points has. A trim, a crop, a
// removal, a split or a merge, their undo and redo, or another file change it; a new name, type,
// start time or description, a shift of the times, and their undo and redo keep every point where
// it was, although they too raise the data version and reload the points.
export interface PointListKey {
  trackId: string | null
  pointCount: number | null
}

export function currentPointList(): PointListKey {
  const { files, selectedFileId } = useFileListStore.getState()
  const selected = files.find((file) => file.id === selectedFileId)
  return { trackId: selectedFileId, pointCount: selected?.point_count ?? null }
}

export function isCurrentPointList(key: PointListKey): boolean {
  const now = currentPointList()
  return now.trackId === key.trackId && now.pointCount === key.pointCount
}

// Marks and spike candidates are indices into the point list: once it has changed, Apply or
// Remove All would send them for other points. So they go with every change, and with a change of
// track also the picks and the undo state, which belonged to the track shown before.
export function watchPointList(): () => void {
  let seen = currentPointList()
  return useFileListStore.subscribe(() => {
    if (isCurrentPointList(seen)) return
    const trackChanged = currentPointList().trackId !== seen.trackId
    seen = currentPointList()
    const editor = useEditorStore.getState()
    if (trackChanged) {
      forgetUndoState()
      if (editor.selectionStart !== null || editor.selectionEnd !== null || editor.isPreviewActive) {
        editor.clearSelection()
      }
    }
    if (editor.markedPoints.size > 0) editor.clearMarkedPoints()
    if (editor.spikeCandidates.length > 0 || editor.spikesExcluded.size > 0 || editor.isDetectingSpikes) {
      editor.clearSpikes()
    }
  })
}

// For the workspace, which outlives the toolbar and the panels: they are gone while a changed
// track's points load.
export function usePointListGuard(): void {
  useEffect(() => watchPointList(), [])
}
