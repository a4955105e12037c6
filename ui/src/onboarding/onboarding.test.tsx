import { act, fireEvent, render, screen, waitFor, within } from '@testing-library/react'
import type { Config } from 'driver.js'
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { analytics } from '@/analytics/analytics'
import { AppRoot } from '@/app/app-root'
import type { TrackSummary } from '@/commands/types'
import { i18n } from '@/i18n/i18n'
import { de } from '@/i18n/catalogue/de'
import { useEditorStore } from '@/stores/editor-store'
import { useFileListStore } from '@/stores/file-list-store'
import { useOnboardingStore } from '@/stores/onboarding-store'
import { appError, broken, installFakeBackend, ok, refused, type CommandHandler, type Reply } from '@/testing/fake-backend'
import { deferred, trackPoints, trackSummary } from '@/testing/track-fixtures'

// The tour library draws into a laid-out page, which jsdom is not; this stand-in keeps what the
// tour was given and where it stands. Like the library cut short in a step change, it leaves its
// classes and elements in the page, so that the tour's own clean-up shows.
const tours = vi.hoisted(() => {
  class FakeTour {
    index: number | undefined
    destroyed = false
    constructor(readonly config: Config) {}
    drive(index = 0) {
      this.index = index
      document.body.classList.add('driver-active', 'driver-fade')
      for (const name of ['driver-overlay', 'driver-popover']) {
        document.body.appendChild(document.createElement('div')).className = name
      }
      document.querySelector('[data-tour="map-area"]')?.classList.add('driver-active-element')
    }
    moveNext() {
      if (this.index === undefined) return
      if (this.index + 1 < (this.config.steps?.length ?? 0)) this.index += 1
      else this.closeByUser()
    }
    destroy() {
      this.end()
    }
    // Done, the close button, Escape or a click on the overlay: the library asks first when it
    // is asked to.
    closeByUser() {
      const ask = this.config.onDestroyStarted
      if (ask) ask(undefined, this.config.steps?.[this.index ?? 0] ?? {}, {} as never)
      else this.end()
    }
    private end() {
      if (this.destroyed) return
      this.destroyed = true
      const step = this.config.steps?.[this.index ?? 0]
      this.index = undefined
      this.config.onDestroyed?.(undefined, step ?? {}, {} as never)
    }
  }
  return { list: [] as FakeTour[], FakeTour }
})

vi.mock('driver.js', () => ({
  driver: (config: Config) => {
    const tour = new tours.FakeTour(config)
    tours.list.push(tour)
    return tour
  },
}))

// The tour needs the map and chart rows, not what jsdom cannot draw in them.
vi.mock('@/map/track-map', () => ({ default: () => null }))
vi.mock('@/charts/track-charts', () => ({ default: () => null }))
vi.mock('@/charts/merge-comparison-charts', () => ({ default: () => null }))

const RESOURCES = '/opt/cobblestrand'
const DEMO_PATH = '/opt/cobblestrand/resources/demo-track.gpx'

beforeEach(() => {
  tours.list.length = 0
  vi.spyOn(analytics, 'track').mockResolvedValue(undefined)
})

afterEach(async () => {
  vi.useRealTimers()
  await i18n.changeLanguage('en')
})

const demoSummary = (): TrackSummary => trackSummary({ name: 'Demo ride', source_path: DEMO_PATH })
const lateDemo = demoSummary()

// The program at its first start: no onboarding.json, the demo track in the resource folder.
function renderFirstStart(commands: Record<string, CommandHandler> = {}, files: Record<string, string> = {}) {
  const backend = installFakeBackend({
    files,
    commands: {
      'plugin:path|resolve_directory': () => ok(RESOURCES),
      import_file: () => ok(demoSummary()),
      get_track_data: () => ok(trackPoints(20)),
      get_undo_redo_state: () =>
        ok({ can_undo: false, can_redo: false, undo_description: null, redo_description: null }),
      close_file: () => ok(null),
      ...commands,
    },
  })
  render(<AppRoot />)
  const sent = (command: string) => backend.calls.filter((call) => call.command === command).map((call) => call.args)
  return { backend, sent }
}

const press = async (name: string) => fireEvent.click(await screen.findByRole('button', { name }))
const onboarding = () => useOnboardingStore.getState()
const files = () => useFileListStore.getState()
const tour = () => tours.list.at(-1)!
const endCard = () => document.querySelector('[data-slot=post-tour-dialog]')
const driverLeftovers = () =>
  document.querySelectorAll('.driver-overlay, .driver-popover, .driver-active-element').length +
  [...document.body.classList].filter((name) => name.startsWith('driver-')).length

// Two display frames: the tour looks for the map once per frame.
const frames = () =>
  act(() => new Promise<void>((resolve) => requestAnimationFrame(() => requestAnimationFrame(() => resolve()))))

// From the welcome card to a running tour; the timers stay real.
async function startTour(commands: Record<string, CommandHandler> = {}) {
  const app = renderFirstStart(commands)
  await press('Start Tour')
  await waitFor(() => expect(tours.list).toHaveLength(1), { timeout: 15_000 })
  return app
}

describe('the welcome card', () => {
  it('stays over the window until a button is pressed; Skip stores the flag and starts nothing', async () => {
    const { backend, sent } = renderFirstStart()
    const card = await screen.findByRole('dialog', { name: 'Welcome to Cobblestrand' })
    fireEvent.keyDown(card, { key: 'Escape' })
    fireEvent.pointerDown(document.body)
    fireEvent.click(document.body)
    expect(screen.getByRole('dialog', { name: 'Welcome to Cobblestrand' })).toBeTruthy()

    await press('Skip')
    expect(screen.queryByRole('dialog')).toBeNull()
    await waitFor(() => expect(backend.fileJson('onboarding.json')).toEqual({ completed: true }))
    expect(onboarding()).toMatchObject({ showWelcome: false, isTourActive: false })
    expect(sent('import_file')).toEqual([])
  })

  it('Start Tour stores the flag at once and opens the demo track without a recent entry or import events', async () => {
    const answer = deferred<Reply>()
    const { backend, sent } = renderFirstStart({ import_file: () => answer.promise })
    await press('Start Tour')
    expect(onboarding()).toMatchObject({ showWelcome: false, isTourActive: true })
    await waitFor(() => expect(sent('import_file')).toEqual([{ path: DEMO_PATH }]))
    expect(sent('plugin:path|resolve_directory')).toEqual([{ directory: 11 }])
    await waitFor(() => expect(backend.fileJson('onboarding.json')).toEqual({ completed: true }))

    const demo = demoSummary()
    await act(async () => answer.resolve(ok(demo)))
    await screen.findByRole('heading', { name: 'Demo ride' })
    expect(files()).toMatchObject({ files: [demo], selectedFileId: demo.id })
    expect(backend.files.has('recent-files.json')).toBe(false)
    expect(vi.mocked(analytics.track).mock.calls.map(([event]) => event)).not.toContainEqual(
      expect.stringMatching(/import/),
    )
  })
})

describe('the guided tour', () => {
  it('starts 600 ms after the demo track’s map is shown, in the language in force then', async () => {
    const points = deferred<Reply>()
    renderFirstStart({ get_track_data: () => points.promise })
    await press('Start Tour')
    await screen.findByRole('heading', { name: 'Demo ride' })
    // From here on without waitFor, which waits on the timers made up here.
    vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout'] })
    await act(() => vi.advanceTimersByTimeAsync(10_000))
    await frames()
    expect(tours.list).toEqual([])

    await act(() => i18n.changeLanguage('de'))
    await act(async () => points.resolve(ok(trackPoints(20))))
    expect(document.querySelector('[data-tour="map-area"]')).not.toBeNull()
    await frames()
    await act(() => vi.advanceTimersByTimeAsync(599))
    expect(tours.list).toEqual([])
    await act(() => vi.advanceTimersByTimeAsync(1))
    expect(tours.list).toHaveLength(1)
    expect(tour().index).toBe(0)
    const { steps, nextBtnText, prevBtnText, doneBtnText } = tour().config
    expect(steps?.map((step) => step.popover?.title)).toEqual(
      Object.values(de.onboarding.steps).map((step) => step.title),
    )
    expect([nextBtnText, prevBtnText, doneBtnText]).toEqual(Object.values(de.onboarding.buttons))
  })

  it('on the spike step only choosing the tool moves on, 400 ms later; a change of mind within that keeps it', async () => {
    await startTour()
    const spikeStep = tour().config.steps![3]
    expect(spikeStep.element).toBe('[data-tour-tool="spike-detection"]')
    expect(spikeStep.popover?.showButtons).toEqual(['previous', 'close'])
    act(() => tour().moveNext())
    act(() => tour().moveNext())
    act(() => tour().moveNext())
    expect(tour().index).toBe(3)

    vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout'] })
    act(() => useEditorStore.getState().setActiveTool('spike-detection'))
    act(() => vi.advanceTimersByTime(200))
    act(() => useEditorStore.getState().setActiveTool('crop'))
    act(() => vi.advanceTimersByTime(1000))
    expect(tour().index).toBe(3)

    act(() => useEditorStore.getState().setActiveTool('spike-detection'))
    act(() => vi.advanceTimersByTime(399))
    expect(tour().index).toBe(3)
    act(() => vi.advanceTimersByTime(1))
    expect(tour().index).toBe(4)
    expect(endCard()).toBeNull()
  })

  it('ends on the user’s word: the tool is put away, nothing of the library is left, and the end card keeps the demo track on request', async () => {
    await startTour()
    const demoId = files().selectedFileId
    act(() => useEditorStore.getState().setActiveTool('spike-detection'))
    act(() => tour().closeByUser())
    expect(useEditorStore.getState().activeTool).toBeNull()
    expect(driverLeftovers()).toBe(0)
    expect(onboarding().isTourActive).toBe(false)
    const card = await screen.findByRole('dialog', { name: 'Tour Complete!' })
    expect(within(card).getByRole('button', { name: 'Start Fresh' })).toBeTruthy()

    await press('Keep Demo Data')
    expect(endCard()).toBeNull()
    expect(files().selectedFileId).toBe(demoId)
    expect(files().files.map((file) => file.id)).toEqual([demoId])
  })

  it.each<[string, Reply]>([
    ['closed', ok(null)],
    ['refused', appError('TrackNotFound', 'no such track')],
    ['unanswered', broken()],
  ])('Start Fresh takes the demo track off the list, also when close_file is %s', async (_, answer) => {
    const { sent } = await startTour({ close_file: () => answer })
    const demoId = files().selectedFileId
    act(() => tour().closeByUser())
    await press('Start Fresh')
    await waitFor(() => expect(endCard()).toBeNull())
    expect(sent('close_file')).toEqual([{ trackId: demoId }])
    expect(files()).toMatchObject({ files: [], selectedFileId: null })
  })

  it.each([
    ['F1', () => fireEvent.keyDown(document.body, { key: 'F1' })],
    ['a tool’s help badge', () => fireEvent.click(screen.getByRole('button', { name: 'Help: Crop section' }))],
  ])('is called off by the help sheet opened with %s: no end card, the demo track and the tool stay', async (_, openHelp) => {
    const { sent } = await startTour()
    const demoId = files().selectedFileId
    act(() => useEditorStore.getState().setActiveTool('spike-detection'))
    act(() => openHelp())
    expect(onboarding()).toMatchObject({ isHelpOpen: true, isTourActive: false })
    expect(tour().destroyed).toBe(true)
    expect(driverLeftovers()).toBe(0)
    expect(endCard()).toBeNull()
    expect(useEditorStore.getState().activeTool).toBe('spike-detection')
    expect(files().files.map((file) => file.id)).toEqual([demoId])
    expect(sent('close_file')).toEqual([])
  })

  it.each<[string, string, Reply, string[]]>([
    ['a demo track imported after all is closed again', 'import_file', ok(lateDemo), [lateDemo.id]],
    ['a failed import leaves nothing to close', 'import_file', appError('IoError', 'unreadable'), []],
    ['the resource folder’s answer imports nothing', 'plugin:path|resolve_directory', ok(RESOURCES), []],
  ])('called off while the demo track is being opened: %s', async (_, pending, reply, closed) => {
    const answer = deferred<Reply>()
    const { sent } = renderFirstStart({ [pending]: () => answer.promise })
    await press('Start Tour')
    await waitFor(() => expect(sent(pending)).toHaveLength(1))
    fireEvent.keyDown(document.body, { key: 'F1' })
    expect(onboarding()).toMatchObject({ isTourActive: false, isHelpOpen: true })

    await act(async () => answer.resolve(reply))
    await waitFor(() => expect(sent('close_file')).toEqual(closed.map((trackId) => ({ trackId }))))
    expect(sent('import_file')).toHaveLength(pending === 'import_file' ? 1 : 0)
    expect(files().files).toEqual([])
    expect(tours.list).toEqual([])
    expect(endCard()).toBeNull()
  })

  it.each<[string, Record<string, CommandHandler>]>([
    ['the resource folder is unknown', { 'plugin:path|resolve_directory': () => refused('The program’s own folder is unknown') }],
    ['the demo track cannot be read', { import_file: () => appError('IoError', 'No such file or directory') }],
    ['the bridge fails', { import_file: () => broken() }],
  ])('ends without a word when %s', async (_, commands) => {
    const { sent } = renderFirstStart(commands)
    await press('Start Tour')
    await waitFor(() => expect(onboarding().isTourActive).toBe(false))
    expect(endCard()).toBeNull()
    expect(document.querySelector('[data-sonner-toast]')).toBeNull()
    expect(files().files).toEqual([])
    expect(tours.list).toEqual([])
    expect(sent('close_file')).toEqual([])
  })

  it('is replayed from the help sheet with a further demo track', async () => {
    let imports = 0
    await startTour({ import_file: () => ok(trackSummary({ id: `demo_${++imports}`, name: `Demo ride ${imports}` })) })
    act(() => tour().closeByUser())
    await press('Keep Demo Data')

    fireEvent.keyDown(document.body, { key: 'F1' })
    await press('Replay walkthrough')
    expect(onboarding()).toMatchObject({ isHelpOpen: false, showWelcome: true })
    await press('Start Tour')
    await waitFor(() => expect(tours.list).toHaveLength(2), { timeout: 15_000 })
    expect(files()).toMatchObject({ selectedFileId: 'demo_2' })
    expect(files().files.map((file) => file.id)).toEqual(['demo_1', 'demo_2'])
  })
})
