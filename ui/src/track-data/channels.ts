import type { TrackSummary } from '@/commands/types'
import type { TrackDataPoint } from '@/track-data/track-data-point'

type FlagOf<T> = { [K in keyof T]: T[K] extends boolean ? K : never }[keyof T]

export interface Channel {
  // The gradient channel id that the map's chips and the hover store use.
  id: string
  // The point's value for this channel, also the chart's key.
  key: Exclude<keyof TrackDataPoint, 'index' | 'lat' | 'lon' | 'distance'>
  // Whether the track has the channel at all.
  summaryFlag: FlagOf<TrackSummary>
  unit: string
  // Line and chip colour; elevation and cadence share one.
  colour: string
  titleKey: string
}

// In the order of the map's channel chips; the charts follow the same order.
export const CHANNELS = [
  {
    id: 'elevation',
    key: 'elevation',
    summaryFlag: 'has_elevation',
    unit: 'm',
    colour: '#3b82f6',
    titleKey: 'charts.elevation',
  },
  {
    id: 'heart_rate',
    key: 'heartRate',
    summaryFlag: 'has_heart_rate',
    unit: 'bpm',
    colour: '#ef4444',
    titleKey: 'charts.heart_rate',
  },
  {
    id: 'power',
    key: 'power',
    summaryFlag: 'has_power',
    unit: 'W',
    colour: '#eab308',
    titleKey: 'charts.power',
  },
  {
    id: 'cadence',
    key: 'cadence',
    summaryFlag: 'has_cadence',
    unit: 'rpm',
    colour: '#3b82f6',
    titleKey: 'charts.cadence',
  },
  {
    id: 'speed',
    key: 'speed',
    summaryFlag: 'has_speed',
    unit: 'km/h',
    colour: '#22c55e',
    titleKey: 'charts.speed',
  },
  {
    id: 'temperature',
    key: 'temperature',
    summaryFlag: 'has_temperature',
    unit: '°C',
    colour: '#f97316',
    titleKey: 'charts.temperature',
  },
] as const satisfies readonly Channel[]

export type GradientChannelId = (typeof CHANNELS)[number]['id']

export type ChannelKey = (typeof CHANNELS)[number]['key']

// The three lines of a merge preview, shared by the map, the comparison charts and the merge panel.
export const MERGE_COLOURS = {
  primary: '#3b82f6',
  secondary: '#f97316',
  merged: '#22c55e',
} as const
