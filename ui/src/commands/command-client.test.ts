import { beforeEach, describe, expect, it } from 'vitest'
import { appErrorMessage } from '@/commands/app-error'
import { commandClient } from '@/commands/command-client'
import {
  appError,
  broken,
  installFakeBackend,
  ok,
  refused,
  settle,
  type Reply,
} from '@/testing/fake-backend'

// A bridge that answers every command with `reply` and keeps what it was sent.
function bridgeAnswering(reply: Reply) {
  const calls: Array<{ command: string; args: Record<string, unknown> }> = []
  window.__COBBLESTRAND_BRIDGE__ = {
    invoke: (command, args) => {
      calls.push({ command, args })
      return settle(reply)
    },
  }
  return calls
}

describe('command client', () => {
  it.each([
    ['migrateDirectData', [], 'migrate_direct_data', {}],
    ['importFile', ['/tracks/a.gpx'], 'import_file', { path: '/tracks/a.gpx' }],
    ['exportFile', ['track_1', '/out.fit'], 'export_file', { trackId: 'track_1', outputPath: '/out.fit' }],
    ['closeFile', ['track_1'], 'close_file', { trackId: 'track_1' }],
    ['getTrackData', ['track_1'], 'get_track_data', { trackId: 'track_1' }],
    ['trimTrack', ['track_1', 5, true], 'trim_track', { trackId: 'track_1', cutIndex: 5, fromStart: true }],
    ['cropTrack', ['track_1', 2, 9], 'crop_track', { trackId: 'track_1', startIndex: 2, endIndex: 9 }],
    ['splitTrack', ['track_1', 4], 'split_track', { trackId: 'track_1', splitIndex: 4 }],
    ['detectSpikes', ['track_1', 41.7], 'detect_spikes', { trackId: 'track_1', maxSpeedMs: 41.7 }],
    ['removePoints', ['track_1', [3, 1]], 'remove_points', { trackId: 'track_1', indices: [3, 1] }],
    ['updateMetadata', ['track_1', 'name', null], 'update_metadata', { trackId: 'track_1', field: 'name', value: null }],
    ['shiftTimestamps', ['track_1', -3600], 'shift_timestamps', { trackId: 'track_1', offsetSeconds: -3600 }],
    ['undoEdit', ['track_1'], 'undo_edit', { trackId: 'track_1' }],
    ['redoEdit', ['track_1'], 'redo_edit', { trackId: 'track_1' }],
    ['getUndoRedoState', ['track_1'], 'get_undo_redo_state', { trackId: 'track_1' }],
    ['undoSplit', ['track_2', 'track_3'], 'undo_split', { part1Id: 'track_2', part2Id: 'track_3' }],
    ['previewMerge', ['track_1', 'track_2'], 'preview_merge', { primaryId: 'track_1', secondaryId: 'track_2' }],
    ['mergeTracks', ['track_1', 'track_2', 'Overlay'], 'merge_tracks', { primaryId: 'track_1', secondaryId: 'track_2', mergeType: 'Overlay' }],
    ['undoMerge', [], 'undo_merge', {}],
  ] as const)('%s sends %s with its arguments in order', async (method, args, command, sent) => {
    const calls = bridgeAnswering(ok(null))
    const call = commandClient[method] as (...a: readonly unknown[]) => Promise<unknown>
    await expect(call(...args)).resolves.toEqual({ status: 'ok', data: null })
    expect(calls).toHaveLength(1)
    expect(calls[0].command).toBe(command)
    expect(Object.entries(calls[0].args)).toEqual(Object.entries(sent))
  })

  it('hands the result on unchanged', async () => {
    const summary = { id: 'track_1', name: null, skipped_fit_records: 0 }
    window.__COBBLESTRAND_BRIDGE__ = { invoke: () => Promise.resolve(summary) }
    const result = await commandClient.importFile('/a.gpx')
    expect(result.status === 'ok' && result.data).toBe(summary)
  })

  it('answers a command error and a refused request as failures', async () => {
    bridgeAnswering(appError('ParseError', 'Unexpected end of file'))
    await expect(commandClient.importFile('/a.gpx')).resolves.toEqual({
      status: 'error',
      error: { ParseError: 'Unexpected end of file' },
    })
    bridgeAnswering(refused('invalid args `offsetSeconds` for command `shift_timestamps`'))
    await expect(commandClient.shiftTimestamps('track_1', 1.5)).resolves.toEqual({
      status: 'error',
      error: 'invalid args `offsetSeconds` for command `shift_timestamps`',
    })
  })

  it('throws when the bridge fails, and when there is no bridge', async () => {
    bridgeAnswering(broken('channel closed'))
    await expect(commandClient.closeFile('track_1')).rejects.toThrow('channel closed')
    delete window.__COBBLESTRAND_BRIDGE__
    await expect(commandClient.getTrackData('track_1')).rejects.toBeInstanceOf(Error)
    window.__COBBLESTRAND_BRIDGE__ = {
      invoke: () => {
        throw 'not an Error'
      },
    }
    await expect(commandClient.undoEdit('track_1')).rejects.toBeInstanceOf(Error)
  })

  describe('the two immediate commands', () => {
    beforeEach(() => {
      installFakeBackend()
    })

    it('claims the analytics launch once per process', async () => {
      await expect(commandClient.claimAnalyticsLaunch()).resolves.toBe(true)
      await expect(commandClient.claimAnalyticsLaunch()).resolves.toBe(false)
      await expect(commandClient.selfUpdatesEnabled()).resolves.toBe(true)
    })

    it('throw every failure, command errors included', async () => {
      bridgeAnswering(appError('IoError', 'denied'))
      await expect(commandClient.selfUpdatesEnabled()).rejects.toEqual({ IoError: 'denied' })
      bridgeAnswering(refused('Command claim_analytics_launch not found'))
      await expect(commandClient.claimAnalyticsLaunch()).rejects.toBe(
        'Command claim_analytics_launch not found',
      )
    })
  })
})

describe('appErrorMessage', () => {
  it.each([
    ['the first kind present in the caller order', { IoError: 'disk full' }, ['ExportError', 'IoError'], 'disk full'],
    ['the caller order, not the object order', { EditError: 'a', TrackNotFound: 'b' }, ['TrackNotFound', 'EditError'], 'b'],
    ['nothing when no listed kind is present', { ValidationError: 'x' }, ['ExportError', 'IoError'], null],
    ['nothing for a refused request', 'invalid args', ['ParseError'], null],
    ['nothing for null', null, ['ParseError'], null],
    ['an empty message as it is', { TrackNotFound: '' }, ['TrackNotFound'], ''],
  ] as const)('gives %s', (_, error, kinds, expected) => {
    expect(appErrorMessage(error, kinds)).toBe(expected)
  })
})
