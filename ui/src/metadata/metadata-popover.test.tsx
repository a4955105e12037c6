import { act, fireEvent, render, screen, waitFor, within } from '@testing-library/react'
import { toast } from 'sonner'
import { afterAll, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest'
import { analytics } from '@/analytics/analytics'
import type { EditResult, TrackSummary } from '@/commands/types'
import '@/i18n/i18n'
import { shownName } from '@/lib/track-name'
import { MetadataPopover } from '@/metadata/metadata-popover'
import { localDateTimeText } from '@/metadata/start-time-input'
import { useEditorStore } from '@/stores/editor-store'
import { useFileListStore } from '@/stores/file-list-store'
import { appError, broken, installFakeBackend, ok, type CommandHandler, type Reply } from '@/testing/fake-backend'
import { logStoreActions } from '@/testing/store-action-log'
import { deferred, trackSummary } from '@/testing/track-fixtures'

// Start times are shown and edited in the machine's time zone: one with summer time, so that
// the local and the UTC clock differ by two hours in May.
const machineZone = process.env.TZ
beforeAll(() => {
  process.env.TZ = 'Europe/Berlin'
  // The select list scrolls its chosen entry into view and captures the pointer; jsdom has neither.
  Element.prototype.scrollIntoView ??= () => {}
  Element.prototype.hasPointerCapture ??= () => false
  Element.prototype.releasePointerCapture ??= () => {}
})
afterAll(() => {
  if (machineZone === undefined) delete process.env.TZ
  else process.env.TZ = machineZone
})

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

// The popover of the selected track, drawn afresh from the store as the header does.
function SelectedTrackMetadata() {
  const summary = useFileListStore((state) => state.files.find((file) => file.id === state.selectedFileId))
  return summary ? <MetadataPopover summary={summary} /> : null
}

// What the back end answers for a change: the edited summary and the history of its track.
function edited(summary: TrackSummary, undoDescription = 'Edit name'): EditResult {
  return {
    summary,
    undo_redo: { can_undo: true, can_redo: false, undo_description: undoDescription, redo_description: null },
  }
}

function setUp(summary: TrackSummary, commands: Record<string, CommandHandler> = {}, others: TrackSummary[] = []) {
  const backend = installFakeBackend({ commands })
  for (const other of others) useFileListStore.getState().addFile(other)
  useFileListStore.getState().addFile(summary)
  render(<SelectedTrackMetadata />)
  fireEvent.click(document.querySelector('[data-slot=popover-trigger]')!)
  const sent = (command: string) => backend.calls.filter((call) => call.command === command).map((call) => call.args)
  return { backend, sent }
}

const panel = () => within(document.querySelector<HTMLElement>('[data-slot=metadata-panel]')!)
const editorField = (field: string) => document.querySelector<HTMLInputElement>(`[data-metadata-editor="${field}"]`)
const openRow = (text: string | RegExp) => fireEvent.click(panel().getByRole('button', { name: text }))
const type = (input: HTMLInputElement, text: string) => fireEvent.change(input, { target: { value: text } })

describe('the metadata panel', () => {
  it('shows the counts, the channels and where the track came from', () => {
    const path = '/home/user/Documents/Activities/2024/Summer holidays/Alps/day-03-morning-ride.gpx'
    setUp(
      trackSummary({
        point_count: 12345,
        segment_count: 3,
        has_heart_rate: true,
        has_power: false,
        has_cadence: true,
        has_elevation: false,
        has_temperature: true,
        has_speed: false,
        source_path: path,
      }),
    )
    expect(document.querySelector('[data-slot=metadata-points]')?.textContent).toBe('12,345')
    expect(document.querySelector('[data-slot=metadata-segments]')?.textContent).toBe('3')
    const channels = [...document.querySelectorAll<HTMLElement>('[data-slot=metadata-channel]')].map(
      (row) => `${row.textContent} ${row.dataset.present}`,
    )
    expect(channels).toEqual([
      'Heart Rate true',
      'Power false',
      'Cadence true',
      'Elevation false',
      'Temperature true',
      'Speed false',
    ])
    const source = document.querySelector<HTMLElement>('[data-slot=metadata-source]')!
    expect(source.textContent).toBe('.../2024/Summer holidays/Alps/day-03-morning-ride.gpx')
    expect(source.title).toBe(path)
  })

  it('has no source row for a track without a source path, and no time without a start time', () => {
    setUp(trackSummary({ source_path: null, start_time: null, name: null }))
    expect(document.querySelector('[data-slot=metadata-source]')).toBeNull()
    expect(panel().getByRole('button', { name: /Date/ }).textContent).toBe('Date--')
    expect(panel().getByRole('button', { name: /Untitled Activity/ })).toBeTruthy()
  })

  it.each([
    ['a known type', 'Virtual Ride', 'Virtual Ride'],
    ['no type', null, 'Unknown'],
    ['a type of its own', 'cycling', 'Unknown'],
  ])('shows %s by its label', (_, activityType, shown) => {
    setUp(trackSummary({ activity_type: activityType }))
    expect(panel().getByRole('button', { name: /^Type/ }).textContent).toBe(`Type${shown}`)
  })

  it('keeps the shift text while it is closed and opened again', () => {
    setUp(trackSummary())
    type(panel().getByPlaceholderText('+/- seconds') as HTMLInputElement, '45')
    fireEvent.keyDown(document.activeElement ?? document.body, { key: 'Escape' })
    expect(document.querySelector('[data-slot=metadata-panel]')).toBeNull()
    fireEvent.click(document.querySelector('[data-slot=popover-trigger]')!)
    expect((panel().getByPlaceholderText('+/- seconds') as HTMLInputElement).value).toBe('45')
  })
})

describe('the name and description editors', () => {
  it('send the text as typed, store the answer in the stores in this order and close', async () => {
    const track = trackSummary({ name: 'Morning Ride' })
    const renamed = { ...track, name: ' Evening  ' }
    const { sent } = setUp(track, { update_metadata: () => ok(edited(renamed)) })
    const log: string[] = []
    logStoreActions(log, useFileListStore, ['updateFile', 'selectFile'])
    logStoreActions(log, useEditorStore, ['updateUndoState', 'incrementDataVersion', 'setActiveTool'])

    openRow('Morning Ride')
    const input = editorField('name')!
    expect(input.value).toBe('Morning Ride')
    expect(document.activeElement).toBe(input)
    type(input, ' Evening  ')
    fireEvent.keyDown(input, { key: 'Enter' })
    await waitFor(() => expect(editorField('name')).toBeNull())

    expect(sent('update_metadata')).toEqual([{ trackId: track.id, field: 'name', value: ' Evening  ' }])
    expect(log).toEqual(['updateFile', 'updateUndoState', 'incrementDataVersion'])
    expect(useFileListStore.getState().files).toEqual([renamed])
    const editor = useEditorStore.getState()
    expect([editor.canUndo, editor.undoDescription, editor.dataVersion]).toEqual([true, 'Edit name', 1])
    expect(toasts).toEqual([])
    expect(analytics.track).toHaveBeenCalledWith('desktop_operation_completed', { operation: 'update_metadata' })
  })

  it.each([
    ['Enter, then leaving the field', ['Enter', 'blur']],
    ['leaving the field, then Enter', ['blur', 'Enter']],
    ['Enter twice, then leaving the field', ['Enter', 'Enter', 'blur']],
  ])('commit once on %s', async (_, steps) => {
    const answer = deferred<Reply>()
    const track = trackSummary()
    const { sent } = setUp(track, { update_metadata: () => answer.promise })
    for (const field of ['name', 'description'] as const) {
      openRow(field === 'name' ? 'Morning Ride' : 'Add description')
      const input = editorField(field)!
      type(input, 'Lakeside')
      for (const step of steps) {
        if (step === 'blur') fireEvent.blur(input)
        else fireEvent.keyDown(input, { key: 'Enter' })
      }
      expect(sent('update_metadata').filter((args) => args.field === field)).toHaveLength(1)
    }
    await act(async () => answer.resolve(ok(edited(track))))
  })

  it('send the unchanged name when left without typing, and null for an emptied name or on Enter in the empty description', async () => {
    const track = trackSummary({ name: 'Morning Ride' })
    const { sent } = setUp(track, { update_metadata: () => ok(edited(track)) })
    openRow('Morning Ride')
    fireEvent.blur(editorField('name')!)
    await waitFor(() => expect(editorField('name')).toBeNull())

    openRow('Morning Ride')
    type(editorField('name')!, '')
    fireEvent.keyDown(editorField('name')!, { key: 'Enter' })
    await waitFor(() => expect(editorField('name')).toBeNull())

    // The description editor starts empty, whatever the track says.
    openRow('Add description')
    expect(editorField('description')!.value).toBe('')
    expect(editorField('description')!.placeholder).toBe('Add a description...')
    fireEvent.keyDown(editorField('description')!, { key: 'Enter' })
    await waitFor(() => expect(editorField('description')).toBeNull())

    expect(sent('update_metadata')).toEqual([
      { trackId: track.id, field: 'name', value: 'Morning Ride' },
      { trackId: track.id, field: 'name', value: null },
      { trackId: track.id, field: 'description', value: null },
    ])
  })

  // The description editor opens empty whatever the track holds: left so, it would remove it.
  it.each([
    ['without a keystroke', [] as string[]],
    ['with the text typed and taken back', ['Around the lake', '']],
  ])('send nothing for a description left as it opened, %s', async (_, typed) => {
    const { sent } = setUp(trackSummary(), { update_metadata: () => ok(null) })
    openRow('Add description')
    for (const text of typed) type(editorField('description')!, text)
    fireEvent.blur(editorField('description')!)
    expect(editorField('description')).toBeNull()
    expect(document.querySelector('[data-slot=metadata-panel]')).not.toBeNull()
    await act(async () => {})
    expect(sent('update_metadata')).toEqual([])
    expect(useEditorStore.getState().dataVersion).toBe(0)
  })

  it('show a very long name shortened and never send the shortened form in its place', async () => {
    const long = 'Ride '.repeat(2_000_000)
    const track = trackSummary({ name: long })
    const { sent } = setUp(track, { update_metadata: () => ok(edited(track)) })
    const row = panel().getByRole('button', { name: /^Ride Ride/ })
    expect(row.textContent!.length).toBeLessThan(300)
    fireEvent.click(row)
    expect(editorField('name')!.value).toBe(shownName(long))
    fireEvent.blur(editorField('name')!)
    await waitFor(() => expect(editorField('name')).toBeNull())
    expect(sent('update_metadata')).toEqual([])

    // A name typed over it is sent as typed.
    fireEvent.click(panel().getByRole('button', { name: /^Ride Ride/ }))
    type(editorField('name')!, 'Short')
    fireEvent.keyDown(editorField('name')!, { key: 'Enter' })
    await waitFor(() => expect(sent('update_metadata')).toEqual([{ trackId: track.id, field: 'name', value: 'Short' }]))
  })

  it('send nothing on Escape, which closes the editor but not the panel', () => {
    const { sent } = setUp(trackSummary(), { update_metadata: () => ok(null) })
    openRow('Morning Ride')
    const input = editorField('name')!
    type(input, 'Something else')
    fireEvent.keyDown(input, { key: 'Escape' })
    fireEvent.blur(input)
    expect(editorField('name')).toBeNull()
    expect(document.querySelector('[data-slot=metadata-panel]')).not.toBeNull()
    expect(sent('update_metadata')).toEqual([])
  })

  it.each([
    ['a press outside, even without the click that a reload under the pointer swallows', false],
    ['a click on the panel\'s button', true],
  ])('commit the field being edited when %s closes the panel', async (_, onTrigger) => {
    const track = trackSummary()
    const { sent } = setUp(track, { update_metadata: () => ok(edited(track)) })
    openRow('Morning Ride')
    type(editorField('name')!, 'Lakeside')
    await act(async () => new Promise((resolve) => setTimeout(resolve)))
    const trigger = document.querySelector<HTMLElement>('[data-slot=popover-trigger]')!
    fireEvent.pointerDown(onTrigger ? trigger : document.body, { button: 0, pointerType: 'mouse' })
    if (onTrigger) {
      fireEvent.blur(editorField('name')!)
      fireEvent.click(trigger)
    }
    await waitFor(() => expect(document.querySelector('[data-slot=metadata-panel]')).toBeNull())
    expect(sent('update_metadata')).toEqual([{ trackId: track.id, field: 'name', value: 'Lakeside' }])
  })

  it('that are refused say so, close and leave the stores', async () => {
    const track = trackSummary()
    setUp(track, { update_metadata: () => appError('EditError', 'the back end says no') })
    openRow('Morning Ride')
    type(editorField('name')!, 'Lakeside')
    fireEvent.keyDown(editorField('name')!, { key: 'Enter' })
    await waitFor(() => expect(editorField('name')).toBeNull())
    expect(toasts).toEqual([['error', 'Failed to update metadata']])
    expect(useFileListStore.getState().files).toEqual([track])
    expect(useEditorStore.getState().dataVersion).toBe(0)
  })

  it('that get no answer stay open and can commit again', async () => {
    const track = trackSummary()
    const replies: Reply[] = [broken(), ok(edited({ ...track, name: 'Lakeside' }))]
    const { sent } = setUp(track, { update_metadata: () => replies.shift()! })
    openRow('Morning Ride')
    type(editorField('name')!, 'Lakeside')
    fireEvent.keyDown(editorField('name')!, { key: 'Enter' })
    await waitFor(() => expect(toasts).toEqual([['error', 'Failed to update metadata']]))
    expect(editorField('name')).not.toBeNull()
    fireEvent.keyDown(editorField('name')!, { key: 'Enter' })
    await waitFor(() => expect(editorField('name')).toBeNull())
    expect(sent('update_metadata')).toHaveLength(2)
    expect(useFileListStore.getState().files[0].name).toBe('Lakeside')
  })

  it('close the editor opened meanwhile when the answer arrives', async () => {
    const answer = deferred<Reply>()
    const track = trackSummary()
    setUp(track, { update_metadata: () => answer.promise })
    openRow('Morning Ride')
    fireEvent.blur(editorField('name')!)
    openRow('Add description')
    expect(editorField('description')).not.toBeNull()
    await act(async () => answer.resolve(ok(edited(track))))
    expect(editorField('description')).toBeNull()
  })
})

describe('an answer for a track that is no longer selected', () => {
  it.each([
    ['a rename', 'Edit name'],
    ['a shift', 'Shift timestamps'],
  ])('of %s stores its summary but not its undo state', async (kind, label) => {
    const answer = deferred<Reply>()
    const other = trackSummary({ name: 'Other ride' })
    const track = trackSummary({ name: 'Morning Ride' })
    setUp(track, { update_metadata: () => answer.promise, shift_timestamps: () => answer.promise }, [other])
    useEditorStore.getState().updateUndoState(false, true, null, 'Crop')

    if (kind === 'a rename') {
      openRow('Morning Ride')
      type(editorField('name')!, 'Lakeside')
      fireEvent.keyDown(editorField('name')!, { key: 'Enter' })
    } else {
      type(panel().getByPlaceholderText('+/- seconds') as HTMLInputElement, '60')
      fireEvent.click(panel().getByRole('button', { name: 'Apply' }))
    }
    act(() => useFileListStore.getState().selectFile(other.id))
    await act(async () => answer.resolve(ok(edited({ ...track, name: 'Lakeside' }, label))))

    expect(useFileListStore.getState().files).toEqual([other, { ...track, name: 'Lakeside' }])
    const editor = useEditorStore.getState()
    expect([editor.canUndo, editor.canRedo, editor.undoDescription, editor.redoDescription]).toEqual([
      false,
      true,
      null,
      'Crop',
    ])
    // The selected track's points did not change.
    expect(editor.dataVersion).toBe(0)
  })
})

describe('the type list', () => {
  it.each<[string, string | null, string | null, string, string | null]>([
    ['a track without a type', null, 'Other', 'Other', null],
    ['a track without a type', null, 'Other', 'Walk', 'Walk'],
    ['a type of its own', 'cycling', null, 'Ride', 'Ride'],
    ['a known type', 'Run', 'Run', 'Run', null],
    ['a known type', 'Run', 'Run', 'Hike', 'Hike'],
  ])('of %s (%s) preselects %s; choosing %s sends %s', async (_, current, preselected, chosen, sentType) => {
    const track = trackSummary({ activity_type: current })
    const { sent } = setUp(track, { update_metadata: (args) => ok(edited({ ...track, activity_type: String(args.value) })) })
    openRow(/^Type/)
    const list = await screen.findByRole('listbox')
    const checked = within(list).queryAllByRole('option').filter((option) => option.dataset.state === 'checked')
    expect(checked.map((option) => option.textContent)).toEqual(preselected === null ? [] : [preselected])
    expect(within(list).getAllByRole('option').map((option) => option.textContent)).toEqual([
      'Ride', 'Run', 'Hike', 'Walk', 'Virtual Ride', 'E-Bike Ride', 'Swim', 'Ski', 'Other',
    ])

    fireEvent.keyDown(within(list).getByRole('option', { name: chosen }), { key: 'Enter' })
    await waitFor(() => expect(editorField('activity_type')).toBeNull())
    expect(sent('update_metadata')).toEqual(
      sentType === null ? [] : [{ trackId: track.id, field: 'activity_type', value: sentType }],
    )
    if (sentType !== null) expect(panel().getByRole('button', { name: /^Type/ }).textContent).toBe(`Type${sentType}`)
  })

  it('closed without a choice sends nothing', async () => {
    const { sent } = setUp(trackSummary(), { update_metadata: () => ok(null) })
    openRow(/^Type/)
    fireEvent.keyDown(await screen.findByRole('listbox'), { key: 'Escape' })
    await waitFor(() => expect(editorField('activity_type')).toBeNull())
    expect(sent('update_metadata')).toEqual([])
    expect(document.querySelector('[data-slot=metadata-panel]')).not.toBeNull()
  })

  it.each<[string, Reply]>([
    ['refused', appError('EditError', 'no')],
    ['without an answer', broken()],
  ])('whose change is %s says so and closes', async (_, reply) => {
    const track = trackSummary({ activity_type: 'Run' })
    setUp(track, { update_metadata: () => reply })
    openRow(/^Type/)
    fireEvent.keyDown(within(await screen.findByRole('listbox')).getByRole('option', { name: 'Swim' }), { key: 'Enter' })
    await waitFor(() => expect(editorField('activity_type')).toBeNull())
    expect(toasts).toEqual([['error', 'Failed to update activity type']])
    expect(useFileListStore.getState().files).toEqual([track])
  })
})

describe('the date editor', () => {
  it.each([
    ['2024-05-01T06:30:45Z', '2024-05-01T08:30'],
    ['2024-12-24T23:05:00+00:00', '2024-12-25T00:05'],
    ['2016-12-31T23:59:60+00:00', '2017-01-01T00:59'],
    [null, ''],
    ['not a date', ''],
  ])('opens %s as the local text %s', (time, text) => {
    expect(localDateTimeText(time)).toBe(text)
  })

  it('sends the local time as UTC without its seconds, and shows the first timed point afterwards', async () => {
    const track = trackSummary({ start_time: '2024-05-01T06:30:45Z' })
    const { sent } = setUp(track, { update_metadata: () => ok(edited(track, 'Edit start time')) })
    openRow(/^Date/)
    const input = editorField('start_time')!
    expect(input.value).toBe('2024-05-01T08:30')
    expect(input.getAttribute('aria-label')).toBe('Date')
    fireEvent.keyDown(input, { key: 'Enter' })
    await waitFor(() => expect(editorField('start_time')).toBeNull())

    openRow(/^Date/)
    type(editorField('start_time')!, '2024-05-02T09:15')
    fireEvent.blur(editorField('start_time')!)
    await waitFor(() => expect(editorField('start_time')).toBeNull())

    expect(sent('update_metadata')).toEqual([
      { trackId: track.id, field: 'start_time', value: '2024-05-01T06:30:00.000Z' },
      { trackId: track.id, field: 'start_time', value: '2024-05-02T07:15:00.000Z' },
    ])
    expect(useEditorStore.getState().undoDescription).toBe('Edit start time')
  })

  it.each([
    ['left without a change', (input: HTMLInputElement) => fireEvent.blur(input)],
    ['changed and changed back, then left', (input: HTMLInputElement) => {
      type(input, '2024-05-02T09:15')
      type(input, '2024-05-01T08:30')
      fireEvent.blur(input)
    }],
    ['left by a press outside the panel', () => fireEvent.pointerDown(document.body, { button: 0, pointerType: 'mouse' })],
  ])('keeps the seconds of a start time %s, sending nothing', async (_, leave) => {
    const { sent } = setUp(trackSummary({ start_time: '2024-05-01T06:30:45Z' }), {
      update_metadata: () => ok(null),
    })
    openRow(/^Date/)
    leave(editorField('start_time')!)
    await waitFor(() => expect(editorField('start_time')).toBeNull())
    await act(async () => {})
    expect(sent('update_metadata')).toEqual([])
    expect(toasts).toEqual([])
  })

  it('asks for a valid date and keeps open; Escape then closes it without a command', () => {
    const { sent } = setUp(trackSummary({ start_time: null }), { update_metadata: () => ok(null) })
    openRow(/^Date/)
    const input = editorField('start_time')!
    expect(input.value).toBe('')
    fireEvent.keyDown(input, { key: 'Enter' })
    expect(toasts).toEqual([['error', 'Enter a valid date and time.']])
    expect(editorField('start_time')).not.toBeNull()
    fireEvent.keyDown(input, { key: 'Escape' })
    fireEvent.blur(input)
    expect(editorField('start_time')).toBeNull()
    expect(sent('update_metadata')).toEqual([])
  })

  it('is disabled while its commit runs and commits once', async () => {
    const answer = deferred<Reply>()
    const track = trackSummary()
    const { sent } = setUp(track, { update_metadata: () => answer.promise })
    openRow(/^Date/)
    const input = editorField('start_time')!
    fireEvent.keyDown(input, { key: 'Enter' })
    expect(input.disabled).toBe(true)
    fireEvent.blur(input)
    fireEvent.keyDown(input, { key: 'Enter' })
    await act(async () => answer.resolve(ok(edited(track))))
    expect(sent('update_metadata')).toHaveLength(1)
  })

  it.each<[string, Reply, boolean]>([
    ['refused: closed', appError('EditError', 'no'), false],
    ['without an answer: open for another try', broken(), true],
  ])('whose change is %s', async (_, reply, staysOpen) => {
    const track = trackSummary()
    const { sent } = setUp(track, { update_metadata: () => reply })
    openRow(/^Date/)
    fireEvent.keyDown(editorField('start_time')!, { key: 'Enter' })
    await waitFor(() => expect(toasts).toEqual([['error', 'Failed to update start time']]))
    expect(editorField('start_time') !== null).toBe(staysOpen)
    if (staysOpen) {
      expect(editorField('start_time')!.disabled).toBe(false)
      fireEvent.keyDown(editorField('start_time')!, { key: 'Enter' })
      await waitFor(() => expect(sent('update_metadata')).toHaveLength(2))
    }
    expect(useFileListStore.getState().files).toEqual([track])
  })
})

describe('the timestamp shift', () => {
  it.each([
    ['', true],
    ['0', true],
    ['0.4', true],
    ['-0', true],
    ['12', false],
  ])('with the text "%s" has Apply disabled: %s', (text, disabled) => {
    setUp(trackSummary())
    type(panel().getByPlaceholderText('+/- seconds') as HTMLInputElement, text)
    expect((panel().getByRole('button', { name: 'Apply' }) as HTMLButtonElement).disabled).toBe(disabled)
  })

  it.each([
    ['-30', -30, 'Shifted timestamps by -30 seconds'],
    ['90.7', 90, 'Shifted timestamps by 90 seconds'],
  ])('of "%s" sends %s seconds, stores the answer, empties the field and says so', async (text, seconds, said) => {
    const track = trackSummary()
    const shifted = { ...track, start_time: '2024-05-01T06:29:30+00:00' }
    const { sent } = setUp(track, { shift_timestamps: () => ok(edited(shifted, 'Shift timestamps')) })
    const log: string[] = []
    logStoreActions(log, useFileListStore, ['updateFile'])
    logStoreActions(log, useEditorStore, ['updateUndoState', 'incrementDataVersion'])
    const field = panel().getByPlaceholderText('+/- seconds') as HTMLInputElement
    type(field, text)
    fireEvent.keyDown(field, { key: 'Enter' })
    await waitFor(() => expect(toasts).toEqual([['success', said]]))
    expect(sent('shift_timestamps')).toEqual([{ trackId: track.id, offsetSeconds: seconds }])
    expect(log).toEqual(['updateFile', 'updateUndoState', 'incrementDataVersion'])
    expect(useFileListStore.getState().files).toEqual([shifted])
    expect(field.value).toBe('')
    expect(analytics.track).toHaveBeenCalledWith('desktop_operation_completed', { operation: 'shift_timestamps' })
  })

  it.each<[string, Reply]>([
    ['refused', appError('EditError', 'Offset out of range')],
    ['without an answer', broken()],
  ])('%s says so and keeps the text', async (_, reply) => {
    const track = trackSummary()
    setUp(track, { shift_timestamps: () => reply })
    const field = panel().getByPlaceholderText('+/- seconds') as HTMLInputElement
    type(field, '99999999999')
    fireEvent.click(panel().getByRole('button', { name: 'Apply' }))
    await waitFor(() => expect(toasts).toEqual([['error', 'Failed to shift timestamps']]))
    expect(field.value).toBe('99999999999')
    expect(useFileListStore.getState().files).toEqual([track])
  })
})
