import L from 'leaflet'
import type { LineColouring } from '@/map/palette'
import { CHUNK, type ThinnedLine, type TrackGeometry } from '@/map/track-geometry'

const LINE_WIDTH = 4
// The band that takes the pointer: the line's width plus a tolerance of 3 px.
export const POINTER_BAND_HALF_WIDTH = (LINE_WIDTH + 3) / 2
// Segments shorter than this, or whose ends lie within one colour step, are drawn in one colour
// with their neighbours of that colour; longer colour changes get a gradient of their own.
const BLEND_LENGTH = 3
const HIT_CELL = 32
// Beyond this many segments on the canvas the line is not shaped first (see _updatePath).
const SHAPED_SEGMENTS = 20_000

// What the line uses of the map library's canvas renderer.
interface CanvasInternals {
  _ctx: CanvasRenderingContext2D
  _drawing: boolean
  _bounds: L.Bounds
}

// The map library's canvas renderer, except that a redraw made at once, as after a move of the
// view, also drops the redraw already asked for the next frame: the library would draw every line
// again in that frame, on a long track a frame's worth of work for nothing.
const TrackLineCanvas = L.Canvas.extend({
  _redraw(this: { _redrawRequest?: number | null }) {
    if (this._redrawRequest) L.Util.cancelAnimFrame(this._redrawRequest)
    ;(L.Canvas.prototype as unknown as { _redraw(): void })._redraw.call(this)
  },
}) as unknown as new (options?: L.RendererOptions) => L.Canvas

export function trackLineRenderer(options: L.RendererOptions): L.Canvas {
  return new TrackLineCanvas(options)
}

class Growable {
  data: Float64Array
  length = 0
  constructor(capacity = 1024) {
    this.data = new Float64Array(capacity)
  }
  push4(a: number, b: number, c: number, d: number) {
    if (this.length + 4 > this.data.length) {
      const next = new Float64Array(this.data.length * 2)
      next.set(this.data)
      this.data = next
    }
    const data = this.data
    data[this.length] = a
    data[this.length + 1] = b
    data[this.length + 2] = c
    data[this.length + 3] = d
    this.length += 4
  }
}

// The track as one path on a canvas renderer of its own: the positions are projected once per
// track, thinned to about a pixel once per zoom level, clipped to the canvas on every move and
// stroked once per colour. The pointer band is tested against the segments drawn, through a
// coarse grid over the canvas, so that hovering costs the same on any length of track.
export class GradientLine extends L.Path {
  private readonly geometry: TrackGeometry
  private colouring: LineColouring | null = null
  private thinned: ThinnedLine = { kept: new Int32Array(0), boxes: new Float64Array(0) }
  // Drawn segments as x0, y0, x1, y1 in layer pixels, and the colour steps of their two ends.
  private readonly segments = new Growable()
  private readonly ends = new Growable()
  private segmentCount = 0
  private drawnFor: { thinned: ThinnedLine; colouring: LineColouring | null; view: number[] } | null = null
  // The pointer band's grid is made on the first question after a draw, not while drawing.
  private hitBounds: L.Bounds | null = null
  private hitGrid: { minX: number; minY: number; columns: number; rows: number; start: Int32Array; items: Int32Array } | null =
    null
  declare _pxBounds: L.Bounds | undefined
  declare _renderer: (L.Renderer & CanvasInternals) | undefined

  constructor(geometry: TrackGeometry, options: L.PathOptions) {
    super()
    L.Util.setOptions(this, { ...options, weight: LINE_WIDTH, interactive: false })
    this.geometry = geometry
  }

  setColouring(colouring: LineColouring): void {
    this.colouring = colouring
    if (this._map) this.redraw()
  }

  // Whether a position in layer pixels lies on the band along the drawn line.
  isOnBand(x: number, y: number): boolean {
    if (!this.hitGrid && this.hitBounds) this.buildHitGrid(this.hitBounds)
    const grid = this.hitGrid
    if (!grid) return false
    const column = Math.floor((x - grid.minX) / HIT_CELL)
    const row = Math.floor((y - grid.minY) / HIT_CELL)
    if (column < 0 || row < 0 || column >= grid.columns || row >= grid.rows) return false
    const cell = row * grid.columns + column
    const data = this.segments.data
    const limit = POINTER_BAND_HALF_WIDTH * POINTER_BAND_HALF_WIDTH
    for (let k = grid.start[cell]; k < grid.start[cell + 1]; k++) {
      const s = grid.items[k] * 4
      if (distanceToSegmentSquared(x, y, data[s], data[s + 1], data[s + 2], data[s + 3]) <= limit) return true
    }
    return false
  }

  _project(): void {
    const map = this._map
    const zoom = map.getZoom()
    this.thinned = this.geometry.thinnedAt(zoom)
    const scale = 2 ** zoom
    const origin = map.getPixelOrigin()
    // The whole track's box: thinning drops points within a pixel but moves none.
    const { minX, minY, maxX, maxY } = this.geometry.worldBounds
    const w = LINE_WIDTH
    this._pxBounds = L.bounds(
      [minX * scale - origin.x - w, minY * scale - origin.y - w],
      [maxX * scale - origin.x + w, maxY * scale - origin.y + w],
    )
  }

  _update(): void {
    const map = this._map
    const renderer = this._renderer
    if (!map || !renderer?._bounds) return
    const scale = 2 ** map.getZoom()
    const origin = map.getPixelOrigin()
    // The library asks twice after a jump of the view; the second time nothing has changed.
    const view = [scale, origin.x, origin.y, renderer._bounds.min!.x, renderer._bounds.min!.y, renderer._bounds.max!.x, renderer._bounds.max!.y]
    const drawn = this.drawnFor
    if (
      drawn?.thinned === this.thinned &&
      drawn.colouring === this.colouring &&
      view.every((value, i) => value === drawn.view[i])
    )
      return
    this.drawnFor = { thinned: this.thinned, colouring: this.colouring, view }
    const margin = LINE_WIDTH + POINTER_BAND_HALF_WIDTH
    const left = renderer._bounds.min!.x - margin
    const top = renderer._bounds.min!.y - margin
    const right = renderer._bounds.max!.x + margin
    const bottom = renderer._bounds.max!.y + margin
    const { x, y } = this.geometry
    const steps = this.colouring?.steps
    const { kept, boxes } = this.thinned
    this.segments.length = 0
    this.ends.length = 0
    this.segmentCount = 0
    this.hitGrid = null
    this.hitBounds = renderer._bounds
    let count = 0
    for (let c = 0; c * 4 < boxes.length; c++) {
      if (
        boxes[c * 4 + 2] * scale - origin.x < left ||
        boxes[c * 4] * scale - origin.x > right ||
        boxes[c * 4 + 3] * scale - origin.y < top ||
        boxes[c * 4 + 1] * scale - origin.y > bottom
      )
        continue
      let previous = kept[c * CHUNK]
      let px = x[previous] * scale - origin.x
      let py = y[previous] * scale - origin.y
      const last = Math.min(kept.length - 1, (c + 1) * CHUNK)
      for (let k = c * CHUNK + 1; k <= last; k++) {
        const i = kept[k]
        const nx = x[i] * scale - origin.x
        const ny = y[i] * scale - origin.y
        if (
          !(
            (px < left && nx < left) ||
            (px > right && nx > right) ||
            (py < top && ny < top) ||
            (py > bottom && ny > bottom)
          )
        ) {
          this.segments.push4(px, py, nx, ny)
          this.ends.push4(steps ? steps[previous] : 0, steps ? steps[i] : 0, 0, 0)
          count++
        }
        previous = i
        px = nx
        py = ny
      }
    }
    this.segmentCount = count
  }

  private buildHitGrid(bounds: L.Bounds): void {
    const minX = bounds.min!.x
    const minY = bounds.min!.y
    const columns = Math.max(1, Math.ceil((bounds.max!.x - minX) / HIT_CELL))
    const rows = Math.max(1, Math.ceil((bounds.max!.y - minY) / HIT_CELL))
    const start = new Int32Array(columns * rows + 1)
    const data = this.segments.data
    const band = POINTER_BAND_HALF_WIDTH
    const visit = (s: number, each: (cell: number) => void) => {
      const x0 = data[s * 4]
      const y0 = data[s * 4 + 1]
      const x1 = data[s * 4 + 2]
      const y1 = data[s * 4 + 3]
      const c0 = Math.max(0, Math.floor((Math.min(x0, x1) - band - minX) / HIT_CELL))
      const c1 = Math.min(columns - 1, Math.floor((Math.max(x0, x1) + band - minX) / HIT_CELL))
      const r0 = Math.max(0, Math.floor((Math.min(y0, y1) - band - minY) / HIT_CELL))
      const r1 = Math.min(rows - 1, Math.floor((Math.max(y0, y1) + band - minY) / HIT_CELL))
      const long = (c1 - c0 + 1) * (r1 - r0 + 1) > 4
      for (let r = r0; r <= r1; r++) {
        for (let c = c0; c <= c1; c++) {
          // A long diagonal crosses only some of the cells of its box.
          if (long && !segmentNearCell(x0, y0, x1, y1, minX + c * HIT_CELL, minY + r * HIT_CELL, band)) continue
          each(r * columns + c)
        }
      }
    }
    for (let s = 0; s < this.segmentCount; s++) visit(s, (cell) => start[cell + 1]++)
    for (let c = 0; c < columns * rows; c++) start[c + 1] += start[c]
    const items = new Int32Array(start[columns * rows])
    const fill = start.slice(0, -1)
    for (let s = 0; s < this.segmentCount; s++) visit(s, (cell) => (items[fill[cell]++] = s))
    this.hitGrid = { minX, minY, columns, rows, start, items }
  }

  _updatePath(): void {
    const renderer = this._renderer
    const colouring = this.colouring
    if (!renderer?._drawing || !colouring) return
    const ctx = renderer._ctx
    const { colours } = colouring
    const data = this.segments.data
    const ends = this.ends.data
    const count = this.segmentCount
    ctx.save()
    ctx.setLineDash([])
    ctx.globalAlpha = 1
    ctx.lineCap = 'round'
    ctx.lineJoin = 'round'

    // The line's shape as one path first, so that its edges are smoothed once; the colours are
    // then painted onto that shape only, slightly wider than it, so that the ends of the pieces
    // of each colour leave no seams where they overlap. Where the line crosses itself so often
    // that it covers its own seams, the shape costs more than it shows and is left out.
    ctx.lineWidth = LINE_WIDTH
    if (count <= SHAPED_SEGMENTS) {
      ctx.strokeStyle = '#000'
      ctx.beginPath()
      let lastX = NaN
      let lastY = NaN
      for (let s = 0; s < count * 4; s += 4) {
        if (data[s] !== lastX || data[s + 1] !== lastY) ctx.moveTo(data[s], data[s + 1])
        ctx.lineTo(data[s + 2], data[s + 3])
        lastX = data[s + 2]
        lastY = data[s + 3]
      }
      ctx.stroke()
      ctx.globalCompositeOperation = 'source-atop'
      ctx.lineWidth = LINE_WIDTH + 2
    } else {
      // Round ends and corners on so many pieces cost most of the drawing, and show nowhere.
      ctx.lineCap = 'butt'
      ctx.lineJoin = 'bevel'
    }

    // One stroke per colour for the segments of one colour; a counting sort keeps each colour's
    // segments in track order, so that joined segments stay one path.
    const stepCount = colours.length
    const bucketOf = new Int32Array(count)
    const starts = new Int32Array(stepCount + 1)
    const blended: number[] = []
    for (let s = 0; s < count; s++) {
      const a = ends[s * 4]
      const b = ends[s * 4 + 1]
      const dx = data[s * 4 + 2] - data[s * 4]
      const dy = data[s * 4 + 3] - data[s * 4 + 1]
      if (Math.abs(a - b) > 1 && dx * dx + dy * dy > BLEND_LENGTH * BLEND_LENGTH) {
        bucketOf[s] = -1
        blended.push(s)
      } else {
        const bucket = Math.round((a + b) / 2)
        bucketOf[s] = bucket
        starts[bucket + 1]++
      }
    }
    for (let b = 0; b < stepCount; b++) starts[b + 1] += starts[b]
    const order = new Int32Array(starts[stepCount])
    const fill = starts.slice(0, -1)
    for (let s = 0; s < count; s++) if (bucketOf[s] >= 0) order[fill[bucketOf[s]]++] = s
    for (let b = 0; b < stepCount; b++) {
      if (starts[b] === starts[b + 1]) continue
      ctx.beginPath()
      let endX = NaN
      let endY = NaN
      for (let k = starts[b]; k < starts[b + 1]; k++) {
        const s = order[k] * 4
        if (data[s] !== endX || data[s + 1] !== endY) ctx.moveTo(data[s], data[s + 1])
        ctx.lineTo(data[s + 2], data[s + 3])
        endX = data[s + 2]
        endY = data[s + 3]
      }
      ctx.strokeStyle = colours[b]
      ctx.stroke()
    }
    for (const segment of blended) {
      const s = segment * 4
      const gradient = ctx.createLinearGradient(data[s], data[s + 1], data[s + 2], data[s + 3])
      gradient.addColorStop(0, colours[ends[s]])
      gradient.addColorStop(1, colours[ends[s + 1]])
      ctx.strokeStyle = gradient
      ctx.beginPath()
      ctx.moveTo(data[s], data[s + 1])
      ctx.lineTo(data[s + 2], data[s + 3])
      ctx.stroke()
    }
    ctx.restore()
  }

  _containsPoint(): boolean {
    return false
  }
}

export function distanceToSegmentSquared(x: number, y: number, x0: number, y0: number, x1: number, y1: number): number {
  const dx = x1 - x0
  const dy = y1 - y0
  const length = dx * dx + dy * dy
  let t = length > 0 ? ((x - x0) * dx + (y - y0) * dy) / length : 0
  t = Math.max(0, Math.min(1, t))
  const ex = x0 + t * dx - x
  const ey = y0 + t * dy - y
  return ex * ex + ey * ey
}

// Whether the segment comes within `band` of the square cell whose top-left corner is given.
function segmentNearCell(x0: number, y0: number, x1: number, y1: number, left: number, top: number, band: number): boolean {
  const cx = left + HIT_CELL / 2
  const cy = top + HIT_CELL / 2
  // The distance from the cell's centre to the segment, against the cell's half diagonal.
  const reach = (HIT_CELL / 2) * Math.SQRT2 + band
  return distanceToSegmentSquared(cx, cy, x0, y0, x1, y1) <= reach * reach
}
