import type { CountColumn, PointColumns } from '@/commands/point-columns'
import { CHANNELS, type ChannelKey } from '@/track-data/channels'
import { isPlaceable } from '@/track-data/earth-position'
import { EARTH_RADIUS_METRES, RADIANS_PER_DEGREE } from '@/track-data/haversine-distance'
import type { TrackDataPoint } from '@/track-data/track-data-point'

// The selected track's points as typed arrays, one value per point in index order: what the map,
// the charts and the statistics walk, instead of a record per point. A channel's value that is not
// a finite number stands for none; a channel that no point has is null.
export interface TrackColumns {
  count: number
  // As the file gives them: any number, or NaN where JSON carried none (see isPlaceable).
  lat: Float64Array
  lon: Float64Array
  // Metres from the first point along all earlier points, as in TrackDataPoint.
  distance: Float64Array
  channels: Record<ChannelKey, Float64Array | null>
  // Whether some point has a value of the channel.
  present: Record<ChannelKey, boolean>
}

// Whether a column's value stands for a value (x − x is 0 only for finite numbers).
export const hasValue = (value: number): boolean => value - value === 0

function realsOfCounts(counts: CountColumn | null, count: number): Float64Array | null {
  if (counts === null) return null
  const reals = new Float64Array(count)
  const { values, present } = counts
  for (let i = 0; i < count; i++) reals[i] = present[i] === 0 ? Number.NaN : values[i]
  return reals
}

function anyValue(column: Float64Array | null): boolean {
  if (column === null) return false
  for (let i = 0; i < column.length; i++) if (hasValue(column[i])) return true
  return false
}

function presence(channels: Record<ChannelKey, Float64Array | null>): Record<ChannelKey, boolean> {
  const present = {} as Record<ChannelKey, boolean>
  for (const { key } of CHANNELS) present[key] = anyValue(channels[key])
  return present
}

// The distance runs straight across segment boundaries, so along a track of several segments it
// exceeds the summary's distance, which counts only within segments. A point without a place on
// the earth (see isPlaceable) is passed over: it keeps the distance of the point before it, and
// the next point with a place is measured from the last one that had one.
//
// Each step is haversineDistance's, with the cosine of the step's first latitude kept from the
// step before: the same numbers, one cosine a point fewer. Yields after every `slice` points.
function* cumulativeDistances(lat: Float64Array, lon: Float64Array, slice: number): Generator<void, Float64Array> {
  const distance = new Float64Array(lat.length)
  let total = 0
  // The last point with a place, where the next step starts; -1 before the first.
  let previous = -1
  let phi1 = 0
  let cosPhi1 = 0
  for (let i = 0; i < lat.length; i++) {
    if (i > 0 && i % slice === 0) yield
    if (!isPlaceable(lat[i], lon[i])) {
      distance[i] = total
      continue
    }
    const phi2 = lat[i] * RADIANS_PER_DEGREE
    const cosPhi2 = Math.cos(phi2)
    if (previous >= 0) {
      const sinHalfDeltaPhi = Math.sin((phi2 - phi1) / 2)
      const sinHalfDeltaLambda = Math.sin(((lon[i] - lon[previous]) * RADIANS_PER_DEGREE) / 2)
      const a = sinHalfDeltaPhi * sinHalfDeltaPhi + cosPhi1 * cosPhi2 * sinHalfDeltaLambda * sinHalfDeltaLambda
      total += EARTH_RADIUS_METRES * 2 * Math.atan2(Math.sqrt(a), Math.sqrt(Math.max(0, 1 - a)))
    }
    distance[i] = total
    previous = i
    phi1 = phi2
    cosPhi1 = cosPhi2
  }
  return distance
}

// The columns of a point list, made in steps: the distances of a long track take a while.
export function* trackColumnsSteps(points: PointColumns, slice: number): Generator<void, TrackColumns> {
  const count = points.count
  const { lat, lon } = points
  const channels = {
    elevation: points.elevation,
    heartRate: realsOfCounts(points.heartRate, count),
    power: realsOfCounts(points.power, count),
    cadence: realsOfCounts(points.cadence, count),
    speed: points.speed,
    temperature: points.temperature,
  }
  const distance = yield* cumulativeDistances(lat, lon, slice)
  return { count, lat, lon, distance, channels, present: presence(channels) }
}

export function trackColumnsOf(points: PointColumns): TrackColumns {
  return allAtOnce(trackColumnsSteps(points, Number.POSITIVE_INFINITY))
}

// Runs steps to their end at once.
function allAtOnce<T>(steps: Generator<void, T>): T {
  for (;;) {
    const step = steps.next()
    if (step.done) return step.value
  }
}

// The record of one point, as TrackDataPoint has it.
export function recordAt(columns: TrackColumns, index: number): TrackDataPoint {
  const { elevation, heartRate, power, cadence, speed, temperature } = columns.channels
  return {
    index,
    lat: columns.lat[index],
    lon: columns.lon[index],
    distance: columns.distance[index],
    elevation: valueAt(elevation, index),
    heartRate: valueAt(heartRate, index),
    power: valueAt(power, index),
    cadence: valueAt(cadence, index),
    speed: valueAt(speed, index),
    temperature: valueAt(temperature, index),
  }
}

function valueAt(column: Float64Array | null, index: number): number | null {
  if (column === null) return null
  const value = column[index]
  return hasValue(value) ? value : null
}

// The columns of records made elsewhere (tests, fixtures).
export function columnsOfRecords(points: readonly TrackDataPoint[]): TrackColumns {
  const count = points.length
  const column = (valueOf: (point: TrackDataPoint) => number | null) => {
    const values = new Float64Array(count)
    for (let i = 0; i < count; i++) values[i] = valueOf(points[i]) ?? Number.NaN
    return values
  }
  const channels = {} as Record<ChannelKey, Float64Array | null>
  for (const { key } of CHANNELS) {
    channels[key] = points.some((point) => point[key] !== null) ? column((point) => point[key]) : null
  }
  return {
    count,
    lat: column((point) => point.lat),
    lon: column((point) => point.lon),
    distance: column((point) => point.distance),
    channels,
    present: presence(channels),
  }
}
