import { CHANNELS, type GradientChannelId } from '@/track-data/channels'
import type { TrackPoints } from '@/track-data/track-points'

// The channels the track can be coloured by, in chip order: those with a value at some point.
// A single channel offers no choice and shows no chips.
export function chipChannels(points: TrackPoints): GradientChannelId[] {
  const { present: has } = points.columns
  const present = CHANNELS.filter(({ key }) => has[key]).map(({ id }) => id)
  return present.length < 2 ? [] : present
}

// The channel the line is drawn by: the chosen one, which is kept across tracks, where the track
// has a value of it; elevation, the first, on a track that has none.
export function shownChannel(points: TrackPoints, chosen: GradientChannelId): GradientChannelId {
  const channel = CHANNELS.find(({ id }) => id === chosen)
  return channel !== undefined && points.columns.present[channel.key] ? chosen : 'elevation'
}
