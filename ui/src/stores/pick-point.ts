import { useEditorStore } from '@/stores/editor-store'

// Applies a point picked on the map or a chart (a global point index) to the active tool.
export function pickPoint(index: number): void {
  const editor = useEditorStore.getState()
  switch (editor.activeTool) {
    case null:
      return
    case 'remove-points':
      editor.toggleMarkedPoint(index)
      return
    case 'crop':
      if (editor.selectionStart === null) {
        editor.setSelectionStart(index)
      } else if (editor.selectionEnd === null) {
        // The two picks may come in either order; the section always runs from the smaller.
        useEditorStore.setState({
          selectionStart: Math.min(editor.selectionStart, index),
          selectionEnd: Math.max(editor.selectionStart, index),
          isPreviewActive: true,
        })
      } else {
        // A third pick starts a new section rather than moving an end of the old one.
        editor.clearSelection()
        editor.setSelectionStart(index)
      }
      return
    default:
      useEditorStore.setState({ selectionStart: index, isPreviewActive: true })
  }
}
