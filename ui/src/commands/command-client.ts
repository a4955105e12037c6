import { invoke, type BridgeArguments, type InvokeOptions } from '@/bridge/bridge'
import type { CommandError } from '@/commands/app-error'
import type { PointColumns } from '@/commands/point-columns'
import type {
  EditResult,
  ExportResult,
  MergePreviewResult,
  MergeResult,
  MergeType,
  MetadataField,
  SpikeCandidate,
  SplitResult,
  TrackPointData,
  TrackSummary,
  UndoRedoState,
} from '@/commands/types'

// The uniform answer of a command: its value, or the error with which the back end answered.
// A failure to reach the bridge is never one of these: it is thrown.
export type CommandResult<T> =
  | { status: 'ok'; data: T }
  | { status: 'error'; error: CommandError }

async function call<T>(command: string, args: BridgeArguments = {}, options?: InvokeOptions): Promise<CommandResult<T>> {
  try {
    return { status: 'ok', data: (await invoke(command, args, options)) as T }
  } catch (failure) {
    if (failure instanceof Error) throw failure
    return { status: 'error', error: failure as CommandError }
  }
}

// With { pointColumns: true } the points may come as columns (see commands/point-columns.ts).
function getTrackData(trackId: string): Promise<CommandResult<TrackPointData[]>>
function getTrackData(
  trackId: string,
  options: { pointColumns: true },
): Promise<CommandResult<TrackPointData[] | PointColumns>>
function getTrackData(trackId: string, options?: { pointColumns: true }) {
  return call<TrackPointData[] | PointColumns>('get_track_data', { trackId }, options)
}

// One method per back-end command; stateless, every call independent of the others.
export const commandClient = {
  migrateDirectData: () => call<number | null>('migrate_direct_data'),
  importFile: (path: string) => call<TrackSummary>('import_file', { path }),
  exportFile: (trackId: string, outputPath: string) =>
    call<ExportResult>('export_file', { trackId, outputPath }),
  listFiles: () => call<TrackSummary[]>('list_files'),
  closeFile: (trackId: string) => call<null>('close_file', { trackId }),
  getTrackData,
  trimTrack: (trackId: string, cutIndex: number, fromStart: boolean) =>
    call<EditResult>('trim_track', { trackId, cutIndex, fromStart }),
  cropTrack: (trackId: string, startIndex: number, endIndex: number) =>
    call<EditResult>('crop_track', { trackId, startIndex, endIndex }),
  splitTrack: (trackId: string, splitIndex: number) =>
    call<SplitResult>('split_track', { trackId, splitIndex }),
  detectSpikes: (trackId: string, maxSpeedMs: number) =>
    call<SpikeCandidate[]>('detect_spikes', { trackId, maxSpeedMs }),
  removePoints: (trackId: string, indices: number[]) =>
    call<EditResult>('remove_points', { trackId, indices }),
  updateMetadata: (trackId: string, field: MetadataField, value: string | null) =>
    call<EditResult>('update_metadata', { trackId, field, value }),
  shiftTimestamps: (trackId: string, offsetSeconds: number) =>
    call<EditResult>('shift_timestamps', { trackId, offsetSeconds }),
  undoEdit: (trackId: string) => call<EditResult>('undo_edit', { trackId }),
  redoEdit: (trackId: string) => call<EditResult>('redo_edit', { trackId }),
  getUndoRedoState: (trackId: string) => call<UndoRedoState>('get_undo_redo_state', { trackId }),
  undoSplit: (part1Id: string, part2Id: string) =>
    call<EditResult>('undo_split', { part1Id, part2Id }),
  previewMerge: (primaryId: string, secondaryId: string) =>
    call<MergePreviewResult>('preview_merge', { primaryId, secondaryId }),
  mergeTracks: (primaryId: string, secondaryId: string, mergeType: MergeType) =>
    call<MergeResult>('merge_tracks', { primaryId, secondaryId, mergeType }),
  undoMerge: () => call<[TrackSummary, TrackSummary]>('undo_merge'),

  // These two answer the bare value; every failure, a command failure included, is thrown.
  claimAnalyticsLaunch: async () => (await invoke('claim_analytics_launch', {})) as boolean,
  selfUpdatesEnabled: async () => (await invoke('self_updates_enabled', {})) as boolean,
}

export type CommandClient = typeof commandClient
