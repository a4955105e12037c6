import { CHANNELS, type GradientChannelId } from '@/track-data/channels'
import type { TrackDataPoint } from '@/track-data/track-data-point'

// The channels the track can be coloured by, in chip order: those with a value at some point.
// A single channel offers no choice and shows no chips.
export function chipChannels(points: readonly TrackDataPoint[]): GradientChannelId[] {
  const present = CHANNELS.filter(({ key }) => points.some((point) => point[key] !== null)).map(({ id }) => id)
  return present.length < 2 ? [] : present
}
