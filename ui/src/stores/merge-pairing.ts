// The merge tool's pairing of the selected track with a partner: forgotten on Cancel, when a track
// would be paired with itself, and once the merge is done.
import { useEditorStore } from '@/stores/editor-store'

export function forgetMergePairing(): void {
  const editor = useEditorStore.getState()
  editor.setMergePreview(null)
  editor.setMergeSecondaryId(null)
  editor.setMergeType(null)
}
