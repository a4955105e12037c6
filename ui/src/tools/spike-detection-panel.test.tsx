import { act, fireEvent, screen, within } from '@testing-library/react'
import userEvent from '@testing-library/user-event'
import { describe, expect, it } from 'vitest'
import { analytics } from '@/analytics/analytics'
import type { SpikeCandidate, TrackSummary } from '@/commands/types'
import { useEditorStore } from '@/stores/editor-store'
import { useFileListStore } from '@/stores/file-list-store'
import { appError, broken, ok, type CommandHandler, type Reply } from '@/testing/fake-backend'
import { editResult, recordActions, renderTools, toasts } from '@/testing/tool-test-kit'
import { deferred, trackSummary } from '@/testing/track-fixtures'

const editor = () => useEditorStore.getState()
const settle = () => act(async () => {})
const panel = () => document.querySelector<HTMLElement>('[data-slot=spike-detection-panel]')
const rows = () => [...document.querySelectorAll<HTMLElement>('[data-slot=spike-candidate]')]
const detectButton = () => within(panel()!).getByRole('button', { name: /Detect Spikes|Detecting/ }) as HTMLButtonElement
const removeAllButton = () => screen.getByRole('button', { name: 'Remove All' }) as HTMLButtonElement

function spike(pointIndex: number, overrides: Partial<SpikeCandidate> = {}): SpikeCandidate {
  return {
    point_index: pointIndex,
    segment_index: 0,
    local_index: pointIndex,
    lat: 46,
    lon: 7,
    distance_from_prev: 30.4,
    distance_from_next: 12.6,
    implied_speed: 60,
    severity: 0.8,
    ...overrides,
  }
}

// An edit's answer for the selected track of 10 points, stored as every edit stores it.
function storeEdit(changes: Partial<TrackSummary>) {
  const files = useFileListStore.getState()
  const shown = files.files.find((file) => file.id === files.selectedFileId)!
  files.updateFile({ ...shown, ...changes })
  editor().incrementDataVersion()
}

async function openPanel(commands: Record<string, CommandHandler>) {
  const view = renderTools({ commands })
  await settle()
  await userEvent.click(screen.getByRole('button', { name: 'Detect GPS spikes' }))
  return view
}

async function detect() {
  await userEvent.click(detectButton())
  await settle()
}

describe('the sensitivity', () => {
  it.each<[string, string | null, string, number]>([
    ['lowest', 'Home', 'Max speed: 299 km/h', 83],
    ['default', null, 'Max speed: 175 km/h', 48.5],
    ['highest', 'End', 'Max speed: 50 km/h', 14],
  ])('at its %s sets the threshold shown and sent', async (_, key, text, maxSpeedMs) => {
    const { sent, summary } = await openPanel({ detect_spikes: () => ok([]) })
    if (key !== null) fireEvent.keyDown(screen.getByRole('slider'), { key })
    expect(within(panel()!).getByText(text)).toBeTruthy()
    await detect()
    expect(sent('detect_spikes')).toEqual([{ trackId: summary.id, maxSpeedMs }])
  })

  it('starts at the middle whenever the panel is built, and moving it keeps the list', async () => {
    await openPanel({ detect_spikes: () => ok([spike(3)]) })
    await detect()
    fireEvent.keyDown(screen.getByRole('slider'), { key: 'End' })
    expect(rows()).toHaveLength(1)
    await userEvent.click(screen.getByRole('button', { name: 'Detect GPS spikes' }))
    await userEvent.click(screen.getByRole('button', { name: 'Detect GPS spikes' }))
    expect(within(panel()!).getByText('Max speed: 175 km/h')).toBeTruthy()
  })
})

describe('a detection', () => {
  it('is busy until its answer, then lists the candidates in the order received', async () => {
    const answer = deferred<Reply>()
    await openPanel({ detect_spikes: () => answer.promise })
    await userEvent.click(detectButton())
    expect(detectButton().disabled).toBe(true)
    expect(detectButton().textContent).toBe('Detecting...')
    expect(within(panel()!).getByText('Analyzing track data...')).toBeTruthy()
    expect(editor().isDetectingSpikes).toBe(true)

    await act(async () =>
      answer.resolve(ok([spike(7, { implied_speed: 48.6, distance_from_prev: 30.5 }), spike(2, { implied_speed: null, severity: 1 })])),
    )
    expect(rows().map((row) => row.textContent)).toEqual(['#7175 km/h31m / 13m', '#2∞ km/h30m / 13m'])
    expect(within(panel()!).getByText('2 spikes selected for removal')).toBeTruthy()
    expect(detectButton().disabled).toBe(false)
    expect(editor()).toMatchObject({ isDetectingSpikes: false, spikeCandidates: [{ point_index: 7 }, { point_index: 2 }] })
    expect(analytics.track).toHaveBeenCalledWith('desktop_operation_completed', { operation: 'detect_spikes' })
  })

  it('colours each speed and severity bar by the severity', async () => {
    const severities = [1, 0.71, 0.7, 0.51, 0.5, 0.41, 0.4, 0]
    await openPanel({ detect_spikes: () => ok(severities.map((severity, n) => spike(n, { severity }))) })
    await detect()
    const shown = rows().map((row) => {
      const bar = row.querySelector<HTMLElement>('[data-slot=spike-severity]')!
      const speed = row.querySelector('[data-slot=spike-speed]')!
      return [speed.classList.contains('text-red-400'), bar.style.width, bar.style.backgroundColor]
    })
    expect(shown).toEqual([
      [true, '100%', 'rgb(239, 68, 68)'],
      [true, '71%', 'rgb(239, 68, 68)'],
      [true, '70%', 'rgb(245, 158, 11)'],
      [true, '51%', 'rgb(245, 158, 11)'],
      [false, '50%', 'rgb(245, 158, 11)'],
      [false, '41%', 'rgb(245, 158, 11)'],
      [false, '40%', 'rgb(234, 179, 8)'],
      [false, '0%', 'rgb(234, 179, 8)'],
    ])
  })

  it('gives every row the widest value of each column over the whole list, also of rows not built yet', async () => {
    const candidates = [
      spike(7, { implied_speed: 48.6, distance_from_prev: 30.5 }),
      ...Array.from({ length: 60 }, (_, n) => spike(100 + n)),
      spike(123456, { implied_speed: 5000, distance_from_prev: 10008, distance_from_next: 9.4 }),
      spike(2, { implied_speed: null, distance_from_next: 123 }),
    ]
    await openPanel({ detect_spikes: () => ok(candidates) })
    await detect()
    const widest = (row: HTMLElement) =>
      [...row.querySelectorAll<HTMLElement>('[data-widest]')].map((cell) => cell.dataset.widest)
    expect(rows().length).toBeLessThan(candidates.length)
    for (const row of rows()) expect(widest(row)).toEqual(['#123456', '18000 km/h', '10008m / 9m'])
  })

  it('that finds nothing says so and shows the prompt again', async () => {
    await openPanel({ detect_spikes: () => ok([]) })
    await detect()
    expect(toasts).toEqual([{ kind: 'info', title: 'No GPS spikes detected at this sensitivity level' }])
    expect(within(panel()!).getByText('Click Detect Spikes to scan for GPS glitches')).toBeTruthy()
  })

  it('that fails says so and keeps the earlier list; one without an answer only ends the busy state', async () => {
    let reply: Reply = ok([spike(4)])
    await openPanel({ detect_spikes: () => reply })
    await detect()
    reply = appError('TrackNotFound', 'track_1')
    await detect()
    expect(toasts).toEqual([{ kind: 'error', title: 'Spike detection failed' }])
    expect(rows()).toHaveLength(1)

    reply = broken()
    await detect()
    expect(toasts).toHaveLength(1)
    expect(rows()).toHaveLength(1)
    expect(detectButton().disabled).toBe(false)
  })

  it('ticks every candidate anew, also those unticked before', async () => {
    await openPanel({ detect_spikes: () => ok([spike(4), spike(8)]) })
    await detect()
    await userEvent.click(screen.getByRole('checkbox', { name: '#4' }))
    await userEvent.click(screen.getByRole('checkbox', { name: '#8' }))
    expect(within(panel()!).getByText('0 spikes selected for removal')).toBeTruthy()
    expect(removeAllButton().disabled).toBe(true)
    expect(rows().map((row) => row.classList.contains('opacity-50'))).toEqual([true, true])

    await userEvent.click(screen.getByRole('checkbox', { name: '#8' }))
    expect(within(panel()!).getByText('1 spike selected for removal')).toBeTruthy()
    await detect()
    expect(editor().spikesExcluded).toEqual(new Set())
    expect(within(panel()!).getByText('2 spikes selected for removal')).toBeTruthy()
  })
})

describe('a long list', () => {
  it('builds its rows as it is scrolled, while the count and the removal take them all', async () => {
    const found = Array.from({ length: 120 }, (_, n) => spike(n * 10))
    const { sent } = await openPanel({ detect_spikes: () => ok(found), remove_points: () => appError('EditError', 'no') })
    await detect()
    expect(rows()).toHaveLength(50)
    expect(within(panel()!).getByText('120 spikes selected for removal')).toBeTruthy()

    // 28 px a row, 200 px shown.
    const list = document.querySelector<HTMLElement>('[data-slot=spike-candidates]')!
    const scrollTo = (top: number) => {
      Object.defineProperties(list, {
        clientHeight: { configurable: true, value: 200 },
        scrollHeight: { configurable: true, get: () => rows().length * 28 },
        scrollTop: { configurable: true, value: top },
      })
      fireEvent.scroll(list)
    }
    scrollTo(500)
    expect(rows()).toHaveLength(50)
    scrollTo(1000)
    expect(rows()).toHaveLength(100)
    scrollTo(2300)
    expect(rows()).toHaveLength(120)
    expect(rows().at(-1)!.textContent).toContain('#1190')

    await userEvent.click(removeAllButton())
    expect(sent('remove_points')[0].indices).toHaveLength(120)
  })
})

describe('a detection answered too late', () => {
  it.each<[string, () => Promise<void> | void]>([
    ['Cancel in the header', () => userEvent.click(within(panel()!).getAllByRole('button', { name: 'Cancel' })[0])],
    ['another tool', () => userEvent.click(screen.getByRole('button', { name: 'Crop section' }))],
    ['an edit that takes a point out', () => act(() => storeEdit({ point_count: 9 }))],
    ['another track', () => act(() => useFileListStore.getState().addFile(trackSummary()))],
  ])('after %s is dropped', async (_, interrupt) => {
    const answer = deferred<Reply>()
    await openPanel({ detect_spikes: () => answer.promise })
    await userEvent.click(detectButton())
    await interrupt()
    await act(() => editor().setActiveTool('spike-detection'))
    await act(async () => answer.resolve(ok([spike(3)])))
    expect(editor()).toMatchObject({ spikeCandidates: [], isDetectingSpikes: false })
    expect(rows()).toEqual([])
    expect(toasts).toEqual([])
  })

  it('is kept through an edit that moves no point', async () => {
    const answer = deferred<Reply>()
    await openPanel({ detect_spikes: () => answer.promise })
    await userEvent.click(detectButton())
    act(() => storeEdit({ name: 'Lake loop' }))
    await act(async () => answer.resolve(ok([spike(3)])))
    expect(editor()).toMatchObject({ spikeCandidates: [spike(3)], isDetectingSpikes: false })
    expect(rows()).toHaveLength(1)
  })

  it('is dropped when a newer one was started after a cancel', async () => {
    const answers = [deferred<Reply>(), deferred<Reply>()]
    let call = 0
    await openPanel({ detect_spikes: () => answers[call++].promise })
    await userEvent.click(detectButton())
    await userEvent.click(within(panel()!).getByRole('button', { name: 'Cancel' }))
    await userEvent.click(screen.getByRole('button', { name: 'Detect GPS spikes' }))
    await userEvent.click(detectButton())
    await act(async () => answers[0].resolve(ok([spike(1)])))
    expect(detectButton().disabled).toBe(true)
    await act(async () => answers[1].resolve(ok([spike(2)])))
    expect(editor().spikeCandidates.map((candidate) => candidate.point_index)).toEqual([2])
  })
})

describe('Remove All', () => {
  const edited = trackSummary({ id: 'edited', point_count: 8 })

  it.each<[number[], number[], string]>([
    [[9, 2, 5], [], 'Removed 3 spikes'],
    [[9, 2, 5], [5], 'Removed 2 spikes'],
    [[4, 6], [6], 'Removed 1 spike'],
  ])('of candidates %j with %j unticked removes the rest in one edit', async (found, unticked, text) => {
    const { sent, summary } = renderTools({
      guarded: false,
      commands: {
        detect_spikes: () => ok(found.map((index) => spike(index))),
        remove_points: () => ok(editResult({ ...edited, id: summary.id }, { can_undo: true, undo_description: 'Remove 2 points' })),
      },
    })
    await settle()
    await userEvent.click(screen.getByRole('button', { name: 'Detect GPS spikes' }))
    await detect()
    for (const index of unticked) await userEvent.click(screen.getByRole('checkbox', { name: `#${index}` }))
    const actions = recordActions()
    await userEvent.click(removeAllButton())
    await settle()

    expect(sent('remove_points')).toEqual([{ trackId: summary.id, indices: found.filter((i) => !unticked.includes(i)).sort((a, b) => a - b) }])
    expect(actions()).toEqual(['updateFile', 'updateUndoState', 'incrementDataVersion', 'clearSpikes', 'setActiveTool'])
    expect(useFileListStore.getState().files).toEqual([{ ...edited, id: summary.id }])
    expect(editor()).toMatchObject({ canUndo: true, dataVersion: 1, activeTool: null, spikeCandidates: [] })
    expect(toasts).toEqual([{ kind: 'success', title: text }])
    expect(analytics.track).toHaveBeenCalledWith('desktop_operation_completed', { operation: 'remove_spikes' })
    expect(panel()).toBeNull()
  })

  it('that fails says so and keeps the list and its ticks', async () => {
    await openPanel({ detect_spikes: () => ok([spike(1), spike(2)]), remove_points: () => appError('EditError', 'no') })
    await detect()
    await userEvent.click(screen.getByRole('checkbox', { name: '#2' }))
    const before = editor()
    await userEvent.click(removeAllButton())
    await settle()
    expect(toasts).toEqual([{ kind: 'error', title: 'Failed to remove spikes' }])
    expect(editor()).toBe(before)
    expect(removeAllButton().disabled).toBe(false)
  })

  it('cannot be pressed again while its removal runs', async () => {
    const answer = deferred<Reply>()
    const { sent } = await openPanel({ detect_spikes: () => ok([spike(1), spike(2)]), remove_points: () => answer.promise })
    await detect()
    fireEvent.click(removeAllButton())
    fireEvent.click(removeAllButton())
    await settle()
    expect(removeAllButton().disabled).toBe(true)
    expect(sent('remove_points')).toHaveLength(1)
    await act(async () => answer.resolve(appError('EditError', 'no')))
    expect(removeAllButton().disabled).toBe(false)
  })
})

describe('Cancel', () => {
  it.each([0, 1])('(button %i) ends the tool with its candidates', async (which) => {
    await openPanel({ detect_spikes: () => ok([spike(1)]) })
    await detect()
    await userEvent.click(within(panel()!).getAllByRole('button', { name: 'Cancel' })[which])
    expect(editor()).toMatchObject({ activeTool: null, spikeCandidates: [], spikesExcluded: new Set() })
    expect(panel()).toBeNull()
  })
})
