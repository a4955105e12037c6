import { CHANNELS, type ChannelKey, type GradientChannelId } from '@/track-data/channels'
import { hasValue } from '@/track-data/track-columns'
import type { TrackPoints } from '@/track-data/track-points'

export type Rgb = readonly [number, number, number]

export interface PaletteStop {
  position: number
  colour: string
}

// The colouring of the track line per channel, low to high.
export const PALETTES: Record<GradientChannelId, readonly PaletteStop[]> = {
  elevation: stops('#2563eb', '#f59e0b', '#ef4444'),
  heart_rate: stops('#22c55e', '#f59e0b', '#ef4444'),
  power: stops('#3b82f6', '#eab308', '#ef4444'),
  cadence: stops('#22c55e', '#3b82f6', '#7c3aed'),
  speed: stops('#22c55e', '#f59e0b', '#ef4444'),
  temperature: stops('#3b82f6', '#f97316', '#ef4444'),
}

function stops(low: string, middle: string, high: string): PaletteStop[] {
  return [
    { position: 0, colour: low },
    { position: 0.5, colour: middle },
    { position: 1, colour: high },
  ]
}

const BLACK: Rgb = [0, 0, 0]

// Only "#rrggbb" is a colour here; anything else draws black rather than failing the whole line.
export function parseHexColour(text: string): Rgb {
  if (!/^#[0-9a-fA-F]{6}$/.test(text)) return BLACK
  const value = Number.parseInt(text.slice(1), 16)
  return [(value >> 16) & 0xff, (value >> 8) & 0xff, value & 0xff]
}

export function cssColour([r, g, b]: Rgb): string {
  return `#${((1 << 24) | (r << 16) | (g << 8) | b).toString(16).slice(1)}`
}

export function blend(from: Rgb, to: Rgb, fraction: number): Rgb {
  return [
    Math.round(from[0] + (to[0] - from[0]) * fraction),
    Math.round(from[1] + (to[1] - from[1]) * fraction),
    Math.round(from[2] + (to[2] - from[2]) * fraction),
  ]
}

// The colour at `t` (clamped to 0..1), blending linearly between the stops in order of position.
export function paletteColour(palette: readonly PaletteStop[], t: number): Rgb {
  if (palette.length === 0) return BLACK
  const sorted = [...palette].sort((a, b) => a.position - b.position)
  const at = Math.min(1, Math.max(0, t))
  if (at <= sorted[0].position) return parseHexColour(sorted[0].colour)
  for (let i = 1; i < sorted.length; i++) {
    const upper = sorted[i]
    if (at <= upper.position) {
      const lower = sorted[i - 1]
      const span = upper.position - lower.position
      const fraction = span > 0 ? (at - lower.position) / span : 1
      return blend(parseHexColour(lower.colour), parseHexColour(upper.colour), fraction)
    }
  }
  return parseHexColour(sorted[sorted.length - 1].colour)
}

// The line is drawn in this many colours, one stroke per colour, sampled at k / (STEPS - 1) so
// that the ends and the middle of the palette are exact.
export const COLOUR_STEPS = 257

export function colourTable(palette: readonly PaletteStop[], steps = COLOUR_STEPS): string[] {
  return Array.from({ length: steps }, (_, k) => cssColour(paletteColour(palette, k / (steps - 1))))
}

export interface ValueRange {
  min: number
  max: number
}

// Missing values count as 0. A flat channel gets a range of two around its value, which puts it
// in the palette's middle.
export function valueRange(values: Float64Array): ValueRange {
  let min = Infinity
  let max = -Infinity
  for (let i = 0; i < values.length; i++) {
    const value = values[i]
    if (value < min) min = value
    if (value > max) max = value
  }
  if (values.length === 0) return { min: -1, max: 1 }
  return min === max ? { min: min - 1, max: max + 1 } : { min, max }
}

// Each point's position in the colour table.
export function colourSteps(values: Float64Array, range: ValueRange, steps = COLOUR_STEPS): Uint16Array {
  const result = new Uint16Array(values.length)
  const span = range.max - range.min
  for (let i = 0; i < values.length; i++) {
    const t = Math.min(1, Math.max(0, (values[i] - range.min) / span))
    result[i] = Math.round(t * (steps - 1))
  }
  return result
}

export function channelValues(points: TrackPoints, key: ChannelKey): Float64Array {
  const { count, channels } = points.columns
  const column = channels[key]
  const values = new Float64Array(count)
  if (column !== null) for (let i = 0; i < count; i++) values[i] = hasValue(column[i]) ? column[i] : 0
  return values
}

export interface LineColouring {
  // Per point, its entry in `colours`.
  steps: Uint16Array
  colours: string[]
}

export function lineColouring(points: TrackPoints, channel: GradientChannelId): LineColouring {
  const key = CHANNELS.find((candidate) => candidate.id === channel)?.key ?? 'elevation'
  const values = channelValues(points, key)
  return { steps: colourSteps(values, valueRange(values)), colours: colourTable(PALETTES[channel]) }
}
