import { act, fireEvent, render, screen, waitFor } from '@testing-library/react'
import { toast } from 'sonner'
import { beforeEach, describe, expect, it, vi } from 'vitest'
import { analytics } from '@/analytics/analytics'
import { AppRoot } from '@/app/app-root'
import type { ChannelName, MergePreviewResult, MergeResult, TrackSummary } from '@/commands/types'
import { MergePanel, shortChannelList } from '@/merge/merge-panel'
import { useEditorStore } from '@/stores/editor-store'
import { useFileListStore } from '@/stores/file-list-store'
import { appError, broken, installFakeBackend, ok, refused, type CommandHandler, type Reply } from '@/testing/fake-backend'
import { logStoreActions } from '@/testing/store-action-log'
import { deferred, trackPoints, trackSummary } from '@/testing/track-fixtures'

// The workspace around the map and charts, not what jsdom cannot draw in them.
vi.mock('@/map/track-map', () => ({ default: () => null }))
vi.mock('@/charts/track-charts', () => ({ default: () => null }))
vi.mock('@/charts/merge-comparison-charts', () => ({ default: () => null }))

let toasts: Array<[string, unknown]>

beforeEach(() => {
  vi.spyOn(analytics, 'track').mockResolvedValue(undefined)
  toasts = []
  for (const kind of ['success', 'error'] as const) {
    vi.spyOn(toast, kind).mockImplementation((title) => {
      toasts.push([kind, title])
      return 1
    })
  }
})

function preview(overrides: Partial<MergePreviewResult> = {}): MergePreviewResult {
  return {
    primary_points: trackPoints(3),
    secondary_points: trackPoints(2),
    merged_points: trackPoints(5),
    merge_type: 'Sequential',
    overlap_ratio: 0,
    primary_channels: ['elevation'],
    secondary_channels: ['heart_rate', 'temperature'],
    merged_channels: ['heart_rate', 'temperature', 'elevation'],
    ...overrides,
  }
}

const morning = () => trackSummary({ name: 'Morning half' })
const afternoon = () => trackSummary({ name: 'Afternoon half' })

// The selected primary with the merge tool on, and the back end's answers by command.
function setUp(
  commands: Record<string, CommandHandler>,
  { files = [morning(), afternoon()], paired = true }: { files?: TrackSummary[]; paired?: boolean } = {},
) {
  const backend = installFakeBackend({ commands })
  const list = useFileListStore.getState()
  for (const file of files) list.addFile(file)
  list.selectFile(files[0].id)
  useEditorStore.getState().setActiveTool('merge')
  if (paired) useEditorStore.getState().setMergeSecondaryId(files[1].id)
  const view = render(<MergePanel />)
  const sent = (command: string) => backend.calls.filter((call) => call.command === command).map((call) => call.args)
  return { backend, files, sent, view }
}

const mergeButton = () => screen.getByRole('button', { name: /^(Merge|Merging\.\.\.)$/ })
const toggle = () => document.querySelector<HTMLButtonElement>('[data-slot=merge-type-toggle]')
const summaryText = () => document.querySelector('[data-slot=merge-summary]')?.textContent ?? null

function mergeResult(primary: TrackSummary, secondary: TrackSummary, merged: TrackSummary): MergeResult {
  return { merged, primary_id: primary.id, secondary_id: secondary.id }
}

describe('the merge panel before a partner is paired', () => {
  it('asks for one and fetches nothing', () => {
    const { sent } = setUp({}, { paired: false })
    expect(screen.getByText('Click a track in the sidebar to pair it for merging')).toBeTruthy()
    expect(screen.queryByRole('button', { name: 'Merge' })).toBeNull()
    expect(sent('preview_merge')).toEqual([])
  })
})

describe('the merge preview', () => {
  it('is fetched for the pair; its proposed type becomes the chosen one, with the summary of the pair', async () => {
    const answer = deferred<Reply>()
    const { files, sent } = setUp({ preview_merge: () => answer.promise })
    expect(sent('preview_merge')).toEqual([{ primaryId: files[0].id, secondaryId: files[1].id }])
    // Waiting: the pair is named, Merge cannot be pressed yet and there is no type to toggle.
    expect(screen.getByText('Morning half')).toBeTruthy()
    expect(screen.getByText('Afternoon half')).toBeTruthy()
    expect(mergeButton().textContent).toBe('Merging...')
    expect((mergeButton() as HTMLButtonElement).disabled).toBe(true)
    expect(toggle()).toBeNull()

    const proposed = preview({ merge_type: 'Overlay' })
    await act(async () => answer.resolve(ok(proposed)))
    expect(useEditorStore.getState().mergePreview).toBe(proposed)
    expect(useEditorStore.getState().mergeType).toBe('Overlay')
    expect(toggle()?.textContent).toBe('Overlay')
    expect(toggle()?.title).toBe('Click to toggle merge type')
    expect(summaryText()).toBe('5 ptsPrimary: ElevSecondary: HR, temperature')
    expect((mergeButton() as HTMLButtonElement).disabled).toBe(false)
    expect(sent('preview_merge')).toHaveLength(1)
  })

  it.each<[string, ChannelName[], string]>([
    ['one side without channel data', [], ''],
    ['heart rate and temperature', ['heart_rate', 'temperature'], 'HR, temperature'],
    [
      'every channel, in the order received',
      ['heart_rate', 'cadence', 'power', 'temperature', 'speed', 'elevation'],
      'HR, Cad, Pwr, temperature, Spd, Elev',
    ],
  ])('shortens the channel names of %s', (_, channels, shown) => {
    expect(shortChannelList(channels)).toBe(shown)
  })

  it('says nothing of a side without channel data', async () => {
    setUp({ preview_merge: () => ok(preview({ primary_channels: [], secondary_channels: ['power'] })) })
    await waitFor(() => expect(summaryText()).toBe('5 ptsSecondary: Pwr'))
  })

  it('names an unnamed side by its role', async () => {
    setUp({ preview_merge: () => ok(preview()) }, { files: [trackSummary({ name: null }), trackSummary({ name: null })] })
    await waitFor(() => expect(toggle()).not.toBeNull())
    expect(screen.getByText('Primary')).toBeTruthy()
    expect(screen.getByText('Secondary')).toBeTruthy()
  })

  it.each<[string, Reply, string]>([
    [
      'a primary without times',
      appError('EditError', 'Track A has no timestamps -- cannot analyze overlap'),
      'Track A has no timestamps -- cannot analyze overlap',
    ],
    ['a closed secondary', appError('TrackNotFound', 'track_77'), 'track_77'],
    ['any other error', appError('ValidationError', 'bad id'), 'Failed to preview merge'],
    ['a refused request', refused('invalid args'), 'Failed to preview merge'],
  ])('that fails for %s says why and undoes the pairing', async (_, reply, shown) => {
    setUp({ preview_merge: () => reply })
    await screen.findByText('Click a track in the sidebar to pair it for merging')
    expect(toasts).toEqual([['error', shown]])
    expect(useEditorStore.getState().mergeSecondaryId).toBeNull()
    expect(useEditorStore.getState().mergePreview).toBeNull()
  })

  it('that gets no answer keeps waiting, and a change of the primary asks again', async () => {
    const third = trackSummary({ name: 'Evening' })
    const { files, sent } = setUp({
      preview_merge: (args) => (args.primaryId === third.id ? ok(preview()) : broken()),
    })
    await waitFor(() => expect(sent('preview_merge')).toHaveLength(1))
    await act(async () => {})
    expect(mergeButton().textContent).toBe('Merging...')
    expect(toasts).toEqual([])

    act(() => useFileListStore.getState().addFile(third))
    await waitFor(() => expect(toggle()).not.toBeNull())
    expect(sent('preview_merge')[1]).toEqual({ primaryId: third.id, secondaryId: files[1].id })
  })

  it('drops an answer that arrives after the pair changed, and uses the answer for the new pair', async () => {
    const answers = new Map<string, ReturnType<typeof deferred<Reply>>>()
    const third = trackSummary({ name: 'Evening' })
    const { files, sent } = setUp(
      {
        preview_merge: (args) => {
          const answer = deferred<Reply>()
          answers.set(String(args.secondaryId), answer)
          return answer.promise
        },
      },
      { files: [morning(), afternoon(), third] },
    )
    act(() => useEditorStore.getState().setMergeSecondaryId(third.id))
    expect(sent('preview_merge').map((args) => args.secondaryId)).toEqual([files[1].id, third.id])

    const forThird = preview({ merge_type: 'Overlay' })
    await act(async () => answers.get(third.id)!.resolve(ok(forThird)))
    await act(async () => answers.get(files[1].id)!.resolve(ok(preview({ merge_type: 'Sequential' }))))
    expect(useEditorStore.getState().mergePreview).toBe(forThird)
    expect(useEditorStore.getState().mergeType).toBe('Overlay')
  })

  it('drops an answer that arrives after the panel went away', async () => {
    const answer = deferred<Reply>()
    const { view } = setUp({ preview_merge: () => answer.promise })
    view.unmount()
    await act(async () => answer.resolve(ok(preview())))
    expect(useEditorStore.getState().mergePreview).toBeNull()
    expect(useEditorStore.getState().mergeType).toBeNull()
  })

  it('held for one pair is fetched anew when another track becomes the primary', async () => {
    const third = trackSummary({ name: 'Evening' })
    const { files, sent } = setUp({ preview_merge: () => ok(preview()) })
    await waitFor(() => expect(toggle()).not.toBeNull())
    act(() => useFileListStore.getState().addFile(third))
    await waitFor(() => expect(sent('preview_merge')).toHaveLength(2))
    expect(sent('preview_merge')[1]).toEqual({ primaryId: third.id, secondaryId: files[1].id })
    expect(screen.getByText('Evening')).toBeTruthy()
  })
})

describe('the merge type toggle', () => {
  it('switches the type that Merge sends, without a new preview; two clicks bring the proposal back', async () => {
    const { files, sent } = setUp({
      preview_merge: () => ok(preview({ merge_type: 'Sequential' })),
      merge_tracks: () => appError('EditError', 'stop here'),
    })
    await waitFor(() => expect(toggle()?.textContent).toBe('Sequential'))
    const before = summaryText()
    fireEvent.click(toggle()!)
    expect(toggle()?.textContent).toBe('Overlay')
    expect(useEditorStore.getState().mergeType).toBe('Overlay')
    // The summary still counts the proposed merge.
    expect(summaryText()).toBe(before)
    fireEvent.click(toggle()!)
    expect(toggle()?.textContent).toBe('Sequential')
    fireEvent.click(toggle()!)

    fireEvent.click(mergeButton())
    await waitFor(() => expect(sent('merge_tracks')).toHaveLength(1))
    expect(sent('merge_tracks')[0]).toEqual({ primaryId: files[0].id, secondaryId: files[1].id, mergeType: 'Overlay' })
    expect(sent('preview_merge')).toHaveLength(1)
  })
})

describe('merging', () => {
  it('replaces both tracks by the merged one, in the stores in this order, and turns the tool off', async () => {
    const merged = trackSummary({ name: 'Morning half + Afternoon half' })
    const { files, sent } = setUp({
      preview_merge: () => ok(preview()),
      merge_tracks: () => ok(mergeResult(files[0], files[1], merged)),
    })
    await waitFor(() => expect((mergeButton() as HTMLButtonElement).disabled).toBe(false))
    const log: string[] = []
    logStoreActions(log, useFileListStore, ['handleMerge', 'updateFile', 'selectFile'])
    logStoreActions(log, useEditorStore, [
      'setPendingMergeUndo',
      'incrementDataVersion',
      'updateUndoState',
      'setMergePreview',
      'setMergeSecondaryId',
      'setMergeType',
      'setActiveTool',
    ])

    fireEvent.click(mergeButton())
    await waitFor(() => expect(toasts).toEqual([['success', 'Tracks merged successfully']]))
    expect(sent('merge_tracks')).toEqual([{ primaryId: files[0].id, secondaryId: files[1].id, mergeType: 'Sequential' }])
    expect(log).toEqual([
      'handleMerge',
      'setPendingMergeUndo',
      'incrementDataVersion',
      'setMergePreview',
      'setMergeSecondaryId',
      'setMergeType',
      'setActiveTool',
    ])
    expect(useFileListStore.getState().files).toEqual([merged])
    expect(useFileListStore.getState().selectedFileId).toBe(merged.id)
    const editor = useEditorStore.getState()
    expect(editor.pendingMergeUndo).toEqual({ primaryId: files[0].id, secondaryId: files[1].id, mergedId: merged.id })
    expect(editor.dataVersion).toBe(1)
    expect([editor.activeTool, editor.mergePreview, editor.mergeSecondaryId, editor.mergeType]).toEqual([null, null, null, null])
    expect(analytics.track).toHaveBeenCalledWith('desktop_operation_completed', { operation: 'merge' })
  })

  it.each<[string, Reply, string]>([
    ['a closed track', appError('TrackNotFound', 'track_41'), 'track_41'],
    ['the merge itself', appError('EditError', 'Secondary track has no points'), 'Secondary track has no points'],
    ['any other error', appError('IoError', 'disk'), 'Merge failed'],
    ['a refused request', refused('invalid args'), 'Merge failed'],
  ])('that fails for %s says why and keeps the pair, its preview and the chosen type', async (_, reply, shown) => {
    const held = preview()
    const { files } = setUp({ preview_merge: () => ok(held), merge_tracks: () => reply })
    await waitFor(() => expect((mergeButton() as HTMLButtonElement).disabled).toBe(false))
    fireEvent.click(toggle()!)
    fireEvent.click(mergeButton())
    await waitFor(() => expect(toasts).toEqual([['error', shown]]))
    const editor = useEditorStore.getState()
    expect([editor.mergeSecondaryId, editor.mergePreview, editor.mergeType]).toEqual([files[1].id, held, 'Overlay'])
    expect(useFileListStore.getState().files.map((file) => file.id)).toEqual(files.map((file) => file.id))
    expect(mergeButton().textContent).toBe('Merge')
    expect((mergeButton() as HTMLButtonElement).disabled).toBe(false)
  })

  it('that gets no answer shows nothing and can be pressed again', async () => {
    const { sent } = setUp({ preview_merge: () => ok(preview()), merge_tracks: () => broken() })
    await waitFor(() => expect((mergeButton() as HTMLButtonElement).disabled).toBe(false))
    fireEvent.click(mergeButton())
    await waitFor(() => expect(mergeButton().textContent).toBe('Merge'))
    expect(toasts).toEqual([])
    expect(analytics.track).toHaveBeenCalledWith('desktop_operation_failed', { operation: 'merge', reason: 'invoke_failed' })
    fireEvent.click(mergeButton())
    await waitFor(() => expect(sent('merge_tracks')).toHaveLength(2))
  })

  it('is sent once while it runs, however often Merge is pressed', async () => {
    const answer = deferred<Reply>()
    const { files, sent } = setUp({ preview_merge: () => ok(preview()), merge_tracks: () => answer.promise })
    await waitFor(() => expect((mergeButton() as HTMLButtonElement).disabled).toBe(false))
    const button = mergeButton()
    // Both clicks before React draws the button disabled.
    act(() => {
      button.click()
      button.click()
    })
    expect(button.textContent).toBe('Merging...')
    expect((button as HTMLButtonElement).disabled).toBe(true)
    await act(async () => answer.resolve(ok(mergeResult(files[0], files[1], trackSummary()))))
    expect(sent('merge_tracks')).toHaveLength(1)
  })

  it('stores the merge even when the user left the tool while it ran', async () => {
    const answer = deferred<Reply>()
    const third = trackSummary({ name: 'Evening' })
    const merged = trackSummary({ name: 'Merged' })
    const { files } = setUp(
      { preview_merge: () => ok(preview()), merge_tracks: () => answer.promise },
      { files: [morning(), afternoon(), third] },
    )
    await waitFor(() => expect((mergeButton() as HTMLButtonElement).disabled).toBe(false))
    fireEvent.click(mergeButton())
    act(() => {
      useFileListStore.getState().selectFile(third.id)
      useEditorStore.getState().setActiveTool(null)
    })
    await act(async () => answer.resolve(ok(mergeResult(files[0], files[1], merged))))
    expect(useFileListStore.getState().files).toEqual([third, merged])
    expect(useEditorStore.getState().pendingMergeUndo?.mergedId).toBe(merged.id)
  })
})

describe('a track is never merged with itself', () => {
  it('when the paired track becomes the primary: the pairing is undone and nothing is sent', async () => {
    const { files, sent } = setUp({ preview_merge: () => ok(preview()), merge_tracks: () => ok(null) })
    await waitFor(() => expect(toggle()).not.toBeNull())
    act(() => useFileListStore.getState().selectFile(files[1].id))
    await screen.findByText('Click a track in the sidebar to pair it for merging')
    expect(useEditorStore.getState().mergePreview).toBeNull()
    expect(useEditorStore.getState().mergeType).toBeNull()
    expect(sent('preview_merge')).toHaveLength(1)
    expect(sent('merge_tracks')).toEqual([])
  })

  it('when it is paired with itself', async () => {
    const only = morning()
    const backend = installFakeBackend({ commands: { preview_merge: () => ok(preview()) } })
    useFileListStore.getState().addFile(only)
    useEditorStore.getState().setActiveTool('merge')
    useEditorStore.getState().setMergeSecondaryId(only.id)
    render(<MergePanel />)
    await screen.findByText('Click a track in the sidebar to pair it for merging')
    expect(backend.calls.filter((call) => call.command === 'preview_merge')).toEqual([])
  })
})

describe('Cancel', () => {
  it('forgets the pair and turns the tool off', async () => {
    setUp({ preview_merge: () => ok(preview()) })
    await waitFor(() => expect(toggle()).not.toBeNull())
    useEditorStore.setState({ mergeShowSecondary: false })
    fireEvent.click(screen.getByRole('button', { name: 'Cancel' }))
    const editor = useEditorStore.getState()
    expect([editor.activeTool, editor.mergeSecondaryId, editor.mergePreview, editor.mergeType]).toEqual([null, null, null, null])
    expect(editor.mergeShowSecondary).toBe(true)
  })
})

describe('the merge in the workspace', () => {
  it('pairs the track clicked in the sidebar, previews and merges it, and shows the merged track', async () => {
    const first = morning()
    const second = afternoon()
    const merged = trackSummary({ name: 'Whole ride', point_count: 5 })
    const points = new Map([
      [first.id, trackPoints(3)],
      [second.id, trackPoints(2)],
      [merged.id, trackPoints(5)],
    ])
    const backend = installFakeBackend({
      files: { 'onboarding.json': JSON.stringify({ completed: true }) },
      commands: {
        get_track_data: (args) => ok(points.get(String(args.trackId))),
        preview_merge: () => ok(preview()),
        merge_tracks: () => ok(mergeResult(first, second, merged)),
        get_undo_redo_state: () =>
          ok({ can_undo: true, can_redo: false, undo_description: 'Merge', redo_description: null }),
      },
    })
    useFileListStore.getState().addFile(second)
    useFileListStore.getState().addFile(first)
    render(<AppRoot />)
    await waitFor(() => expect(document.querySelector('[data-tour=stats-bar]')).not.toBeNull())
    act(() => useEditorStore.getState().setActiveTool('merge'))
    await screen.findByText('Click a track in the sidebar to pair it for merging')

    // The selected track itself cannot be its own partner.
    fireEvent.click(screen.getAllByRole('button', { name: /Morning half/ })[0])
    expect(useEditorStore.getState().mergeSecondaryId).toBeNull()
    fireEvent.click(screen.getByRole('button', { name: /Afternoon half/ }))
    expect(useFileListStore.getState().selectedFileId).toBe(first.id)

    await waitFor(() => expect(toggle()).not.toBeNull())
    fireEvent.click(mergeButton())
    await screen.findByRole('heading', { name: 'Whole ride' })
    expect(useFileListStore.getState().files).toEqual([merged])
    expect(document.querySelector('[data-slot=merge-panel]')).toBeNull()
    expect(backend.calls.filter((call) => call.command === 'get_track_data').at(-1)?.args).toEqual({ trackId: merged.id })
  })
})
