import { describe, expect, it } from 'vitest'
import { comparisonChannels, comparisonSide, nearestRow } from '@/charts/comparison-series'
import { comparisonRows } from '@/charts/merge-comparison-charts'
import type { MergePreviewResult, TrackPointData } from '@/commands/types'
import { trackPoints } from '@/testing/track-fixtures'
import { haversineDistance } from '@/track-data/haversine-distance'

function preview(primary: TrackPointData[], secondary: TrackPointData[]): MergePreviewResult {
  return {
    primary_points: primary,
    secondary_points: secondary,
    merged_points: [],
    merge_type: 'Overlay',
    overlap_ratio: 1,
    primary_channels: [],
    secondary_channels: [],
    merged_channels: [],
  }
}

const step = haversineDistance(46, 7, 46.001, 7)

describe('the rows of a merge comparison', () => {
  it('measure each side from its own first point, so that both start at 0', () => {
    // The secondary follows the primary: it starts 5 km further along the same meridian.
    const primary = comparisonSide(trackPoints(3))
    const secondary = comparisonSide(trackPoints(3).map((point) => ({ ...point, lat: point.lat + 0.045 })))
    for (const side of [primary, secondary]) {
      expect(side.distance[0]).toBe(0)
      expect(side.distance[1]).toBeCloseTo(step, 6)
      expect(side.distance[2]).toBeCloseTo(2 * step, 6)
    }
  })

  it('pass over a point without a place on the earth, as the shown track does', () => {
    for (const moved of [{ lon: 1e20 }, { lon: -1.79e308 }, { lat: 1e5 }, { lat: null as unknown as number }]) {
      const points = trackPoints(4).map((point, n) => (n === 1 ? { ...point, ...moved } : point))
      const { distance } = comparisonSide(points)
      expect(Array.from(distance), JSON.stringify(moved)).toEqual([0, 0, expect.closeTo(2 * step, 6), expect.closeTo(3 * step, 6)])
    }
  })

  it('copies the channels, speed in km/h, and marks points without a value', () => {
    const side = comparisonSide([
      { ...trackPoints(1)[0], heart_rate: 140, speed: 10, temperature: null },
      { ...trackPoints(1)[0], heart_rate: null, speed: null, cadence: 90 },
    ])
    expect([...side.values.heart_rate]).toEqual([140, Number.NaN])
    expect([...side.values.speed]).toEqual([36, Number.NaN])
    expect([...side.values.cadence]).toEqual([Number.NaN, 90])
    expect(Number.isNaN(side.values.temperature[0])).toBe(true)
  })

  it.each<[string, Partial<TrackPointData>, Partial<TrackPointData>, string[]]>([
    ['a channel on one side only is charted', { heart_rate: 150 }, {}, ['elevation', 'heart_rate']],
    ['the order on screen', { temperature: 20, power: 200 }, { speed: 5, cadence: 80 }, ['elevation', 'power', 'cadence', 'speed', 'temperature']],
    ['no channel at all', { elevation: null }, { elevation: null }, []],
  ])('choose the channels by the raw points: %s', (_, primary, secondary, fields) => {
    const side = (extra: Partial<TrackPointData>) => trackPoints(2).map((point) => ({ ...point, ...extra }))
    expect(comparisonChannels(preview(side(primary), side(secondary))).map((channel) => channel.field)).toEqual(fields)
  })

  it('draws a side from its envelope over the distance columns, at the rows’ own distances', () => {
    const side = comparisonSide(trackPoints(100).map((point, index) => ({ ...point, elevation: index === 37 ? 900 : 500 })))
    const elevation = comparisonChannels(preview(trackPoints(2), []))[0]
    const rows = comparisonRows(side, elevation, side.distance[99], 10)
    expect(rows.length).toBeLessThan(100)
    expect(rows).toContainEqual({ x: side.distance[37], y: 900 })
    expect(rows[0]).toEqual({ x: 0, y: 500 })
    expect(rows[rows.length - 1]).toEqual({ x: side.distance[99], y: 500 })
  })

  it('finds the row nearest to a distance, none beyond the side’s ends', () => {
    const side = comparisonSide(trackPoints(4))
    expect([0, step * 0.4, step * 0.6, step * 3, -1, step * 3 + 1].map((distance) => nearestRow(side, distance))).toEqual([
      0,
      0,
      1,
      3,
      null,
      null,
    ])
    expect(nearestRow(comparisonSide([]), 0)).toBeNull()
  })
})
