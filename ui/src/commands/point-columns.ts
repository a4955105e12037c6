import type { TrackPointData } from '@/commands/types'

// A point list as columns: what the bridge hands over, on request, for the point lists of a long
// track's answer (typed arrays over the bytes that the back end wrote), and what a point list
// that came as JSON is turned into, so that the page reads both alike.
//
// A channel that no point has is null. Elevation, speed and temperature are 64-bit floats, where a
// value that is not a finite number stands for none (JSON writes such numbers as null); heart
// rate, cadence and power are whole numbers with a presence byte each. The bridge's columns also
// carry the timestamps, which the page does not read.
export interface CountColumn {
  values: Uint16Array
  present: Uint8Array
}

export interface PointColumns {
  count: number
  lat: Float64Array
  lon: Float64Array
  elevation: Float64Array | null
  speed: Float64Array | null
  temperature: Float64Array | null
  heartRate: CountColumn | null
  cadence: CountColumn | null
  power: CountColumn | null
}

// The bridge's columns are an object; a point list that came as JSON is an array.
export function isPointColumns(value: unknown): value is PointColumns {
  return typeof value === 'object' && value !== null && !Array.isArray(value) && (value as PointColumns).lat instanceof Float64Array
}

type RealKey = 'elevation' | 'speed' | 'temperature'
type CountKey = 'heart_rate' | 'cadence' | 'power'

function realColumn(list: readonly TrackPointData[], key: RealKey): Float64Array | null {
  if (!list.some((point) => point[key] !== null)) return null
  const column = new Float64Array(list.length)
  for (let i = 0; i < list.length; i++) column[i] = list[i][key] ?? Number.NaN
  return column
}

function countColumn(list: readonly TrackPointData[], key: CountKey): CountColumn | null {
  if (!list.some((point) => point[key] !== null)) return null
  const values = new Uint16Array(list.length)
  const present = new Uint8Array(list.length)
  for (let i = 0; i < list.length; i++) {
    const value = list[i][key]
    if (value === null) continue
    values[i] = value
    present[i] = 1
  }
  return { values, present }
}

export function pointColumnsOf(list: readonly TrackPointData[]): PointColumns {
  const lat = new Float64Array(list.length)
  const lon = new Float64Array(list.length)
  for (let i = 0; i < list.length; i++) {
    lat[i] = list[i].lat ?? Number.NaN
    lon[i] = list[i].lon ?? Number.NaN
  }
  return {
    count: list.length,
    lat,
    lon,
    elevation: realColumn(list, 'elevation'),
    speed: realColumn(list, 'speed'),
    temperature: realColumn(list, 'temperature'),
    heartRate: countColumn(list, 'heart_rate'),
    cadence: countColumn(list, 'cadence'),
    power: countColumn(list, 'power'),
  }
}
