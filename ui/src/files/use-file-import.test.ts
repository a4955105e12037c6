import { act, renderHook, waitFor } from '@testing-library/react'
import { toast } from 'sonner'
import { beforeEach, describe, expect, it, vi } from 'vitest'
import { analytics } from '@/analytics/analytics'
import { DRAG_DROP_EVENT, DRAG_ENTER_EVENT, DRAG_LEAVE_EVENT, useFileImport } from '@/files/use-file-import'
import { useEditorStore } from '@/stores/editor-store'
import { useFileListStore } from '@/stores/file-list-store'
import { appError, broken, installFakeBackend, ok, type FakeBackendOptions, type Reply } from '@/testing/fake-backend'
import { trackSummary } from '@/testing/track-fixtures'

let tracked: Array<[string, unknown]>
let toasts: Array<[string, unknown, unknown]>

beforeEach(() => {
  tracked = []
  toasts = []
  vi.spyOn(analytics, 'track').mockImplementation(async (event, properties) => {
    tracked.push([event, properties])
  })
  for (const kind of ['error', 'warning', 'success'] as const) {
    vi.spyOn(toast, kind).mockImplementation((title, data) => {
      toasts.push([kind, title, data?.description])
      return 1
    })
  }
})

// A back end whose import answers by path: a file named bad* is not valid, gone* cannot be read,
// broken* cannot be sent, and everything else opens as a track named after the file.
function importAnswer(path: string): Reply {
  const name = path.split('/').pop()!
  if (name.startsWith('bad')) return appError('ParseError', 'XML error: unexpected end of input')
  if (name.startsWith('gone')) return appError('IoError', 'No such file or directory (os error 2)')
  if (name.startsWith('broken')) return broken()
  if (name.startsWith('other')) return appError('EditError', 'odd')
  if (!/\.(gpx|fit)$/i.test(name)) return appError('ParseError', 'Unsupported file format. Choose a GPX or FIT file.')
  return ok(trackSummary({ name: name.replace(/\.\w+$/, ''), skipped_fit_records: name.includes('skips') ? 3 : 0 }))
}

function setUp(options: FakeBackendOptions = {}) {
  const backend = installFakeBackend({
    ...options,
    commands: { import_file: (args) => importAnswer(String(args.path)), ...options.commands },
  })
  const onImported = vi.fn()
  const hook = renderHook(() => useFileImport(onImported))
  return { backend, onImported, hook }
}

const names = () => useFileListStore.getState().files.map((file) => file.name)
const selectedName = () => {
  const { files, selectedFileId } = useFileListStore.getState()
  return files.find((file) => file.id === selectedFileId)?.name
}
const importCalls = (backend: ReturnType<typeof setUp>['backend']) =>
  backend.calls.filter((call) => call.command === 'import_file').map((call) => call.args.path)

describe('import by the dialog', () => {
  it('imports the chosen files one after another, a failure not stopping the batch', async () => {
    const { backend, onImported, hook } = setUp({
      commands: { 'plugin:dialog|open': () => ok(['/r/one.gpx', '/r/bad.gpx', '/r/three.fit']) },
    })
    useEditorStore.getState().setActiveTool('crop')
    useEditorStore.getState().setSelectionStart(5)
    await act(() => hook.result.current.importViaDialog())

    expect(importCalls(backend)).toEqual(['/r/one.gpx', '/r/bad.gpx', '/r/three.fit'])
    expect(names()).toEqual(['one', 'three'])
    expect(selectedName()).toBe('three')
    expect(useEditorStore.getState()).toMatchObject({ activeTool: null, selectionStart: null })
    expect(onImported.mock.calls).toEqual([['/r/one.gpx', 'one'], ['/r/three.fit', 'three']])
    expect(toasts).toEqual([['error', 'Failed to import file', 'XML error: unexpected end of input']])
    expect(tracked).toEqual([
      ['desktop_import_started', { source: 'dialog', format: 'unknown' }],
      ['desktop_import_failed', { source: 'dialog', format: 'mixed', reason: 'command_failed' }],
    ])
    const [dialog] = backend.calls.filter((call) => call.command === 'plugin:dialog|open')
    expect(dialog.args).toEqual({
      options: { multiple: true, filters: [{ name: 'GPX and FIT files', extensions: ['gpx', 'fit'] }] },
    })
  })

  it.each([
    [['/r/gone.gpx', '/r/broken.gpx'], 'invoke_failed'],
    [['/r/broken.gpx', '/r/gone.gpx'], 'invoke_failed'],
    [['/r/gone.gpx', '/r/a.gpx'], 'command_failed'],
  ])('reports the batch %j as %s', async (paths, reason) => {
    const { hook } = setUp({ commands: { 'plugin:dialog|open': () => ok(paths) } })
    await act(() => hook.result.current.importViaDialog())
    expect(tracked.at(-1)).toEqual(['desktop_import_failed', { source: 'dialog', format: 'gpx', reason }])
  })

  it.each([
    ['/r/gone.gpx', 'The file is unavailable or access has expired. Use Import to select it again.'],
    ['/r/other.gpx', 'Unknown error'],
    ['/r/broken.gpx', undefined],
    ['/r/notes.txt', 'Unsupported file format. Choose a GPX or FIT file.'],
  ])('explains a failed import of %s', async (path, description) => {
    const { hook } = setUp({ commands: { 'plugin:dialog|open': () => ok(path) } })
    await act(() => hook.result.current.importViaDialog())
    expect(toasts).toEqual([['error', 'Failed to import file', description]])
    expect(names()).toEqual([])
  })

  it('warns of skipped FIT records and records a completed batch', async () => {
    const { hook } = setUp({ commands: { 'plugin:dialog|open': () => ok('/r/skips.fit') } })
    await act(() => hook.result.current.importViaDialog())
    expect(toasts).toEqual([
      ['warning', 'Imported GPS points; skipped 3 FIT records without valid coordinates.', undefined],
    ])
    expect(tracked.at(-1)).toEqual(['desktop_import_completed', { source: 'dialog', format: 'fit' }])
  })

  it.each([
    ['closed without a choice', ok(null), [], ['desktop_import_cancelled', { source: 'dialog', format: 'unknown', reason: 'user_cancelled' }]],
    ['failing to open', broken(), [['error', 'Failed to import file', undefined]], ['desktop_import_failed', { source: 'dialog', format: 'unknown', reason: 'dialog_failed' }]],
  ])('imports nothing from a dialog %s', async (_, answer, shown, event) => {
    const { backend, hook } = setUp({ commands: { 'plugin:dialog|open': () => answer } })
    await act(() => hook.result.current.importViaDialog())
    expect(importCalls(backend)).toEqual([])
    expect(toasts).toEqual(shown)
    expect(tracked.at(-1)).toEqual(event)
  })

  it('names an untitled track after the catalogue on its recent entry', async () => {
    const { onImported, hook } = setUp({
      commands: { 'plugin:dialog|open': () => ok('/r/x.gpx'), import_file: () => ok(trackSummary({ name: null })) },
    })
    await act(() => hook.result.current.importViaDialog())
    expect(onImported).toHaveBeenCalledWith('/r/x.gpx', 'Untitled Activity')
  })
})

describe('reopening a recent file', () => {
  it('asks for the file again at its recorded place before importing it', async () => {
    const { backend, hook } = setUp({ commands: { 'plugin:dialog|open': () => ok('/r/ride.gpx') } })
    await act(() => hook.result.current.reopenRecent('/r/ride.gpx'))
    const [dialog] = backend.calls.filter((call) => call.command === 'plugin:dialog|open')
    expect(dialog.args.options).toMatchObject({
      multiple: false,
      defaultPath: '/r/ride.gpx',
      title: 'Select the file again to open it',
    })
    expect(names()).toEqual(['ride'])
  })

  it('imports nothing when the dialog is cancelled', async () => {
    const { backend, hook } = setUp({ commands: { 'plugin:dialog|open': () => ok(null) } })
    await act(() => hook.result.current.reopenRecent('/r/ride.gpx'))
    expect(importCalls(backend)).toEqual([])
    expect(tracked.at(-1)?.[0]).toBe('desktop_import_cancelled')
  })
})

describe('dropping files on the window', () => {
  async function listening() {
    const setup = setUp()
    await waitFor(() => expect(setup.backend.listenerCount(DRAG_DROP_EVENT)).toBe(1))
    return setup
  }

  it('imports the dropped track files only, in their order', async () => {
    const { backend, hook } = await listening()
    act(() => backend.emit(DRAG_ENTER_EVENT, { paths: ['/r/A.GPX', '/r/notes.txt', '/r/b.fit'] }))
    expect(hook.result.current.isDragging).toBe(true)
    act(() => backend.emit(DRAG_DROP_EVENT, { paths: ['/r/A.GPX', '/r/notes.txt', '/r/b.fit'] }))
    expect(hook.result.current.isDragging).toBe(false)
    await waitFor(() => expect(names()).toEqual(['A', 'b']))
    expect(importCalls(backend)).toEqual(['/r/A.GPX', '/r/b.fit'])
    expect(tracked).toEqual([
      ['desktop_import_started', { source: 'drop', format: 'mixed' }],
      ['desktop_import_completed', { source: 'drop', format: 'mixed' }],
    ])
  })

  it('does nothing at all for a drop without track files, and clears the highlight on leave', async () => {
    const { backend, hook } = await listening()
    act(() => backend.emit(DRAG_ENTER_EVENT, { paths: ['/r/notes.txt'] }))
    act(() => backend.emit(DRAG_LEAVE_EVENT, null))
    expect(hook.result.current.isDragging).toBe(false)
    act(() => backend.emit(DRAG_DROP_EVENT, { paths: ['/r/notes.txt'] }))
    await new Promise((resolve) => setTimeout(resolve, 10))
    expect(importCalls(backend)).toEqual([])
    expect(tracked).toEqual([])
    expect(toasts).toEqual([])
  })

  it('stops listening when unmounted, also when the listener is registered only afterwards', async () => {
    const { backend, hook } = await listening()
    hook.unmount()
    await waitFor(() => expect(backend.listenerCount(DRAG_DROP_EVENT)).toBe(0))

    let registered!: () => void
    const late = installFakeBackend()
    const gate = new Promise<void>((resolve) => (registered = resolve))
    const originalHandle = late.handle.bind(late)
    late.handle = async (command, args) => {
      if (command === 'plugin:event|listen') await gate
      return originalHandle(command, args)
    }
    const early = renderHook(() => useFileImport(vi.fn()))
    early.unmount()
    registered()
    await waitFor(() => expect(late.calls.filter((c) => c.command === 'plugin:event|unlisten')).toHaveLength(3))
    expect(late.listenerCount(DRAG_DROP_EVENT)).toBe(0)
  })

  it('calls the newest callback without listening again', async () => {
    const backend = installFakeBackend({ commands: { import_file: (args) => importAnswer(String(args.path)) } })
    const first = vi.fn()
    const newer = vi.fn()
    const hook = renderHook(({ onImported }) => useFileImport(onImported), { initialProps: { onImported: first } })
    await waitFor(() => expect(backend.listenerCount(DRAG_DROP_EVENT)).toBe(1))
    hook.rerender({ onImported: newer })
    act(() => backend.emit(DRAG_DROP_EVENT, { paths: ['/r/a.gpx'] }))
    await waitFor(() => expect(newer).toHaveBeenCalledWith('/r/a.gpx', 'a'))
    expect(first).not.toHaveBeenCalled()
    expect(backend.calls.filter((call) => call.command === 'plugin:event|listen')).toHaveLength(3)
  })
})
