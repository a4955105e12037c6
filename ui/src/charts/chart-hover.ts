import { useTrackHoverStore } from '@/stores/track-hover-store'
import type { TrackPoints } from '@/track-data/track-points'

// At most one hover update per this many milliseconds; the map redraws its marker on each.
export const HOVER_INTERVAL_MS = 16

export interface ChartHoverHandler {
  // The point under the pointer, or null where there is none (then nothing happens).
  move(index: number | null): void
  // Clears at once, however recently a move was taken.
  leave(): void
  // The charts of these points are gone or have new points: a chart hover no longer names a
  // point of the track on screen.
  dispose(): void
}

// One handler for all charts of a track, so that the interval holds across them. A move within
// the interval of the last write is written when the interval ends, unless a later one replaces
// it: the store ends on the point where the pointer came to rest.
export function createChartHoverHandler(points: TrackPoints): ChartHoverHandler {
  let lastWritten = Number.NEGATIVE_INFINITY
  let pending: number | null = null
  let timer: ReturnType<typeof setTimeout> | null = null

  const cancel = () => {
    if (timer !== null) clearTimeout(timer)
    timer = null
    pending = null
  }
  const write = (index: number) => {
    lastWritten = performance.now()
    const point = points.point(index)
    const hover = useTrackHoverStore.getState()
    if (point === undefined) hover.clearHover()
    else hover.setHoverPoint(index, point.distance, 'chart')
  }

  return {
    move(index) {
      if (index === null) return
      const wait = lastWritten + HOVER_INTERVAL_MS - performance.now()
      if (wait <= 0) {
        cancel()
        write(index)
        return
      }
      pending = index
      timer ??= setTimeout(() => {
        timer = null
        const last = pending
        pending = null
        if (last !== null) write(last)
      }, wait)
    },
    leave() {
      cancel()
      useTrackHoverStore.getState().clearHover()
    },
    dispose() {
      cancel()
      const hover = useTrackHoverStore.getState()
      if (hover.hoverSource === 'chart') hover.clearHover()
    },
  }
}
