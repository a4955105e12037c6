// The back end's answers as it writes them (tests/fixtures/wire/, written by the C++ test
// tests/commands/wire_records_test.cpp) against the types in commands/types.ts, and through the
// command client; the window's drag-and-drop event names against the ones the page listens for.
// A field renamed in C++ fails here; one renamed in types.ts alone fails the type check of the
// checks below.
import { readdirSync, readFileSync } from 'node:fs'
import { join } from 'node:path'
import { renderHook, waitFor } from '@testing-library/react'
import { describe, expect, it } from 'vitest'
import { appErrorMessage, type AppError, type AppErrorKind } from '@/commands/app-error'
import { commandClient, type CommandResult } from '@/commands/command-client'
import type {
  ChannelName,
  EditResult,
  ExportResult,
  MergePreviewResult,
  MergeResult,
  MergeType,
  SpikeCandidate,
  SplitResult,
  TrackPointData,
  TrackSummary,
  UndoRedoState,
} from '@/commands/types'
import {
  DRAG_DROP_EVENT,
  DRAG_ENTER_EVENT,
  DRAG_LEAVE_EVENT,
  DRAG_OVER_EVENT,
  useFileImport,
} from '@/files/use-file-import'
import { installFakeBackend, ok, type Reply } from '@/testing/fake-backend'
import {
  boolean,
  listOf,
  nullable,
  number,
  oneMemberOf,
  oneOf,
  pair,
  record,
  text,
  type Check,
} from '@/testing/json-checks'

const wireFolder = join(import.meta.dirname, '../../../tests/fixtures/wire')

function readWireFile(name: string): unknown {
  return JSON.parse(readFileSync(join(wireFolder, name), 'utf8'))
}

const trackSummary = record<TrackSummary>({
  id: text,
  name: nullable(text),
  activity_type: nullable(text),
  start_time: nullable(text),
  duration_seconds: nullable(number),
  distance_meters: nullable(number),
  point_count: number,
  segment_count: number,
  has_heart_rate: boolean,
  has_power: boolean,
  has_cadence: boolean,
  has_elevation: boolean,
  has_temperature: boolean,
  has_speed: boolean,
  source_path: nullable(text),
  skipped_fit_records: number,
})

const trackPointData = record<TrackPointData>({
  lat: number,
  lon: number,
  elevation: nullable(number),
  heart_rate: nullable(number),
  cadence: nullable(number),
  power: nullable(number),
  speed: nullable(number),
  temperature: nullable(number),
  timestamp: nullable(text),
})

const spikeCandidate = record<SpikeCandidate>({
  point_index: number,
  segment_index: number,
  local_index: number,
  lat: number,
  lon: number,
  distance_from_prev: number,
  distance_from_next: number,
  implied_speed: nullable(number),
  severity: number,
})

const undoRedoState = record<UndoRedoState>({
  can_undo: boolean,
  can_redo: boolean,
  undo_description: nullable(text),
  redo_description: nullable(text),
})

const editResult = record<EditResult>({ summary: trackSummary, undo_redo: undoRedoState })

const splitResult = record<SplitResult>({ part1: trackSummary, part2: trackSummary, original_id: text })

const mergeType = oneOf<MergeType>({ Sequential: true, Overlay: true })

const mergeResult = record<MergeResult>({ merged: trackSummary, primary_id: text, secondary_id: text })

const channelName = oneOf<ChannelName>({
  heart_rate: true,
  cadence: true,
  power: true,
  temperature: true,
  speed: true,
  elevation: true,
})

const mergePreviewResult = record<MergePreviewResult>({
  primary_points: listOf(trackPointData),
  secondary_points: listOf(trackPointData),
  merged_points: listOf(trackPointData),
  merge_type: mergeType,
  overlap_ratio: number,
  primary_channels: listOf(channelName),
  secondary_channels: listOf(channelName),
  merged_channels: listOf(channelName),
})

const exportResult = record<ExportResult>({ path: text, strava_warnings: listOf(text) })

const appErrorKinds = {
  ParseError: true,
  IoError: true,
  TrackNotFound: true,
  ExportError: true,
  ValidationError: true,
  EditError: true,
} satisfies Record<AppErrorKind, true>

const appError: Check<AppError> = oneMemberOf(appErrorKinds, text)

// A command's answer as the client types it, and a call of the client that sends the command.
interface Contract {
  answer: Check<unknown>
  call: () => Promise<CommandResult<unknown>>
}

function contract<T>(answer: Check<T>, call: () => Promise<CommandResult<T>>): Contract {
  return { answer, call } as unknown as Contract
}

// Every command that answers a record.
const contracts: Record<string, Contract> = {
  import_file: contract(trackSummary, () => commandClient.importFile('<folder>/ridge.gpx')),
  list_files: contract(listOf(trackSummary), () => commandClient.listFiles()),
  undo_merge: contract(pair(trackSummary, trackSummary), () => commandClient.undoMerge()),
  get_track_data: contract(listOf(trackPointData), () => commandClient.getTrackData('track_1')),
  detect_spikes: contract(listOf(spikeCandidate), () => commandClient.detectSpikes('track_1', 50)),
  get_undo_redo_state: contract(undoRedoState, () => commandClient.getUndoRedoState('track_1')),
  update_metadata: contract(editResult, () => commandClient.updateMetadata('track_1', 'name', 'Over the ridge')),
  shift_timestamps: contract(editResult, () => commandClient.shiftTimestamps('track_1', 3600)),
  remove_points: contract(editResult, () => commandClient.removePoints('track_1', [3])),
  trim_track: contract(editResult, () => commandClient.trimTrack('track_1', 1, true)),
  crop_track: contract(editResult, () => commandClient.cropTrack('track_1', 0, 2)),
  undo_edit: contract(editResult, () => commandClient.undoEdit('track_1')),
  redo_edit: contract(editResult, () => commandClient.redoEdit('track_1')),
  undo_split: contract(editResult, () => commandClient.undoSplit('track_3', 'track_4')),
  split_track: contract(splitResult, () => commandClient.splitTrack('track_1', 2)),
  preview_merge: contract(mergePreviewResult, () => commandClient.previewMerge('track_1', 'track_2')),
  merge_tracks: contract(mergeResult, () => commandClient.mergeTracks('track_1', 'track_2', 'Sequential')),
  export_file: contract(exportResult, () => commandClient.exportFile('track_1', '<folder>/ridge.fit')),
}

interface WireCall {
  file: string
  at: number
  command: string
  answer?: unknown
  error?: unknown
}

const recordFiles = [
  'app_error.json',
  'edit_result.json',
  'export_result.json',
  'merge_preview_result.json',
  'merge_result.json',
  'spike_candidate.json',
  'split_result.json',
  'track_point_data.json',
  'track_summary.json',
  'undo_redo_state.json',
]

const wireCalls: WireCall[] = recordFiles.flatMap((file) =>
  (readWireFile(file) as Array<Omit<WireCall, 'file' | 'at'>>).map((call, at) => ({ file, at, ...call })),
)
const answers = wireCalls.filter((call) => call.error === undefined)
const errors = wireCalls.filter((call) => call.error !== undefined)
const label = (call: WireCall) => `${call.file} #${call.at + 1}: ${call.command}`

// The fake back end answering `command` with `reply`, as the shell answers the page.
function backendAnswering(command: string, reply: Reply) {
  return installFakeBackend({ commands: { [command]: () => reply } })
}

describe('the wire records', () => {
  it('are the record files and the events, each written by the back end', () => {
    const written = readdirSync(wireFolder).filter((name) => name.endsWith('.json'))
    expect(written.sort()).toEqual([...recordFiles, 'events.json'].sort())
  })

  it('cover every command that answers a record, each of which has a contract here', () => {
    expect(new Set(wireCalls.map((call) => call.command))).toEqual(new Set(Object.keys(contracts)))
    const misplaced = wireCalls.filter((call) => (call.file === 'app_error.json') !== (call.error !== undefined))
    expect(misplaced.map(label)).toEqual([])
  })

  it.each(answers.map((call) => [label(call), call] as const))(
    '%s answers its type, which the client hands on',
    async (_, call) => {
      const { answer, call: send } = contracts[call.command]
      expect(answer(call.answer, call.command)).toEqual([])
      const backend = backendAnswering(call.command, ok(call.answer))
      await expect(send()).resolves.toEqual({ status: 'ok', data: call.answer })
      expect(backend.calls.map((sent) => sent.command)).toEqual([call.command])
    },
  )

  it.each(errors.map((call) => [label(call), call] as const))(
    '%s fails with an AppError, which the client hands on',
    async (_, call) => {
      expect(appError(call.error, call.command)).toEqual([])
      backendAnswering(call.command, { kind: 'error', error: call.error })
      await expect(contracts[call.command].call()).resolves.toEqual({ status: 'error', error: call.error })
      const [message] = Object.values(call.error as Record<string, string>)
      expect(appErrorMessage(call.error, Object.keys(appErrorKinds) as AppErrorKind[])).toBe(message)
    },
  )

  it('are told apart from records that do not fit: a member missing, renamed, mistyped or extra', () => {
    const summary = answers.find((call) => call.command === 'import_file')?.answer
    const damaged: Record<string, unknown> = { ...(summary as object) }
    delete damaged.id
    damaged.title = damaged.name
    delete damaged.name
    damaged.point_count = '6'
    damaged.source = null
    expect(trackSummary(damaged, 'summary')).toEqual([
      'summary.id: missing',
      'summary.name: missing',
      'summary.point_count: a string where a number belongs',
      'summary.title: not a member of the type',
      'summary.source: not a member of the type',
    ])
    expect(mergeType('Append', 'type')).toEqual(['type: "Append" is none of Sequential, Overlay'])
    expect(appError({ EditError: 'x', IoError: 'y' }, 'error')).toEqual(['error: 2 members where one belongs'])
    expect(appError({ RangeError: 'x' }, 'error')).toEqual([
      `error.RangeError: none of ${Object.keys(appErrorKinds).join(', ')}`,
    ])
  })
})

describe('the drag-and-drop events', () => {
  const shellEvents = readWireFile('events.json')

  it('are named as the shell emits them', () => {
    expect(shellEvents).toEqual({
      drag_enter: DRAG_ENTER_EVENT,
      drag_over: DRAG_OVER_EVENT,
      drag_drop: DRAG_DROP_EVENT,
      drag_leave: DRAG_LEAVE_EVENT,
    })
  })

  it('that the page listens for are all emitted by the shell', async () => {
    const backend = installFakeBackend()
    renderHook(() => useFileImport(() => undefined))
    await waitFor(() => expect(backend.listenerCount(DRAG_DROP_EVENT)).toBe(1))
    const listened = backend.calls
      .filter((call) => call.command === 'plugin:event|listen')
      .map((call) => call.args.event)
    expect(listened.length).toBeGreaterThan(0)
    expect(Object.values(shellEvents as Record<string, string>)).toEqual(expect.arrayContaining(listened))
  })
})
