import { useTrackHoverStore } from '@/stores/track-hover-store'
import type { TrackDataPoint } from '@/track-data/track-data-point'

// At most one hover update per this many milliseconds; the map redraws its marker on each.
export const HOVER_INTERVAL_MS = 16

export interface ChartHoverHandler {
  // The point under the pointer, or null where there is none (then nothing happens).
  move(index: number | null): void
  // Clears at once, however recently a move was taken.
  leave(): void
}

// One handler for all charts of a track, so that the interval holds across them. Calls within the
// interval of the last accepted one are dropped, with no trailing call.
export function createChartHoverHandler(
  points: readonly TrackDataPoint[],
  now: () => number = () => performance.now(),
): ChartHoverHandler {
  let lastAccepted = 0
  return {
    move(index) {
      if (index === null) return
      const time = now()
      if (time - lastAccepted < HOVER_INTERVAL_MS) return
      lastAccepted = time
      const point = points[index]
      const hover = useTrackHoverStore.getState()
      if (point === undefined) hover.clearHover()
      else hover.setHoverPoint(index, point.distance, 'chart')
    },
    leave() {
      useTrackHoverStore.getState().clearHover()
    },
  }
}
