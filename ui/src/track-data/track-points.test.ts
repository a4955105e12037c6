import { describe, expect, it } from 'vitest'
import type { PointColumns } from '@/commands/point-columns'
import { pointColumnsOf } from '@/commands/point-columns'
import { trackPoint } from '@/testing/track-fixtures'
import { haversineDistance } from '@/track-data/haversine-distance'
import { trackColumnsOf } from '@/track-data/track-columns'
import { toTrackDataPoints } from '@/track-data/track-data-point'
import { TrackPoints } from '@/track-data/track-points'

// Columns as the bridge hands them over: no channel column where no point has the channel, and
// numbers that JSON writes as null (not finite) where a point has no value.
function wireColumns(count: number, overrides: Partial<PointColumns> = {}): PointColumns {
  return {
    count,
    lat: Float64Array.from({ length: count }, (_, i) => 46 + i * 0.001),
    lon: Float64Array.from({ length: count }, () => 7),
    elevation: null,
    speed: null,
    temperature: null,
    heartRate: null,
    cadence: null,
    power: null,
    ...overrides,
  }
}

describe('the points of the shown track', () => {
  it('give each point the record that its JSON text gives', () => {
    const list = [
      trackPoint(46.5, 7.25, { elevation: 512.5, heart_rate: 141, speed: 8.4, timestamp: '2024-05-01T08:00:00Z' }),
      trackPoint(46.6, 7.3, { heart_rate: 0, cadence: 88, power: 65535, temperature: -2.5 }),
      trackPoint(46.7, 7.35),
    ]
    const points = new TrackPoints(trackColumnsOf(pointColumnsOf(list)))
    expect(points.length).toBe(3)
    expect(points.toArray()).toStrictEqual(toTrackDataPoints(list))
    expect(points.point(1)).toStrictEqual(toTrackDataPoints(list)[1])
    expect(points.columns.present).toEqual({
      elevation: true,
      heartRate: true,
      power: true,
      cadence: true,
      speed: true,
      temperature: true,
    })
  })

  it('read the bridge columns alike: counts where present, floats where finite, null elsewhere', () => {
    const points = new TrackPoints(
      trackColumnsOf(
        wireColumns(4, {
          elevation: Float64Array.of(500, Number.NaN, Number.POSITIVE_INFINITY, -0),
          heartRate: { values: Uint16Array.of(120, 999, 0, 7), present: Uint8Array.of(1, 0, 1, 0) },
        }),
      ),
    )
    expect(points.toArray().map((p) => [p.elevation, p.heartRate, p.power])).toEqual([
      [500, 120, null],
      [null, null, null],
      [null, 0, null],
      [-0, null, null],
    ])
    expect(points.columns.present).toMatchObject({ elevation: true, heartRate: true, power: false })
    // A channel whose every number stands for null is not present.
    expect(trackColumnsOf(wireColumns(2, { speed: Float64Array.of(Number.NaN, Number.NaN) })).present.speed).toBe(false)
  })

  it('measure the distances exactly as the great-circle distance of each step adds up', () => {
    const count = 5000
    const lat = Float64Array.from({ length: count }, (_, i) => 46 + Math.sin(i / 37) * 0.3 + i * 1e-5)
    const lon = Float64Array.from({ length: count }, (_, i) => 7 + Math.cos(i / 91) * 0.4)
    const { distance } = trackColumnsOf(wireColumns(count, { lat, lon }))
    let total = 0
    for (let i = 1; i < count; i++) {
      total += haversineDistance(lat[i - 1], lon[i - 1], lat[i], lon[i])
      expect(distance[i]).toBe(total)
    }
    expect(distance[0]).toBe(0)
  })

  // Four points a degree apart along the equator, some moved off the earth as a file may hold
  // them, or without a position (JSON's null); the distances in degrees of the equator.
  it.each([
    ['a position JSON carried as null at the start', [[Number.NaN, 0], [0, 1], [0, 2], [0, 3]], [0, 0, 1, 2]],
    ['a longitude of 1e20 in the middle', [[0, 0], [0, 1e20], [0, 2], [0, 3]], [0, 0, 2, 3]],
    ['a longitude of -1.79e308 and a latitude of 1e5 in a row', [[0, 0], [0, -1.79e308], [1e5, 2], [0, 3]], [0, 0, 0, 3]],
    ['the last point past the date line', [[0, 0], [0, 1], [0, 2], [0, 180.5]], [0, 1, 2, 2]],
    ['a latitude of 91 and a longitude of 180.0000001, then the pole', [[0, 0], [91, 1], [0, 180.0000001], [90, 0]], [0, 0, 0, 90]],
  ])('pass over a point without a place on the earth: %s', (_, positions, degrees) => {
    const lat = Float64Array.from(positions, ([value]) => value)
    const lon = Float64Array.from(positions, ([, value]) => value)
    const points = new TrackPoints(trackColumnsOf(wireColumns(4, { lat, lon })))
    const oneDegree = haversineDistance(0, 0, 0, 1)
    expect(Array.from(points.columns.distance, (metres) => metres / oneDegree)).toEqual(degrees.map((d) => expect.closeTo(d, 9)))
    // The point itself stays, as the file has it.
    expect(points.length).toBe(4)
    expect([points.point(1)!.lat, points.point(1)!.lon]).toEqual(positions[1])
  })

  it('measure a step to the other side of the earth as half its circumference', () => {
    // Rounding takes the haversine of these two just past 1.
    const { distance } = trackColumnsOf(
      wireColumns(3, { lat: Float64Array.of(34.852, -34.852, -34.852), lon: Float64Array.of(5.092, -174.908, -174) }),
    )
    expect(distance[1]).toBeCloseTo(Math.PI * 6371e3, 0)
    expect(Number.isFinite(distance[2])).toBe(true)
  })

  it('have no record beyond the list, nor at an index that is no whole number', () => {
    const points = TrackPoints.of(toTrackDataPoints([trackPoint(46, 7), trackPoint(46.001, 7)]))
    for (const index of [-1, 2, 0.5, Number.NaN]) expect(points.point(index)).toBeUndefined()
    expect(TrackPoints.of([]).toArray()).toEqual([])
  })
})
