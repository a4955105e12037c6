import { describe, expect, it } from 'vitest'
import { isPointColumns, pointColumnsOf } from '@/commands/point-columns'
import { trackPoint } from '@/testing/track-fixtures'

describe('point columns of a point list that came as JSON', () => {
  it('have a column only for the channels that some point has, none standing for null', () => {
    const columns = pointColumnsOf([
      trackPoint(46, 7, { elevation: 500, heart_rate: 140 }),
      trackPoint(46.1, 7.1, { heart_rate: 0 }),
      trackPoint(46.2, 7.2),
    ])
    expect(columns.count).toBe(3)
    expect(Array.from(columns.lat)).toEqual([46, 46.1, 46.2])
    expect(Array.from(columns.elevation!)).toEqual([500, Number.NaN, Number.NaN])
    expect(Array.from(columns.heartRate!.values)).toEqual([140, 0, 0])
    expect(Array.from(columns.heartRate!.present)).toEqual([1, 1, 0])
    expect([columns.speed, columns.temperature, columns.cadence, columns.power]).toEqual([null, null, null, null])
  })

  it('are told from a point list that came as JSON', () => {
    expect(isPointColumns(pointColumnsOf([]))).toBe(true)
    for (const value of [[], [trackPoint(46, 7)], null, { lat: [46] }]) expect(isPointColumns(value)).toBe(false)
  })
})
