import type { TrackSummary } from '@/commands/types'
import { CHANNELS, type ChannelKey, type GradientChannelId } from '@/track-data/channels'
import type { TrackDataPoint } from '@/track-data/track-data-point'
import type { TrackPoints } from '@/track-data/track-points'

type Channel = (typeof CHANNELS)[number]

export interface ChartChannel {
  key: ChannelKey
  titleKey: Channel['titleKey']
  summaryFlag: Channel['summaryFlag']
  unit: string
  colour: string
  height: number
  gradientId: string
  // What a stored value is multiplied by to be shown: speed comes in m/s and is shown in km/h.
  scale: number
  // Decimals of a shown value: km/h keeps one, everything else is whole.
  decimals: number
}

// In the order of the charts on screen.
export const CHART_CHANNELS: readonly ChartChannel[] = CHANNELS.map((channel) => ({
  key: channel.key,
  titleKey: channel.titleKey,
  summaryFlag: channel.summaryFlag,
  unit: channel.unit,
  colour: channel.colour,
  height: channel.key === 'elevation' ? 200 : 160,
  gradientId: channel.key === 'elevation' ? 'elevGradient' : `gradient-${channel.key}`,
  scale: channel.key === 'speed' ? 3.6 : 1,
  decimals: channel.key === 'speed' ? 1 : 0,
}))

// Elevation is charted when a row has one, whatever the summary says; the other channels by the
// summary's flags, even when every row of the channel is empty.
export function chooseCharts(points: TrackPoints, summary: TrackSummary): ChartChannel[] {
  const { present } = points.columns
  return CHART_CHANNELS.filter((chart) => (chart.key === 'elevation' ? present.elevation : summary[chart.summaryFlag]))
}

// The chart that shows the channel a map chip colours the line by.
export function chartKeyOfGradientChannel(channel: GradientChannelId): ChannelKey {
  return CHANNELS.find((entry) => entry.id === channel)!.key
}

// The value a chart shows for a row, in the chart's unit.
export function shownValue(point: TrackDataPoint | undefined, chart: ChartChannel): number | null {
  const value = point?.[chart.key]
  return value === null || value === undefined ? null : value * chart.scale
}
