import { describe, expect, it } from 'vitest'
import { plotBox, plotGeometry } from '@/charts/chart-frame'
import { indexTicks, indexUnderPointer, pixelX, pixelY, valueUnderPointer } from '@/charts/plot-geometry'

describe('the plot area of a chart', () => {
  // A 655 px wide elevation chart: the plot runs from x 45 to 645 and, under the unit caption, from
  // y 21 to 170.
  const box = plotBox(655, 200)
  const geometry = plotGeometry(box, [0, 600], [0, 1000])

  it('lies right of the vertical axis and above the horizontal one, inside the margins', () => {
    expect(box).toEqual({ left: 45, top: 21, width: 600, height: 149 })
    expect(plotBox(655, 140, 24)).toEqual({ left: 45, top: 29, width: 600, height: 81 })
  })

  it('maps the ends of both domains to the edges of the plot', () => {
    expect([pixelX(geometry, 0), pixelX(geometry, 600), pixelX(geometry, 300)]).toEqual([45, 645, 345])
    expect([pixelY(geometry, 0), pixelY(geometry, 1000), pixelY(geometry, 250)]).toEqual([170, 21, 132.75])
    const shifted = plotGeometry(box, [100, 700], [-500, 500])
    expect([pixelX(shifted, 100), pixelY(shifted, 0), pixelY(shifted, -500)]).toEqual([45, 95.5, 170])
  })

  it('leaves the vertical scale undefined for a chart without values', () => {
    const empty = plotGeometry(box, [0, 600], null)
    expect(Number.isNaN(pixelY(empty, 10))).toBe(true)
    expect(pixelX(empty, 600)).toBe(645)
  })

  it.each<[string, number, number, number | null]>([
    ['the left edge', 45, 100, 0],
    ['the right edge', 645, 100, 600],
    ['a pixel right of the left edge, nearest point', 46.4, 100, 1],
    ['the middle', 345.6, 100, 301],
    ['the vertical axis', 40, 100, null],
    ['the tick labels below the plot', 300, 185, null],
    ['the margin above the plot', 300, 2, null],
  ])('names the point under the pointer at %s', (_, x, y, index) => {
    expect(indexUnderPointer(geometry, 601, x, y)).toBe(index)
  })

  it('reads distances under the pointer on a distance axis', () => {
    const distance = plotGeometry(box, [0, 6000], [0, 1])
    expect(valueUnderPointer(distance, 145, 50)).toBe(1000)
  })

  it('ticks evenly spaced points with the first and the last among them', () => {
    expect(indexTicks(1001, 500)).toEqual([0, 100, 200, 300, 400, 500, 600, 700, 800, 900, 1000])
    expect(indexTicks(1000, 500)).toEqual([0, 100, 200, 300, 400, 500, 600, 700, 800, 900, 999])
    expect(indexTicks(4, 600)).toEqual([0, 1, 2, 3])
    expect(indexTicks(1, 600)).toEqual([0])
  })
})
