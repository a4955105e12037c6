import { isPlaceable } from '@/track-data/earth-position'

// The point nearest to a position, by (point lat − lat)² + (point lon − lon)² in degrees, ties
// going to the lowest index. A uniform grid over the track's bounding box keeps a query to the
// few cells around the position; on any track it answers exactly what a pass over all points
// in order would, so that a long track hovers as fast as a short one. Points without a place on
// the earth (isPlaceable) are never found.
export class NearestPointIndex {
  private readonly lat: Float64Array
  private readonly lon: Float64Array
  private readonly minLat: number
  private readonly minLon: number
  private readonly cell: number
  private readonly rows: number
  private readonly columns: number
  // Points of cell c are order[start[c] .. start[c + 1]), in index order.
  private readonly start: Int32Array
  private readonly order: Int32Array

  constructor(lat: Float64Array, lon: Float64Array) {
    this.lat = lat
    this.lon = lon
    const total = lat.length
    let count = 0
    let minLat = Infinity
    let maxLat = -Infinity
    let minLon = Infinity
    let maxLon = -Infinity
    for (let i = 0; i < total; i++) {
      if (!isPlaceable(lat[i], lon[i])) continue
      count++
      if (lat[i] < minLat) minLat = lat[i]
      if (lat[i] > maxLat) maxLat = lat[i]
      if (lon[i] < minLon) minLon = lon[i]
      if (lon[i] > maxLon) maxLon = lon[i]
    }
    this.minLat = count > 0 ? minLat : 0
    this.minLon = count > 0 ? minLon : 0
    const spanLat = count > 0 ? maxLat - minLat : 0
    const spanLon = count > 0 ? maxLon - minLon : 0
    // About four points a cell on average, and never more cells than about three per point,
    // however thin the box.
    const target = Math.max(1, count / 4)
    let cell = Math.max(Math.sqrt((spanLat * spanLon) / target), Math.max(spanLat, spanLon) / target)
    if (!(cell > 0) || !Number.isFinite(cell)) cell = 1
    this.cell = cell
    this.rows = Math.floor(spanLat / cell) + 1
    this.columns = Math.floor(spanLon / cell) + 1

    const cellOf = new Int32Array(total)
    const start = new Int32Array(this.rows * this.columns + 1)
    for (let i = 0; i < total; i++) {
      if (!isPlaceable(lat[i], lon[i])) {
        cellOf[i] = -1
        continue
      }
      const c = this.rowOf(lat[i]) * this.columns + this.columnOf(lon[i])
      cellOf[i] = c
      start[c + 1]++
    }
    for (let c = 0; c < this.rows * this.columns; c++) start[c + 1] += start[c]
    const fill = start.slice(0, -1)
    const order = new Int32Array(count)
    for (let i = 0; i < total; i++) if (cellOf[i] >= 0) order[fill[cellOf[i]]++] = i
    this.start = start
    this.order = order
  }

  private rowOf(lat: number): number {
    return Math.min(this.rows - 1, Math.max(0, Math.floor((lat - this.minLat) / this.cell)))
  }

  private columnOf(lon: number): number {
    return Math.min(this.columns - 1, Math.max(0, Math.floor((lon - this.minLon) / this.cell)))
  }

  // The best point so far of the query under way.
  private best = -1
  private bestDistance = Infinity

  private searchCell(cell: number, lat: number, lon: number): void {
    let { best, bestDistance } = this
    for (let k = this.start[cell]; k < this.start[cell + 1]; k++) {
      const i = this.order[k]
      const dLat = this.lat[i] - lat
      const dLon = this.lon[i] - lon
      const distance = dLat * dLat + dLon * dLon
      if (distance < bestDistance || (distance === bestDistance && i < best)) {
        bestDistance = distance
        best = i
      }
    }
    this.best = best
    this.bestDistance = bestDistance
  }

  // -1 without points.
  nearest(lat: number, lon: number): number {
    if (this.order.length === 0) return -1
    const row = this.rowOf(lat)
    const column = this.columnOf(lon)
    this.best = -1
    this.bestDistance = Infinity
    const rings = Math.max(this.rows, this.columns)
    for (let ring = 0; ring <= rings; ring++) {
      // Every cell not yet searched lies at least `ring` cells from the position's cell, which
      // puts its points at least (ring − 1) cells away; half a cell more covers the rounding of
      // the cell boundaries.
      const reach = (ring - 1.5) * this.cell
      if (this.best >= 0 && reach > 0 && this.bestDistance < reach * reach) break
      const top = row - ring
      const bottom = row + ring
      const left = column - ring
      const right = column + ring
      // Past every edge of the grid: nothing is left to search.
      if (top < 0 && bottom >= this.rows && left < 0 && right >= this.columns) break
      for (let r = Math.max(0, top); r <= Math.min(this.rows - 1, bottom); r++) {
        if (r === top || r === bottom) {
          for (let c = Math.max(0, left); c <= Math.min(this.columns - 1, right); c++) {
            this.searchCell(r * this.columns + c, lat, lon)
          }
        } else {
          if (left >= 0) this.searchCell(r * this.columns + left, lat, lon)
          if (right < this.columns && ring > 0) {
            this.searchCell(r * this.columns + right, lat, lon)
          }
        }
      }
    }
    return this.best
  }
}
