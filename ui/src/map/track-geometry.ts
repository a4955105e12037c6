import type { LatLngBoundsLiteral, LatLngTuple } from 'leaflet'
import { NearestPointIndex } from '@/map/nearest-point'
import { isPlaceable } from '@/track-data/earth-position'
import type { TrackPoints } from '@/track-data/track-points'

// Web Mercator as the map projects it, in pixels of the 256-pixel world at zoom 0; at zoom z a
// position lies 2^z times further out.
const MAX_LATITUDE = 85.0511287798
const WORLD = 256

export function worldX(lon: number): number {
  return WORLD * (lon / 360 + 0.5)
}

export function worldY(lat: number): number {
  const clamped = Math.max(Math.min(MAX_LATITUDE, lat), -MAX_LATITUDE)
  const sin = Math.sin((clamped * Math.PI) / 180)
  return WORLD * (0.5 - Math.log((1 + sin) / (1 - sin)) / (4 * Math.PI))
}

// The track's positions in the forms the map needs, made once per list of points: degrees for
// the nearest-point search, projected once for drawing, thinned once per zoom level. Only the
// points with a place on the earth (isPlaceable) are drawn, fitted and found; the others project
// to NaN and are passed over as if the line ran straight from the point before them to the next.
export class TrackGeometry {
  readonly count: number
  readonly lat: Float64Array
  readonly lon: Float64Array
  readonly x: Float64Array
  readonly y: Float64Array
  readonly worldBounds: { minX: number; minY: number; maxX: number; maxY: number }
  // How many points have a place, and the first and the last of them (-1 without any).
  readonly placedCount: number
  readonly firstPlaced: number
  readonly lastPlaced: number
  private readonly thinned = new Map<number, ThinnedLine>()
  private nearestIndex: NearestPointIndex | null = null

  constructor(points: TrackPoints) {
    const { count, lat, lon } = points.columns
    this.count = count
    this.lat = lat
    this.lon = lon
    this.x = new Float64Array(count)
    this.y = new Float64Array(count)
    let minX = Infinity
    let minY = Infinity
    let maxX = -Infinity
    let maxY = -Infinity
    let unplaced = 0
    const xs = this.x
    const ys = this.y
    for (let i = 0; i < count; i++) {
      const pointLat = lat[i]
      const pointLon = lon[i]
      if (!isPlaceable(pointLat, pointLon)) {
        xs[i] = ys[i] = Number.NaN
        unplaced++
        continue
      }
      const x = (xs[i] = worldX(pointLon))
      const y = (ys[i] = worldY(pointLat))
      if (x < minX) minX = x
      if (x > maxX) maxX = x
      if (y < minY) minY = y
      if (y > maxY) maxY = y
    }
    this.worldBounds = { minX, minY, maxX, maxY }
    this.placedCount = count - unplaced
    let first = 0
    while (first < count && !this.isPlaced(first)) first++
    let last = count - 1
    while (last >= 0 && !this.isPlaced(last)) last--
    this.firstPlaced = first < count ? first : -1
    this.lastPlaced = last
  }

  // Whether the point at `index` is one of the track's and has a place on the map.
  isPlaced(index: number | null): index is number {
    return index !== null && index >= 0 && index < this.count && !Number.isNaN(this.x[index])
  }

  // Built apart from the drawing (see prepareNearest), or else on the first question.
  nearest(lat: number, lon: number): number {
    this.prepareNearest()
    return this.nearestIndex!.nearest(lat, lon)
  }

  prepareNearest(): void {
    this.nearestIndex ??= new NearestPointIndex(this.lat, this.lon)
  }

  // The indices of the points that stay when no two kept neighbours lie within a pixel of each
  // other at `zoom`; the first and the last point always stay. With them, the box of every run of
  // CHUNK segments, so that a view skips the runs it does not touch.
  thinnedAt(zoom: number): ThinnedLine {
    let line = this.thinned.get(zoom)
    if (line) return line
    const kept = thinToPixel(this.x, this.y, 1 / 2 ** zoom)
    line = { kept, boxes: chunkBoxes(kept, this.x, this.y) }
    this.thinned.set(zoom, line)
    return line
  }

  bounds(): LatLngBoundsLiteral | null {
    return boundsOf(this.lat, this.lon, 0, this.count - 1)
  }

  // The positions of the points from `from` to `to` that have a place.
  latLngs(from: number, to: number): LatLngTuple[] {
    const result: LatLngTuple[] = []
    for (let i = Math.max(0, from); i <= Math.min(to, this.count - 1); i++) {
      if (this.isPlaced(i)) result.push([this.lat[i], this.lon[i]])
    }
    return result
  }
}

export interface ThinnedLine {
  kept: Int32Array
  // minX, minY, maxX, maxY in world pixels of segments c·CHUNK to (c + 1)·CHUNK − 1.
  boxes: Float64Array
}

export const CHUNK = 256

function chunkBoxes(kept: Int32Array, x: Float64Array, y: Float64Array): Float64Array {
  const segments = Math.max(0, kept.length - 1)
  const boxes = new Float64Array(Math.ceil(segments / CHUNK) * 4)
  for (let c = 0; c * CHUNK < segments; c++) {
    let minX = Infinity
    let minY = Infinity
    let maxX = -Infinity
    let maxY = -Infinity
    const last = Math.min(kept.length - 1, (c + 1) * CHUNK)
    for (let k = c * CHUNK; k <= last; k++) {
      const i = kept[k]
      if (x[i] < minX) minX = x[i]
      if (x[i] > maxX) maxX = x[i]
      if (y[i] < minY) minY = y[i]
      if (y[i] > maxY) maxY = y[i]
    }
    boxes.set([minX, minY, maxX, maxY], c * 4)
  }
  return boxes
}

// Points whose x is NaN have no place and are never kept; the first and the last point that have
// one always are.
export function thinToPixel(x: Float64Array, y: Float64Array, pixel: number): Int32Array {
  let first = 0
  while (first < x.length && Number.isNaN(x[first])) first++
  let last = x.length - 1
  while (last > first && Number.isNaN(x[last])) last--
  if (first >= x.length) return new Int32Array(0)
  if (first === last) return Int32Array.of(first)
  const kept = new Int32Array(last - first + 1)
  const limit = pixel * pixel
  let length = 0
  let lastX = x[first]
  let lastY = y[first]
  kept[length++] = first
  for (let i = first + 1; i < last; i++) {
    const dx = x[i] - lastX
    const dy = y[i] - lastY
    // Never true for a point without a place (NaN).
    if (dx * dx + dy * dy >= limit) {
      kept[length++] = i
      lastX = x[i]
      lastY = y[i]
    }
  }
  kept[length++] = last
  return kept.slice(0, length)
}

// The box of the positions from `from` to `to` that have a place; null when none has.
export function boundsOf(lat: ArrayLike<number>, lon: ArrayLike<number>, from: number, to: number): LatLngBoundsLiteral | null {
  if (to < from) return null
  let south = Infinity
  let north = -Infinity
  let west = Infinity
  let east = -Infinity
  for (let i = from; i <= to; i++) {
    if (!isPlaceable(lat[i], lon[i])) continue
    if (lat[i] < south) south = lat[i]
    if (lat[i] > north) north = lat[i]
    if (lon[i] < west) west = lon[i]
    if (lon[i] > east) east = lon[i]
  }
  if (south > north) return null
  return [
    [south, west],
    [north, east],
  ]
}
