import { describe, expect, it } from 'vitest'
import { CHART_CHANNELS, shownValue } from '@/charts/chart-channels'
import { channelStatistics, formatChartValue, formatKilometres } from '@/charts/statistics'
import type { TrackDataPoint } from '@/track-data/track-data-point'
import { TrackPoints } from '@/track-data/track-points'

const chart = (key: string) => CHART_CHANNELS.find((entry) => entry.key === key)!

function rows(field: keyof TrackDataPoint, values: Array<number | null>): TrackPoints {
  return TrackPoints.of(values.map((value, index) => ({
    index,
    lat: 46,
    lon: 7,
    distance: index * 10,
    elevation: null,
    heartRate: null,
    power: null,
    cadence: null,
    speed: null,
    temperature: null,
    [field]: value,
  })))
}

describe('chart statistics', () => {
  it('averages and maximises the values, skipping rows without one', () => {
    const statistics = channelStatistics(rows('heartRate', [100, null, 151]), chart('heartRate'))
    expect(statistics).toEqual({ average: 125.5, maximum: 151 })
    expect(formatChartValue(statistics.average, 0)).toBe('126')
  })

  it('shows speed in km/h with one decimal everywhere', () => {
    const speed = rows('speed', [10, 10])
    const statistics = channelStatistics(speed, chart('speed'))
    expect([statistics.average, statistics.maximum, shownValue(speed.point(0), chart('speed'))].map((value) => formatChartValue(value, 1))).toEqual([
      '36.0',
      '36.0',
      '36.0',
    ])
  })

  it('has no statistics for a channel without values', () => {
    expect(channelStatistics(rows('power', [null, null]), chart('power'))).toEqual({ average: null, maximum: null })
    expect(channelStatistics(TrackPoints.of([]), chart('power'))).toEqual({ average: null, maximum: null })
  })

  it('takes the maximum of more values than a call can take as arguments', () => {
    const many = rows('elevation', Array.from({ length: 300_000 }, (_, index) => index % 1000))
    expect(channelStatistics(many, chart('elevation')).maximum).toBe(999)
  })

  it.each<[number | null, number, string]>([
    [125.5, 0, '126'],
    [-2.5, 0, '-2'],
    [36.05, 1, '36.1'],
    [0.04, 1, '0.0'],
    [null, 0, '--'],
    [Number.NaN, 1, '--'],
  ])('writes %s with %i decimals as %s, halves upwards', (value, decimals, text) => {
    expect(formatChartValue(value, decimals)).toBe(text)
  })

  it('writes distances in km with one decimal', () => {
    expect([0, 1234, 99_950, null].map((metres) => formatKilometres(metres))).toEqual(['0.0', '1.2', '100.0', '--'])
  })
})
