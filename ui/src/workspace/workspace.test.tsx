import { act, fireEvent, render, screen, waitFor, within } from '@testing-library/react'
import userEvent from '@testing-library/user-event'
import { beforeEach, describe, expect, it, vi } from 'vitest'
import { analytics } from '@/analytics/analytics'
import { AppRoot } from '@/app/app-root'
import type { TrackPointData, TrackSummary } from '@/commands/types'
import { useEditorStore } from '@/stores/editor-store'
import { useFileListStore } from '@/stores/file-list-store'
import { useOnboardingStore } from '@/stores/onboarding-store'
import { appError, installFakeBackend, ok, type Reply } from '@/testing/fake-backend'
import { deferred, trackPoints, trackSummary } from '@/testing/track-fixtures'
import { bringRowIntoListView, fileRowDetails } from '@/workspace/file-list-item'

// The workspace around the map and charts, not what jsdom cannot draw in them: the map is a box
// that tells how many points it was given.
vi.mock('@/map/track-map', () => ({
  default: ({ points }: { points: readonly unknown[] }) => <div data-slot="track-map" data-points={points.length} />,
}))
vi.mock('@/charts/track-charts', () => ({ default: () => null }))
vi.mock('@/charts/merge-comparison-charts', () => ({ default: () => null }))

beforeEach(() => {
  vi.spyOn(analytics, 'track').mockResolvedValue(undefined)
})

// The program's back end for the workspace: tracks by id with their points.
function renderApp(
  tracks: Array<{ summary: TrackSummary; points?: Reply | Promise<Reply> }> = [],
  files: Record<string, string> = {},
) {
  const points = new Map(tracks.map(({ summary, points }) => [summary.id, points ?? ok(trackPoints(3))]))
  const backend = installFakeBackend({
    files: { 'onboarding.json': JSON.stringify({ completed: true }), ...files },
    commands: {
      get_track_data: (args) => points.get(String(args.trackId)) ?? appError('TrackNotFound', String(args.trackId)),
      close_file: () => ok(null),
      // A paired merge asks for its preview; these tests do not look at it.
      preview_merge: () => new Promise<Reply>(() => {}),
    },
  })
  for (const { summary } of tracks) useFileListStore.getState().addFile(summary)
  render(<AppRoot />)
  return { backend }
}

const rowOf = (name: RegExp | string) => screen.getByRole('button', { name })

describe('the workspace', () => {
  it('invites to import while no file is open', async () => {
    renderApp()
    expect(screen.getByText('Drop GPX or FIT files here')).toBeTruthy()
    expect(screen.getByText('No files imported')).toBeTruthy()
    expect(screen.getByRole('button', { name: 'Import GPX or FIT Files' })).toBeTruthy()
    expect(screen.queryByRole('button', { name: /Export/ })).toBeNull()
  })

  it('shows the selected track with its statistics once its points are there', async () => {
    const summary = trackSummary({ name: 'Alpine loop', activity_type: 'Hike', duration_seconds: 125, distance_meters: 850 })
    const answer = deferred<Reply>()
    renderApp([{ summary, points: answer.promise }])
    expect(await screen.findByRole('heading', { name: 'Alpine loop' })).toBeTruthy()
    expect(screen.getByRole('button', { name: /Export/ })).toBeTruthy()
    expect(document.querySelector('[data-slot=workspace-loading]')).not.toBeNull()

    await act(async () => answer.resolve(ok(trackPoints(3))))
    const stats = within(document.querySelector('[data-tour=stats-bar]') as HTMLElement)
    expect(stats.getByText('850 m')).toBeTruthy()
    expect(stats.getByText('02:05')).toBeTruthy()
    expect(stats.getByText('2 m')).toBeTruthy()
    expect(stats.getByText('Hike')).toBeTruthy()
    for (const anchor of ['editing-toolbar', 'export-button', 'map-area', 'charts-area']) {
      expect(document.querySelector(`[data-tour=${anchor}]`), anchor).not.toBeNull()
    }
  })

  it('shows "--" for what a track does not have', async () => {
    const flat: TrackPointData[] = trackPoints(3).map((point) => ({ ...point, elevation: 100 }))
    renderApp([{ summary: trackSummary({ duration_seconds: null, distance_meters: null, activity_type: 'Kayak' }), points: ok(flat) }])
    const stats = within(await waitFor(() => document.querySelector<HTMLElement>('[data-tour=stats-bar]') ?? Promise.reject()))
    expect(stats.getAllByText('--')).toHaveLength(3)
    expect(stats.getByText('Unknown')).toBeTruthy()
  })

  it('keeps the map through a fetch of the same track’s points, showing placeholders for the rest; another track gets a new map', async () => {
    const first = trackSummary({ name: 'First' })
    const second = trackSummary({ name: 'Second' })
    const answers = [ok(trackPoints(3)), deferred<Reply>(), ok(trackPoints(2))]
    installFakeBackend({
      files: { 'onboarding.json': '{"completed":true}' },
      commands: {
        get_track_data: () => {
          const answer = answers.shift()!
          return 'promise' in answer ? answer.promise : answer
        },
      },
    })
    useFileListStore.getState().addFile(second)
    useFileListStore.getState().addFile(first)
    render(<AppRoot />)
    const map = await waitFor(() => document.querySelector<HTMLElement>('[data-slot=track-map]') ?? Promise.reject())
    const refetched = answers[0] as ReturnType<typeof deferred<Reply>>

    act(() => useEditorStore.getState().incrementDataVersion())
    expect(document.querySelector('[data-slot=workspace-loading]')).not.toBeNull()
    expect(document.querySelector('[data-tour=stats-bar]')).toBeNull()
    expect(document.querySelector('[data-slot=editing-toolbar]')).toBeNull()
    expect(document.querySelector('[data-slot=track-map]')).toBe(map)
    expect(map.dataset.points).toBe('3')

    await act(async () => refetched.resolve(ok(trackPoints(4))))
    expect(document.querySelector('[data-slot=workspace-loading]')).toBeNull()
    expect(document.querySelector('[data-tour=stats-bar]')).not.toBeNull()
    expect(document.querySelector('[data-slot=track-map]')).toBe(map)
    expect(map.dataset.points).toBe('4')

    await userEvent.click(rowOf(/Second/))
    const other = await waitFor(() => document.querySelector<HTMLElement>('[data-slot=track-map][data-points="2"]') ?? Promise.reject())
    expect(other).not.toBe(map)
  })

  it('keeps the place of the statistics, the toolbar and the panel under them while the points are fetched again', async () => {
    const summary = trackSummary()
    const refetched = deferred<Reply>()
    const answers: Array<Reply | Promise<Reply>> = [ok(trackPoints(3)), refetched.promise]
    installFakeBackend({
      files: { 'onboarding.json': '{"completed":true}' },
      commands: { get_track_data: () => answers.shift()! },
    })
    // jsdom lays nothing out: the block above the map is 155 px tall here, everything else nothing.
    const measure = HTMLElement.prototype.getBoundingClientRect
    vi.spyOn(HTMLElement.prototype, 'getBoundingClientRect').mockImplementation(function (this: HTMLElement) {
      const isUpperBlock = this.firstElementChild?.getAttribute('data-tour') === 'stats-bar'
      return isUpperBlock ? DOMRect.fromRect({ width: 800, height: 155 }) : measure.call(this)
    })
    useFileListStore.getState().addFile(summary)
    render(<AppRoot />)
    await waitFor(() => document.querySelector('[data-tour=stats-bar]') ?? Promise.reject())

    act(() => useEditorStore.getState().incrementDataVersion())
    const placeholder = document.querySelector<HTMLElement>('[data-slot=workspace-loading]')!
    expect(placeholder.style.height).toBe('155px')
    await act(async () => refetched.resolve(ok(trackPoints(3))))
    expect(document.querySelector('[data-slot=workspace-loading]')).toBeNull()
  })

  it('says why the points could not be loaded, keeping the header', async () => {
    renderApp([{ summary: trackSummary({ name: null }), points: appError('TrackNotFound', 'track_9') }])
    expect(await screen.findByText('Failed to load track data')).toBeTruthy()
    expect(screen.getByText('track_9')).toBeTruthy()
    expect(screen.getByRole('heading', { name: 'Untitled Activity' })).toBeTruthy()
  })

  it('asks for a selection after the selected file is closed, and invites again after the last', async () => {
    const first = trackSummary({ name: 'First' })
    const second = trackSummary({ name: 'Second' })
    const { backend } = renderApp([{ summary: first }, { summary: second }])
    useEditorStore.getState().setActiveTool('crop')
    const user = userEvent.setup()
    await user.click(within(rowOf(/Second/).closest('li')!).getByRole('button', { name: 'Close file' }))
    await screen.findByText('Select a file from the sidebar')
    expect(backend.calls.filter((call) => call.command === 'close_file').map((call) => call.args)).toEqual([{ trackId: second.id }])
    expect(useEditorStore.getState().activeTool).toBeNull()
    await user.click(within(rowOf(/First/).closest('li')!).getByRole('button', { name: 'Close file' }))
    await screen.findByText('Drop GPX or FIT files here')
  })

  it('selects a file by its row, ending the tool; in a merge a click pairs another file instead', async () => {
    const first = trackSummary({ name: 'First' })
    const second = trackSummary({ name: 'Second' })
    const third = trackSummary({ name: 'Third' })
    renderApp([{ summary: first }, { summary: second }, { summary: third }])
    const user = userEvent.setup()
    await user.click(rowOf(/First/))
    expect(useFileListStore.getState().selectedFileId).toBe(first.id)

    useEditorStore.getState().setActiveTool('merge')
    await user.click(rowOf(/First/))
    await user.click(rowOf(/Second/))
    expect(useFileListStore.getState().selectedFileId).toBe(first.id)
    expect(useEditorStore.getState()).toMatchObject({ activeTool: 'merge', mergeSecondaryId: second.id })

    await user.click(rowOf(/Third/))
    expect(useFileListStore.getState().selectedFileId).toBe(third.id)
    expect(useEditorStore.getState()).toMatchObject({ activeTool: null, mergeSecondaryId: null })
  })

  it('keeps a file whose closing could not be sent', async () => {
    const summary = trackSummary({ name: 'Kept' })
    const backend = installFakeBackend({
      files: { 'onboarding.json': '{"completed":true}' },
      commands: { get_track_data: () => ok(trackPoints(2)), close_file: () => ({ kind: 'broken', message: 'gone' }) },
    })
    useFileListStore.getState().addFile(summary)
    render(<AppRoot />)
    await userEvent.click(within(rowOf(/Kept/).closest('li')!).getByRole('button', { name: 'Close file' }))
    await waitFor(() => expect(backend.calls.some((call) => call.command === 'close_file')).toBe(true))
    expect(useFileListStore.getState().files).toEqual([summary])
  })

  it('toggles the help sheet with F1 wherever the focus is, stopping a tour', async () => {
    renderApp()
    useOnboardingStore.getState().setTourActive(true)
    const event = new KeyboardEvent('keydown', { key: 'F1', bubbles: true, cancelable: true })
    act(() => {
      screen.getByRole('button', { name: 'Import GPX or FIT Files' }).dispatchEvent(event)
    })
    expect(event.defaultPrevented).toBe(true)
    expect(useOnboardingStore.getState()).toMatchObject({ isHelpOpen: true, isTourActive: false })
    fireEvent.keyDown(document.body, { key: 'F1' })
    expect(useOnboardingStore.getState().isHelpOpen).toBe(false)
  })

  it('toggles the help sheet once while F1 is held', () => {
    renderApp()
    fireEvent.keyDown(document.body, { key: 'F1' })
    for (let repeat = 0; repeat < 20; repeat++) {
      const event = new KeyboardEvent('keydown', { key: 'F1', repeat: true, bubbles: true, cancelable: true })
      act(() => {
        document.body.dispatchEvent(event)
      })
      expect(event.defaultPrevented).toBe(true)
      expect(useOnboardingStore.getState().isHelpOpen).toBe(true)
    }
  })

  it('lists recent files and reopens one through the dialog', async () => {
    const { backend } = renderApp([], {
      'recent-files.json': JSON.stringify({
        recent: [{ path: '/r/old.gpx', name: 'Old ride', lastOpened: '2024-01-01T00:00:00.000Z' }],
      }),
    })
    expect(await screen.findByText('Select the file again to open it')).toBeTruthy()
    await userEvent.click(await screen.findByRole('button', { name: 'Old ride' }))
    await waitFor(() =>
      expect(backend.calls.find((call) => call.command === 'plugin:dialog|open')?.args.options).toMatchObject({
        defaultPath: '/r/old.gpx',
      }),
    )
  })
})

describe('a file row', () => {
  it.each([
    [{ start_time: '2024-05-01T06:30:00+00:00', distance_meters: 12345 }, 'May 1, 2024 - 12.3 km'],
    [{ start_time: '2024-05-01T06:30:00+00:00', distance_meters: null }, 'May 1, 2024'],
    [{ start_time: null, distance_meters: 850 }, '850 m'],
    [{ start_time: null, distance_meters: null }, ''],
  ])('second line of %j is %j', (fields, expected) => {
    expect(fileRowDetails(trackSummary(fields), 'en')).toBe(expected)
  })
})

describe('a selected row brought into the sidebar list', () => {
  // The list shows 100 to 400 px of the window and is scrolled by 150 px; rows are 48 px tall.
  it.each([
    ['below the visible part, behind the footer', 380, 178],
    ['above the visible part', 70, 120],
    ['in view', 200, 150],
  ])('%s', (_, rowTop, scrollTop) => {
    const list = document.createElement('div')
    list.dataset.sidebar = 'content'
    const row = list.appendChild(document.createElement('ul')).appendChild(document.createElement('li'))
    const outside = document.body.appendChild(document.createElement('div'))
    outside.appendChild(list)
    outside.scrollTop = 20
    list.scrollTop = 150
    vi.spyOn(list, 'getBoundingClientRect').mockReturnValue(DOMRect.fromRect({ y: 100, height: 300 }))
    vi.spyOn(row, 'getBoundingClientRect').mockReturnValue(DOMRect.fromRect({ y: rowTop, height: 48 }))
    bringRowIntoListView(row)
    expect(list.scrollTop).toBe(scrollTop)
    expect(outside.scrollTop).toBe(20)
    outside.remove()
  })
})
