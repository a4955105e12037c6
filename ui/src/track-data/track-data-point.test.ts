import { describe, expect, it } from 'vitest'
import { trackPoint } from '@/testing/track-fixtures'
import { toTrackDataPoints } from '@/track-data/track-data-point'

const METRES_PER_DEGREE = (6371e3 * Math.PI) / 180

describe('toTrackDataPoints', () => {
  it('counts the step from one segment into the next like any other', () => {
    // Along one meridian at 0, 1 km and 3 km; the third point opens a second segment, 2 km on.
    const points = toTrackDataPoints([
      trackPoint(46, 7),
      trackPoint(46 + 1000 / METRES_PER_DEGREE, 7),
      trackPoint(46 + 3000 / METRES_PER_DEGREE, 7),
    ])
    expect(points.map((p) => p.index)).toEqual([0, 1, 2])
    expect(points[0].distance).toBe(0)
    expect(points[1].distance).toBeCloseTo(1000, 6)
    expect(points[2].distance).toBeCloseTo(3000, 6)
  })

  it('adds up the steps rather than measuring from the first point', () => {
    const points = toTrackDataPoints([trackPoint(0, 0), trackPoint(0, 1), trackPoint(0, 0)])
    expect(points[2].distance).toBeCloseTo(2 * METRES_PER_DEGREE, 3)
  })

  it('copies the channels under their own names and leaves out the time', () => {
    const [converted] = toTrackDataPoints([
      trackPoint(46.5, 7.25, {
        elevation: 512.5,
        heart_rate: 141,
        cadence: 88,
        power: 230,
        speed: 8.4,
        temperature: -2.5,
        timestamp: '2024-05-01T08:00:00Z',
      }),
    ])
    expect(converted).toStrictEqual({
      index: 0,
      lat: 46.5,
      lon: 7.25,
      distance: 0,
      elevation: 512.5,
      heartRate: 141,
      power: 230,
      cadence: 88,
      speed: 8.4,
      temperature: -2.5,
    })
  })

  it('gives no points for an empty track', () => {
    expect(toTrackDataPoints([])).toEqual([])
  })
})
