import { act, renderHook } from '@testing-library/react'
import { toast } from 'sonner'
import { beforeEach, describe, expect, it, vi } from 'vitest'
import { analytics } from '@/analytics/analytics'
import { defaultExportPath } from '@/files/export-target'
import { useTrackExport } from '@/files/use-track-export'
import { appError, broken, installFakeBackend, ok, type CommandHandler } from '@/testing/fake-backend'

let tracked: Array<[string, unknown]>
let toasts: Array<{ kind: string; title: unknown; data: Record<string, unknown> | undefined }>

beforeEach(() => {
  tracked = []
  toasts = []
  vi.spyOn(analytics, 'track').mockImplementation(async (event, properties) => {
    tracked.push([event, properties])
  })
  for (const kind of ['error', 'warning', 'success'] as const) {
    vi.spyOn(toast, kind).mockImplementation((title, data) => {
      toasts.push({ kind, title, data: data as Record<string, unknown> | undefined })
      return 1
    })
  }
})

describe('the proposed export path', () => {
  it.each([
    [null, null, 'gpx', '/home/u/Documents/track_cobblestrand.gpx'],
    ['', null, 'gpx', '/home/u/Documents/track_cobblestrand.gpx'],
    ['Morning Ride', '/home/u/rides/a.gpx', 'gpx', '/home/u/rides/Morning Ride_cobblestrand.gpx'],
    ['Ride.GPX', '/home/u/rides/a.gpx', 'fit', '/home/u/rides/Ride_cobblestrand.fit'],
    ['a.fit.gpx', '/home/u/a.gpx', 'gpx', '/home/u/a.fit_cobblestrand.gpx'],
    ['Ride', '/a.gpx', 'gpx', '/home/u/Documents/Ride_cobblestrand.gpx'],
    ['Ride', 'a.gpx', 'gpx', '/home/u/Documents/Ride_cobblestrand.gpx'],
    ['Ride', 'C:\\rides\\a.fit', 'fit', 'C:\\rides/Ride_cobblestrand.fit'],
    ['2024/05/01 ../Ride', '/home/u/a.gpx', 'gpx', '/home/u/2024-05-01 ..-Ride_cobblestrand.gpx'],
  ] as const)('name %j from %j as %s: %s', async (name, source, format, expected) => {
    installFakeBackend({ commands: { 'plugin:path|resolve_directory': () => ok('/home/u/Documents') } })
    await expect(defaultExportPath(name, source, format)).resolves.toBe(expected)
  })

  it('keeps a file name within the 255 bytes that file systems take, however long the name', async () => {
    installFakeBackend({ commands: { 'plugin:path|resolve_directory': () => ok('/home/u/Documents') } })
    for (const name of ['a'.repeat(30_000_000), 'ü'.repeat(300), '日'.repeat(300) + '.gpx']) {
      const path = await defaultExportPath(name, null, 'gpx')
      const fileName = path.slice('/home/u/Documents/'.length)
      expect(fileName.endsWith('_cobblestrand.gpx')).toBe(true)
      expect(new TextEncoder().encode(fileName).length).toBeLessThanOrEqual(255)
      expect(new TextEncoder().encode(fileName).length).toBeGreaterThan(250)
    }
  })

  it('is the file name alone without a Documents folder', async () => {
    installFakeBackend({ commands: { 'plugin:path|resolve_directory': () => broken() } })
    await expect(defaultExportPath('Ride', null, 'fit')).resolves.toBe('Ride_cobblestrand.fit')
  })
})

function setUp(save: CommandHandler, exportFile: CommandHandler = (args) => ok({ path: args.outputPath, strava_warnings: [] })) {
  const backend = installFakeBackend({
    commands: {
      'plugin:path|resolve_directory': () => ok('/home/u/Documents'),
      'plugin:dialog|save': save,
      export_file: exportFile,
      'plugin:opener|reveal_item_in_dir': () => ok(),
    },
  })
  const hook = renderHook(() => useTrackExport())
  const run = (format: 'gpx' | 'fit') =>
    act(() => hook.result.current.exportFile('track_1', 'Ride', '/home/u/rides/a.gpx', format))
  return { backend, hook, run }
}

describe('exporting a track', () => {
  it('writes to the chosen path and offers to show the file', async () => {
    const { backend, run } = setUp(() => ok('/home/u/rides/Ride_cobblestrand.gpx'))
    await run('gpx')
    const save = backend.calls.find((call) => call.command === 'plugin:dialog|save')!
    expect(save.args).toEqual({
      options: { defaultPath: '/home/u/rides/Ride_cobblestrand.gpx', filters: [{ name: 'GPX', extensions: ['gpx'] }] },
    })
    expect(backend.calls.find((call) => call.command === 'export_file')!.args).toEqual({
      trackId: 'track_1',
      outputPath: '/home/u/rides/Ride_cobblestrand.gpx',
    })
    expect(toasts).toHaveLength(1)
    expect(toasts[0]).toMatchObject({ kind: 'success', title: 'File exported successfully' })
    const action = toasts[0].data!.action as { label: string; onClick: () => void }
    expect(action.label).toBe('Open in Finder')
    action.onClick()
    await vi.waitFor(() =>
      expect(backend.calls.at(-1)).toEqual({
        command: 'plugin:opener|reveal_item_in_dir',
        args: { paths: ['/home/u/rides/Ride_cobblestrand.gpx'] },
      }),
    )
    expect(tracked).toEqual([
      ['desktop_export_started', { format: 'gpx' }],
      ['desktop_export_completed', { format: 'gpx' }],
    ])
  })

  it('lists every warning, without the offer to show the file, and follows an edited extension', async () => {
    const warnings = Array.from({ length: 3 }, (_, n) => `Segment 1, point ${n + 1}: missing timestamp (Strava requires timestamps)`)
    const { hook, run } = setUp(
      () => ok('/tmp/ride.gpx'),
      () => ok({ path: '/tmp/ride.gpx', strava_warnings: warnings }),
    )
    await run('fit')
    expect(toasts).toHaveLength(1)
    expect(toasts[0]).toMatchObject({ kind: 'warning', title: 'File exported with warnings' })
    expect(toasts[0].data!.action).toBeUndefined()
    const description = toasts[0].data!.description as { props: { children: string } }
    expect(description.props.children).toBe(warnings.join(', '))
    expect(tracked).toEqual([
      ['desktop_export_started', { format: 'fit' }],
      ['desktop_export_completed', { format: 'gpx' }],
    ])
    expect(hook.result.current.isExporting).toBe(false)
  })

  it.each([
    ['an ExportError', appError('ExportError', 'Choose a .gpx or .fit filename'), 'Choose a .gpx or .fit filename', 'command_failed'],
    ['an IoError', appError('IoError', 'Permission denied (os error 13)'), 'Permission denied (os error 13)', 'command_failed'],
    ['a missing track', appError('TrackNotFound', 'track_1'), 'Unknown error', 'command_failed'],
    ['a broken bridge', broken(), undefined, 'invoke_failed'],
  ])('explains %s', async (_, answer, description, reason) => {
    const { hook, run } = setUp(() => ok('/tmp/ride.gpx'), () => answer)
    await run('gpx')
    expect(toasts.map((shown) => [shown.kind, shown.title, shown.data?.description])).toEqual([
      ['error', 'Export failed', description],
    ])
    expect(tracked.at(-1)).toEqual(['desktop_export_failed', { format: 'gpx', reason }])
    expect(hook.result.current.isExporting).toBe(false)
  })

  it('is busy only while the command runs, not while the dialog is open', async () => {
    let answer!: (reply: ReturnType<typeof ok>) => void
    let openDialog!: () => void
    const dialogShown = new Promise<void>((resolve) => (openDialog = resolve))
    const { hook } = setUp(
      () => new Promise((resolve) => { openDialog(); setTimeout(() => resolve(ok('/tmp/a.gpx')), 20) }),
      () => new Promise((resolve) => (answer = resolve)),
    )
    let done!: Promise<void>
    act(() => {
      done = hook.result.current.exportFile('track_1', 'Ride', undefined, 'gpx')
    })
    await dialogShown
    expect(hook.result.current.isExporting).toBe(false)
    await vi.waitFor(() => expect(hook.result.current.isExporting).toBe(true))
    await act(async () => {
      answer(ok({ path: '/tmp/a.gpx', strava_warnings: [] }))
      await done
    })
    expect(hook.result.current.isExporting).toBe(false)
  })

  // The dialog's answers in turn, the extension added to the name it is shown again with, and the
  // path written.
  it.each([
    ['a name without an extension', ['/home/u/rides/ride', '/home/u/rides/ride.fit'], ['/home/u/rides/ride.fit'], '/home/u/rides/ride.fit'],
    ['another extension, then none', ['/home/u/ride.txt', '/home/u/ride', '/home/u/ride.fit'], ['/home/u/ride.txt.fit', '/home/u/ride.fit'], '/home/u/ride.fit'],
    ['a track file extension in any case', ['/home/u/Ride.FIT'], [], '/home/u/Ride.FIT'],
  ])('%s: where the extension is missing, the dialog asks again with the format’s', async (_, answers, shownAgain, written) => {
    const dialog = [...answers]
    const { backend, run } = setUp(() => ok(dialog.shift() ?? null))
    await run('fit')
    const shown = backend.calls.filter((call) => call.command === 'plugin:dialog|save').map((call) => call.args)
    expect(shown).toEqual(
      ['/home/u/rides/Ride_cobblestrand.fit', ...shownAgain].map((defaultPath) => ({
        options: { defaultPath, filters: [{ name: 'FIT', extensions: ['fit'] }] },
      })),
    )
    expect(backend.calls.filter((call) => call.command === 'export_file').map((call) => call.args.outputPath)).toEqual([written])
    expect(tracked.at(-1)).toEqual(['desktop_export_completed', { format: 'fit' }])
  })

  it.each([
    ['cancelled', ok(null), [], ['desktop_export_cancelled', { format: 'fit', reason: 'user_cancelled' }]],
    ['failing', broken(), [['error', 'Export failed']], ['desktop_export_failed', { format: 'fit', reason: 'dialog_failed' }]],
  ])('writes nothing when the dialog is %s, also when shown again for a name without an extension', async (_, answer, shown, event) => {
    for (const answers of [[answer], [ok('/home/u/ride'), answer]]) {
      toasts = []
      const dialogs = answers.length
      const { backend, run } = setUp(() => answers.shift()!)
      await run('fit')
      expect(backend.calls.filter((call) => call.command === 'plugin:dialog|save')).toHaveLength(dialogs)
      expect(backend.calls.some((call) => call.command === 'export_file')).toBe(false)
      expect(toasts.map((toastShown) => [toastShown.kind, toastShown.title])).toEqual(shown)
      expect(tracked.at(-1)).toEqual(event)
    }
  })
})
