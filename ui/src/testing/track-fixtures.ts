// Small factories for the records of the back end, for tests.
import { pointColumnsOf } from '@/commands/point-columns'
import type { TrackPointData, TrackSummary } from '@/commands/types'
import { trackColumnsOf } from '@/track-data/track-columns'
import { TrackPoints } from '@/track-data/track-points'

let nextId = 1

export function trackSummary(overrides: Partial<TrackSummary> = {}): TrackSummary {
  return {
    id: `track_${nextId++}`,
    name: 'Morning Ride',
    activity_type: null,
    start_time: '2024-05-01T06:30:00+00:00',
    duration_seconds: 3725,
    distance_meters: 12345,
    point_count: 3,
    segment_count: 1,
    has_heart_rate: false,
    has_power: false,
    has_cadence: false,
    has_elevation: true,
    has_temperature: false,
    has_speed: false,
    source_path: '/home/u/rides/morning.gpx',
    skipped_fit_records: 0,
    ...overrides,
  }
}

// One point with no channel values but those given.
export function trackPoint(lat: number, lon: number, values: Partial<TrackPointData> = {}): TrackPointData {
  return {
    lat,
    lon,
    elevation: null,
    heart_rate: null,
    cadence: null,
    power: null,
    speed: null,
    temperature: null,
    timestamp: null,
    ...values,
  }
}

// Points along a meridian, about 111 m apart, climbing a metre each.
export function trackPoints(count: number): TrackPointData[] {
  return Array.from({ length: count }, (_, n) => trackPoint(46 + n * 0.001, 7, { elevation: 500 + n }))
}

// A promise with its settling functions, to answer a command when the test says so.
export function deferred<T>() {
  let resolve!: (value: T) => void
  let reject!: (reason: unknown) => void
  const promise = new Promise<T>((res, rej) => {
    resolve = res
    reject = rej
  })
  return { promise, resolve, reject }
}

// The points of a point list as the shown track keeps them.
export function shownTrackPoints(list: readonly TrackPointData[]): TrackPoints {
  return new TrackPoints(trackColumnsOf(pointColumnsOf(list)))
}
