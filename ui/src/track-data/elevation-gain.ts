import type { TrackDataPoint } from '@/track-data/track-data-point'

// Metres of climb, or undefined when there is none to show. A point without elevation counts no
// step on either side: bridging the gap would invent a climb that was never recorded.
export function computeElevationGain(
  points: ReadonlyArray<Pick<TrackDataPoint, 'elevation'>> | null | undefined,
): number | undefined {
  if (!points) return undefined
  return gainOver(points.length, (index) => points[index].elevation)
}

// The same over an elevation column (see track-columns.ts), where a value that is not a finite
// number stands for none.
export function elevationGainOfColumn(elevations: Float64Array | null): number | undefined {
  if (elevations === null) return undefined
  return gainOver(elevations.length, (index) => elevations[index])
}

function gainOver(count: number, elevationAt: (index: number) => number | null): number | undefined {
  if (count < 2) return undefined
  let gain = 0
  let before = elevationAt(0)
  for (let i = 1; i < count; i++) {
    const after = elevationAt(i)
    // Also false where either is missing or not a number.
    if (before !== null && after !== null && after > before) gain += after - before
    before = after
  }
  return gain > 0 ? gain : undefined
}
