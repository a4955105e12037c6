import { act, fireEvent, render, screen, waitFor, within } from '@testing-library/react'
import userEvent from '@testing-library/user-event'
import { describe, expect, it, vi } from 'vitest'
import { AppRoot } from '@/app/app-root'
import { commandClient } from '@/commands/command-client'
import type { SpikeCandidate, TrackSummary } from '@/commands/types'
import { storeEditAnswer } from '@/stores/command-answers'
import { useEditorStore } from '@/stores/editor-store'
import { useFileListStore } from '@/stores/file-list-store'
import { pickPoint } from '@/stores/pick-point'
import { installFakeBackend, ok, type CommandHandler } from '@/testing/fake-backend'
import { editResult, undoState } from '@/testing/tool-test-kit'
import { trackPoints, trackSummary } from '@/testing/track-fixtures'

// The workspace around the map and charts, not what jsdom cannot draw in them.
vi.mock('@/map/track-map', () => ({ default: () => null }))
vi.mock('@/charts/track-charts', () => ({ default: () => null }))
vi.mock('@/charts/merge-comparison-charts', () => ({ default: () => null }))

const editor = () => useEditorStore.getState()
const files = () => useFileListStore.getState()

// The whole program's page over the fake back end, with the given tracks open, the last selected.
async function renderWorkspace(tracks: TrackSummary[], commands: Record<string, CommandHandler>) {
  const backend = installFakeBackend({
    files: { 'onboarding.json': JSON.stringify({ completed: true }) },
    commands: {
      get_track_data: () => ok(trackPoints(10)),
      get_undo_redo_state: () => ok(undoState()),
      ...commands,
    },
  })
  for (const track of tracks) files().addFile(track)
  render(<AppRoot />)
  await toolbarShown()
  const sent = (command: string) => backend.calls.filter((call) => call.command === command).map((call) => call.args)
  return { backend, sent }
}

const toolbarShown = () => screen.findByRole('button', { name: 'Undo' }, { timeout: 15_000 })

const spike = (pointIndex: number): SpikeCandidate => ({
  point_index: pointIndex,
  segment_index: 0,
  local_index: pointIndex,
  lat: 46,
  lon: 7,
  distance_from_prev: 30,
  distance_from_next: 30,
  implied_speed: 60,
  severity: 0.9,
})

// Both kinds of index at once: not a state the tools make, but each must go or stay alike.
function markPointsAndSpikes() {
  act(() => {
    editor().setActiveTool('remove-points')
    pickPoint(1)
    pickPoint(2)
    editor().setSpikeCandidates([spike(5)])
  })
}

describe('the tools in the workspace', () => {
  it('after an edit come back with the fresh points and the track’s history, ready for Ctrl+Z', async () => {
    const track = trackSummary({ id: 'ride', distance_meters: 5000 })
    let history = undoState()
    const { sent } = await renderWorkspace([track], {
      get_undo_redo_state: () => ok(history),
      trim_track: () => {
        history = undoState({ can_undo: true, undo_description: 'Trim start (4 points)' })
        return ok(editResult({ ...track, distance_meters: 3000 }, history))
      },
      undo_edit: () => {
        history = undoState({ can_redo: true })
        return ok(editResult(track, history))
      },
    })
    act(() => {
      editor().setActiveTool('trim-start')
      pickPoint(4)
    })
    await userEvent.click(screen.getByRole('button', { name: 'Apply' }))
    const stats = () => document.querySelector<HTMLElement>('[data-tour=stats-bar]')?.textContent ?? ''
    await waitFor(() => expect(stats()).toContain('3.0 km'))
    await toolbarShown()
    await waitFor(() => expect(sent('get_undo_redo_state')).toHaveLength(2))
    expect(sent('get_track_data')).toHaveLength(2)

    fireEvent.keyDown(document.body, { key: 'z', ctrlKey: true })
    await waitFor(() => expect(stats()).toContain('5.0 km'))
    expect(sent('undo_edit')).toEqual([{ trackId: 'ride' }])
    await toolbarShown()
    await waitFor(() => expect(screen.getByRole('button', { name: 'Redo' })).toHaveProperty('disabled', false))
  })

  const primary = trackSummary({ id: 'primary' })
  const secondary = trackSummary({ id: 'secondary' })
  const restored = trackSummary({ id: 'restored' })

  // Each change of the point list, with the back end it needs and how the user makes it. The
  // track shown has 3 points.
  it.each<[string, TrackSummary[], Record<string, CommandHandler>, () => void]>([
    [
      'Undo of a removal',
      [trackSummary({ id: 'a' })],
      {
        get_undo_redo_state: () => ok(undoState({ can_undo: true })),
        undo_edit: () => ok(editResult(trackSummary({ id: 'a', point_count: 5 }))),
      },
      () => fireEvent.keyDown(document.body, { key: 'z', ctrlKey: true }),
    ],
    [
      'Redo of a trim',
      [trackSummary({ id: 'a' })],
      {
        get_undo_redo_state: () => ok(undoState({ can_redo: true })),
        redo_edit: () => ok(editResult(trackSummary({ id: 'a', point_count: 2 }))),
      },
      () => fireEvent.keyDown(document.body, { key: 'Z', ctrlKey: true, shiftKey: true }),
    ],
    [
      'Undo of a split',
      [trackSummary({ id: 'part_1' }), trackSummary({ id: 'part_2' })],
      { undo_split: () => ok(editResult(restored)) },
      () => {
        act(() => editor().setPendingSplitUndo({ part1Id: 'part_1', part2Id: 'part_2' }))
        fireEvent.click(screen.getByRole('button', { name: 'Undo' }))
      },
    ],
    [
      'Undo of a merge',
      [trackSummary({ id: 'merged' })],
      { undo_merge: () => ok([primary, secondary]) },
      () => {
        act(() => editor().setPendingMergeUndo({ primaryId: 'primary', secondaryId: 'secondary', mergedId: 'merged' }))
        fireEvent.click(screen.getByRole('button', { name: 'Undo' }))
      },
    ],
    ['another track imported', [trackSummary({ id: 'a' })], {}, () => act(() => files().addFile(trackSummary()))],
  ])('%s drops the marked points and the spike candidates', async (_, tracks, commands, change) => {
    await renderWorkspace(tracks, commands)
    const shownBefore = files().selectedFileId
    markPointsAndSpikes()
    await waitFor(() => expect(document.querySelector('[data-slot=tool-apply-panel]')).not.toBeNull())
    change()
    await waitFor(() => expect(editor().dataVersion > 0 || files().selectedFileId !== shownBefore).toBe(true))
    expect(editor()).toMatchObject({ markedPoints: new Set(), spikeCandidates: [], spikesExcluded: new Set() })
    await toolbarShown()
    expect(document.querySelector('[data-slot=tool-apply-panel]')).toBeNull()
  })

  // Edits that move no point: the answer names the same track with its 3 points.
  const renamed = trackSummary({ id: 'a', name: 'Lake loop' })
  it.each<[string, Record<string, CommandHandler>, () => void]>([
    [
      'a rename',
      { update_metadata: () => ok(editResult(renamed, { can_undo: true, undo_description: 'Edit name' })) },
      () => void commandClient.updateMetadata('a', 'name', 'Lake loop').then((result) => {
        if (result.status === 'ok') storeEditAnswer('a', result.data, 'details')
      }),
    ],
    [
      'a shift of the times',
      { shift_timestamps: () => ok(editResult(trackSummary({ id: 'a', start_time: '2024-05-01T06:00:00Z' }))) },
      () => void commandClient.shiftTimestamps('a', -1800).then((result) => {
        if (result.status === 'ok') storeEditAnswer('a', result.data, 'details')
      }),
    ],
    [
      'Undo of a rename',
      {
        get_undo_redo_state: () => ok(undoState({ can_undo: true, undo_description: 'Edit name' })),
        undo_edit: () => ok(editResult(trackSummary({ id: 'a', name: 'Before' }), { can_redo: true })),
      },
      () => fireEvent.keyDown(document.body, { key: 'z', ctrlKey: true }),
    ],
    [
      'Redo of a new start time',
      {
        get_undo_redo_state: () => ok(undoState({ can_redo: true, redo_description: 'Edit start time' })),
        redo_edit: () => ok(editResult(trackSummary({ id: 'a' }), { can_undo: true })),
      },
      () => fireEvent.keyDown(document.body, { key: 'Z', ctrlKey: true, shiftKey: true }),
    ],
  ])('%s keeps the marked points and the spike candidates', async (_, commands, change) => {
    await renderWorkspace([trackSummary({ id: 'a' })], commands)
    markPointsAndSpikes()
    act(() => editor().toggleSpikeExcluded(5))
    await waitFor(() => expect(document.querySelector('[data-slot=tool-apply-panel]')).not.toBeNull())
    change()
    await waitFor(() => expect(editor().dataVersion).toBe(1))
    await toolbarShown()
    expect(editor()).toMatchObject({
      activeTool: 'remove-points',
      markedPoints: new Set([1, 2]),
      spikeCandidates: [spike(5)],
      spikesExcluded: new Set([5]),
    })
    const panel = await waitFor(() => document.querySelector<HTMLElement>('[data-slot=tool-apply-panel]')!)
    expect(panel.textContent).toContain('2 points selected for removal')
  })

  it('drops the picks with a change of track, but keeps them through an edit of the details', async () => {
    await renderWorkspace([trackSummary({ id: 'a' })], {})
    act(() => {
      editor().setActiveTool('trim-end')
      pickPoint(6)
    })
    act(() => {
      files().updateFile(trackSummary({ id: 'a', name: 'Lake loop' }))
      editor().incrementDataVersion()
    })
    await toolbarShown()
    expect(editor()).toMatchObject({ activeTool: 'trim-end', selectionStart: 6, isPreviewActive: true })
    expect(within(document.querySelector<HTMLElement>('[data-slot=tool-apply-panel]')!).getByText('Remove last 3 points')).toBeTruthy()

    act(() => files().addFile(trackSummary({ id: 'b' })))
    expect(editor()).toMatchObject({ activeTool: 'trim-end', selectionStart: null, isPreviewActive: false })
    await toolbarShown()
    expect(document.querySelector('[data-slot=tool-apply-panel]')).toBeNull()
  })
})
