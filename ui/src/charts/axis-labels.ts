import type { CartesianTickItem } from 'recharts'

// Which tick labels an axis shows, chosen as the chart library's axis chooses them by default
// ("preserveStartEnd" along the bottom, "preserveEnd" up the side, with its 5 px gap), with the
// labels measured here. The library measures each label in a box it puts into the page and reads
// back, which makes the page lay itself out again for every chart drawn; a label's width is read
// from its font instead, and the height of a line once. The axis is then handed the labels it
// shows, each where it stands, to draw as they are.

export type AxisSide = 'bottom' | 'left'
export type LabelInterval = 'preserveStartEnd' | 'preserveEnd'

export interface LabelSize {
  width(text: string): number
  height(): number
}

// The library's default gap between two labels.
const MIN_TICK_GAP = 5

interface Placed extends CartesianTickItem {
  tickCoord: number
}

// The labels shown of `ticks` (in the order the axis runs) along an axis whose view is `viewBox`.
export function shownTicks(
  ticks: readonly CartesianTickItem[],
  side: AxisSide,
  viewBox: { x: number; y: number; width: number; height: number },
  interval: LabelInterval,
  label: (tick: CartesianTickItem, index: number) => string,
  size: LabelSize,
): CartesianTickItem[] {
  if (ticks.length === 0) return []
  const alongWidth = side === 'bottom'
  const sizeOf = (tick: CartesianTickItem, index: number) =>
    alongWidth ? size.width(label(tick, index)) : size.height()
  const sign = ticks.length >= 2 ? Math.sign(ticks[1]!.coordinate - ticks[0]!.coordinate) || 0 : 1
  const low = alongWidth ? viewBox.x : viewBox.y
  const high = alongWidth ? viewBox.x + viewBox.width : viewBox.y + viewBox.height
  const bounds = sign === 1 ? { start: low, end: high } : { start: high, end: low }
  const shown = interval === 'preserveStartEnd' ? fromStart(sign, bounds, sizeOf, ticks) : fromEnd(sign, bounds, sizeOf, ticks)
  return shown.filter((tick): tick is Placed => tick !== null)
}

// Whether a label of this size, centred at `at`, fits between `start` and `end`.
function fits(sign: number, at: number, size: () => number, start: number, end: number): boolean {
  if (sign * at < sign * start || sign * at > sign * end) return false
  const extent = size()
  return sign * (at - (sign * extent) / 2 - start) >= 0 && sign * (at + (sign * extent) / 2 - end) <= 0
}

function lazySize(sizeOf: (tick: CartesianTickItem, index: number) => number, tick: CartesianTickItem, index: number) {
  let size: number | undefined
  return () => (size ??= sizeOf(tick, index))
}

// The last label first, moved inwards to fit; then from the first on (moved inwards too), each
// label that keeps the gap to the one before and to the last.
function fromStart(
  sign: number,
  bounds: { start: number; end: number },
  sizeOf: (tick: CartesianTickItem, index: number) => number,
  ticks: readonly CartesianTickItem[],
): Array<Placed | null> {
  let { start, end } = bounds
  const result: Array<Placed | null> = ticks.map(() => null)
  const last = ticks.length - 1
  const tail = ticks[last]!
  const tailSize = sizeOf(tail, last)
  const tailGap = sign * (tail.coordinate + (sign * tailSize) / 2 - end)
  const tailAt = tailGap > 0 ? tail.coordinate - tailGap * sign : tail.coordinate
  if (fits(sign, tailAt, () => tailSize, start, end)) {
    end = tailAt - sign * (tailSize / 2 + MIN_TICK_GAP)
    result[last] = { ...tail, tickCoord: tailAt, isShow: true }
  }
  for (let i = 0; i < last; i++) {
    const tick = ticks[i]!
    const size = lazySize(sizeOf, tick, i)
    let at = tick.coordinate
    if (i === 0) {
      const gap = sign * (at - (sign * size()) / 2 - start)
      if (gap < 0) at -= gap * sign
    }
    if (fits(sign, at, size, start, end)) {
      start = at + sign * (size() / 2 + MIN_TICK_GAP)
      result[i] = { ...tick, tickCoord: at, isShow: true }
    }
  }
  return result
}

// From the last label back (moved inwards to fit), each label that keeps the gap to the one after.
function fromEnd(
  sign: number,
  bounds: { start: number; end: number },
  sizeOf: (tick: CartesianTickItem, index: number) => number,
  ticks: readonly CartesianTickItem[],
): Array<Placed | null> {
  const { start } = bounds
  let { end } = bounds
  const result: Array<Placed | null> = ticks.map(() => null)
  for (let i = ticks.length - 1; i >= 0; i--) {
    const tick = ticks[i]!
    const size = lazySize(sizeOf, tick, i)
    let at = tick.coordinate
    if (i === ticks.length - 1) {
      const gap = sign * (at + (sign * size()) / 2 - end)
      if (gap > 0) at -= gap * sign
    }
    if (fits(sign, at, size, start, end)) {
      end = at - sign * (size() / 2 + MIN_TICK_GAP)
      result[i] = { ...tick, tickCoord: at, isShow: true }
    }
  }
  return result
}

// Label sizes in the page's own font at `fontSize` pixels: widths from the font's metrics, which
// need no layout, and the height of a line, measured once as the library measures it.
export function pageLabelSize(fontSize: number): LabelSize {
  return {
    width: (text) => textWidth(text, fontSize),
    height: () => lineHeight(fontSize),
  }
}

const widths = new Map<string, number>()
const lineHeights = new Map<number, number>()
let context: CanvasRenderingContext2D | null | undefined
let family: string | undefined
const WIDTHS_KEPT = 4000

function textWidth(text: string, fontSize: number): number {
  const key = `${fontSize}|${text}`
  const known = widths.get(key)
  if (known !== undefined) return known
  context ??= document.createElement('canvas').getContext('2d')
  if (!context) return 0
  family ??= getComputedStyle(document.body).fontFamily
  context.font = `${fontSize}px ${family}`
  const width = context.measureText(text).width
  if (widths.size >= WIDTHS_KEPT) widths.clear()
  widths.set(key, width)
  return width
}

function lineHeight(fontSize: number): number {
  const known = lineHeights.get(fontSize)
  if (known !== undefined) return known
  const probe = document.createElement('span')
  probe.setAttribute('aria-hidden', 'true')
  probe.style.cssText = `position:absolute;top:-20000px;left:0;padding:0;margin:0;border:none;white-space:pre;font-size:${fontSize}px`
  probe.textContent = '0'
  document.body.appendChild(probe)
  const height = probe.getBoundingClientRect().height
  probe.remove()
  // Nothing laid out (a page without layout): not kept, so that a later page asks again.
  if (height > 0) lineHeights.set(fontSize, height)
  return height
}
