import { useEffect } from 'react'
import { useEditorStore } from '@/stores/editor-store'
import { useFileListStore } from '@/stores/file-list-store'
import { forgetUndoState } from '@/tools/undo-state'

// The point list that picks, marks and spike candidates index into: the selected track's, as
// fetched for the current data version. Every change of track (undo, redo, undo of a split or a
// merge, any edit) raises the data version.
export interface PointListKey {
  trackId: string | null
  dataVersion: number
}

export function currentPointList(): PointListKey {
  return {
    trackId: useFileListStore.getState().selectedFileId,
    dataVersion: useEditorStore.getState().dataVersion,
  }
}

export function isCurrentPointList(key: PointListKey): boolean {
  const now = currentPointList()
  return now.trackId === key.trackId && now.dataVersion === key.dataVersion
}

// Marks and spike candidates are indices into the point list: once it has changed, Apply or
// Remove All would send them for other points. So they go with every change, and with a change of
// track also the picks and the undo state, which belonged to the track shown before.
export function watchPointList(): () => void {
  let seen = currentPointList()
  const check = () => {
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
  }
  const stopEditor = useEditorStore.subscribe(check)
  const stopFiles = useFileListStore.subscribe(check)
  return () => {
    stopEditor()
    stopFiles()
  }
}

// For the workspace, which outlives the toolbar and the panels: they are gone while a changed
// track's points load.
export function usePointListGuard(): void {
  useEffect(() => watchPointList(), [])
}
