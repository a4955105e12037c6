// The records that the back end's commands answer, keyed as they travel over the bridge.

export interface TrackSummary {
  id: string
  name: string | null
  activity_type: string | null
  start_time: string | null
  duration_seconds: number | null
  distance_meters: number | null
  point_count: number
  segment_count: number
  has_heart_rate: boolean
  has_power: boolean
  has_cadence: boolean
  has_elevation: boolean
  has_temperature: boolean
  has_speed: boolean
  source_path: string | null
  skipped_fit_records: number
}

export interface TrackPointData {
  lat: number
  lon: number
  elevation: number | null
  heart_rate: number | null
  cadence: number | null
  power: number | null
  speed: number | null
  temperature: number | null
  timestamp: string | null
}

export interface SpikeCandidate {
  point_index: number
  segment_index: number
  local_index: number
  lat: number
  lon: number
  distance_from_prev: number
  distance_from_next: number
  implied_speed: number | null
  severity: number
}

export interface UndoRedoState {
  can_undo: boolean
  can_redo: boolean
  undo_description: string | null
  redo_description: string | null
}

export interface EditResult {
  summary: TrackSummary
  undo_redo: UndoRedoState
}

export interface SplitResult {
  part1: TrackSummary
  part2: TrackSummary
  original_id: string
}

export type MergeType = 'Sequential' | 'Overlay'

export interface MergeResult {
  merged: TrackSummary
  primary_id: string
  secondary_id: string
}

export type ChannelName = 'heart_rate' | 'cadence' | 'power' | 'temperature' | 'speed' | 'elevation'

export interface MergePreviewResult {
  primary_points: TrackPointData[]
  secondary_points: TrackPointData[]
  merged_points: TrackPointData[]
  merge_type: MergeType
  overlap_ratio: number
  primary_channels: ChannelName[]
  secondary_channels: ChannelName[]
  merged_channels: ChannelName[]
}

export interface ExportResult {
  path: string
  strava_warnings: string[]
}

export type MetadataField = 'name' | 'activity_type' | 'description' | 'start_time'
