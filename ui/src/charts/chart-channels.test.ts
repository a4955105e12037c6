import { describe, expect, it } from 'vitest'
import { CHART_CHANNELS, chartKeyOfGradientChannel, chooseCharts } from '@/charts/chart-channels'
import type { TrackSummary } from '@/commands/types'
import { trackPoints, trackSummary, shownTrackPoints } from '@/testing/track-fixtures'
import { CHANNELS } from '@/track-data/channels'

const flags = (on: boolean): Partial<TrackSummary> => ({
  has_heart_rate: on,
  has_power: on,
  has_cadence: on,
  has_speed: on,
  has_temperature: on,
})

describe('choosing the charts', () => {
  const withElevation = shownTrackPoints(trackPoints(3))
  const withoutElevation = shownTrackPoints(trackPoints(3).map((point) => ({ ...point, elevation: null })))

  it.each<[string, typeof withElevation, Partial<TrackSummary>, string[]]>([
    ['elevation only', withElevation, flags(false), ['elevation']],
    ['all six, in screen order', withElevation, flags(true), ['elevation', 'heartRate', 'power', 'cadence', 'speed', 'temperature']],
    ['the rows decide on elevation, not the summary', withoutElevation, { ...flags(false), has_elevation: true }, []],
    ['a flag on with every row of the channel empty', withoutElevation, { has_power: true }, ['power']],
    ['nothing', withoutElevation, flags(false), []],
  ])('%s', (_, points, summary, keys) => {
    expect(chooseCharts(points, trackSummary(summary)).map((chart) => chart.key)).toEqual(keys)
  })

  it('draws elevation 200 px high and every other channel 160 px, in its channel colour', () => {
    expect(CHART_CHANNELS.map((chart) => [chart.key, chart.height, chart.colour, chart.gradientId])).toEqual([
      ['elevation', 200, '#3b82f6', 'elevGradient'],
      ['heartRate', 160, '#ef4444', 'gradient-heartRate'],
      ['power', 160, '#eab308', 'gradient-power'],
      ['cadence', 160, '#3b82f6', 'gradient-cadence'],
      ['speed', 160, '#22c55e', 'gradient-speed'],
      ['temperature', 160, '#f97316', 'gradient-temperature'],
    ])
  })

  it('finds the chart of each map channel', () => {
    expect(CHANNELS.map((channel) => chartKeyOfGradientChannel(channel.id))).toEqual([
      'elevation',
      'heartRate',
      'power',
      'cadence',
      'speed',
      'temperature',
    ])
  })
})
