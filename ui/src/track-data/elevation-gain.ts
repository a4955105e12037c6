import type { TrackDataPoint } from '@/track-data/track-data-point'

// Metres of climb, or undefined when there is none to show. A point without elevation counts no
// step on either side: bridging the gap would invent a climb that was never recorded.
export function computeElevationGain(
  points: ReadonlyArray<Pick<TrackDataPoint, 'elevation'>> | null | undefined,
): number | undefined {
  if (!points || points.length < 2) return undefined
  let gain = 0
  for (let i = 1; i < points.length; i++) {
    const before = points[i - 1].elevation
    const after = points[i].elevation
    if (before !== null && after !== null && after > before) gain += after - before
  }
  return gain > 0 ? gain : undefined
}
