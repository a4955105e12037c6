import { describe, expect, it } from 'vitest'
import {
  channelValues,
  colourSteps,
  colourTable,
  lineColouring,
  paletteColour,
  parseHexColour,
  PALETTES,
  valueRange,
} from '@/map/palette'
import { trackPoints, shownTrackPoints } from '@/testing/track-fixtures'

const elevation = PALETTES.elevation

describe('paletteColour', () => {
  it.each([
    [0, [0x25, 0x63, 0xeb]],
    [0.5, [0xf5, 0x9e, 0x0b]],
    [1, [0xef, 0x44, 0x44]],
    // Halfway between the first two stops, each channel rounded.
    [0.25, [0x8d, 0x81, 0x7b]],
    // Outside 0..1 the ends hold.
    [-3, [0x25, 0x63, 0xeb]],
    [7, [0xef, 0x44, 0x44]],
  ])('at %s', (t, rgb) => {
    expect(paletteColour(elevation, t)).toEqual(rgb)
  })

  it('applies the stops in order of their position, whatever order they are listed in', () => {
    const shuffled = [elevation[2], elevation[0], elevation[1]]
    expect(paletteColour(shuffled, 0.25)).toEqual(paletteColour(elevation, 0.25))
  })

  it.each(['#fff', 'red', '#12345g', '#1234567', ''])('takes %j for black', (text) => {
    expect(parseHexColour(text)).toEqual([0, 0, 0])
    expect(paletteColour([{ position: 0, colour: text }, { position: 1, colour: text }], 0.5)).toEqual([0, 0, 0])
  })
})

describe('the colouring of the line', () => {
  it('has the palette ends and middle exactly in its table', () => {
    const table = colourTable(elevation)
    expect([table[0], table[(table.length - 1) / 2], table.at(-1)]).toEqual(['#2563eb', '#f59e0b', '#ef4444'])
  })

  it('spreads the values over the table between their lowest and highest', () => {
    const values = Float64Array.from([100, 150, 200, 125])
    expect(Array.from(colourSteps(values, valueRange(values)))).toEqual([0, 128, 256, 64])
  })

  it('puts a flat channel in the middle of the palette', () => {
    const values = Float64Array.from([300, 300, 300])
    expect(valueRange(values)).toEqual({ min: 299, max: 301 })
    expect(Array.from(colourSteps(values, valueRange(values)))).toEqual([128, 128, 128])
  })

  it('counts a missing value as 0, which stretches the range down to 0', () => {
    const points = shownTrackPoints(trackPoints(3).map((point, n) => ({ ...point, elevation: [100, null, 200][n] })))
    expect(Array.from(channelValues(points, 'elevation'))).toEqual([100, 0, 200])
    const { steps, colours } = lineColouring(points, 'elevation')
    expect(Array.from(steps)).toEqual([128, 0, 256])
    expect(colours[steps[0]]).toBe('#f59e0b')
  })

  it('draws a channel the track does not have in that palette’s middle colour', () => {
    const points = shownTrackPoints(trackPoints(4))
    const { steps, colours } = lineColouring(points, 'heart_rate')
    expect(new Set(Array.from(steps, (step) => colours[step]))).toEqual(new Set(['#f59e0b']))
  })
})
