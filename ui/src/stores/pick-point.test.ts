import { beforeEach, describe, expect, it } from 'vitest'
import { useEditorStore, type ToolId } from '@/stores/editor-store'
import { pickPoint } from '@/stores/pick-point'

const editor = () => useEditorStore.getState()
const selection = () => {
  const { selectionStart, selectionEnd, isPreviewActive } = editor()
  return { selectionStart, selectionEnd, isPreviewActive }
}

beforeEach(() => {
  useEditorStore.setState(useEditorStore.getInitialState(), true)
})

describe('pickPoint', () => {
  it('changes nothing while no tool is active', () => {
    const before = editor()
    pickPoint(12)
    expect(editor()).toBe(before)
  })

  it('orders the two crop picks and starts a new section on the third', () => {
    editor().setActiveTool('crop')
    pickPoint(40)
    expect(selection()).toEqual({ selectionStart: 40, selectionEnd: null, isPreviewActive: false })
    pickPoint(10)
    expect(selection()).toEqual({ selectionStart: 10, selectionEnd: 40, isPreviewActive: true })
    pickPoint(25)
    expect(selection()).toEqual({ selectionStart: 25, selectionEnd: null, isPreviewActive: false })
  })

  it('marks and unmarks points for removal without selecting any', () => {
    editor().setActiveTool('remove-points')
    pickPoint(5)
    pickPoint(7)
    pickPoint(5)
    expect([...editor().markedPoints]).toEqual([7])
    expect(selection()).toEqual({ selectionStart: null, selectionEnd: null, isPreviewActive: false })
  })

  it.each<ToolId>(['trim-start', 'trim-end', 'split', 'spike-detection', 'merge'])(
    'with %s moves the one picked point and previews it',
    (tool) => {
      editor().setActiveTool(tool)
      pickPoint(12)
      expect(selection()).toEqual({ selectionStart: 12, selectionEnd: null, isPreviewActive: true })
      pickPoint(3)
      expect(selection()).toEqual({ selectionStart: 3, selectionEnd: null, isPreviewActive: true })
      expect(editor().markedPoints.size).toBe(0)
    },
  )
})
