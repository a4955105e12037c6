import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { createChartHoverHandler } from '@/charts/chart-hover'
import { useTrackHoverStore } from '@/stores/track-hover-store'
import { trackPoints, shownTrackPoints } from '@/testing/track-fixtures'

const points = shownTrackPoints(trackPoints(5))
const hover = () => {
  const { hoverPointIndex, hoverDistance, hoverSource } = useTrackHoverStore.getState()
  return { hoverPointIndex, hoverDistance, hoverSource }
}
const NO_HOVER = { hoverPointIndex: null, hoverDistance: null, hoverSource: null }

// The fake clock drives both the interval and its trailing write.
beforeEach(() => {
  vi.useFakeTimers()
  vi.advanceTimersByTime(1000)
})

afterEach(() => {
  vi.useRealTimers()
})

// Moves at these milliseconds from now, with the hovered index seen right after each.
function movesAt(charts: ReturnType<typeof createChartHoverHandler>, moves: ReadonlyArray<readonly [number, number | null]>) {
  const start = performance.now()
  const seen: Array<number | null> = []
  for (const [time, index] of moves) {
    vi.advanceTimersByTime(start + time - performance.now())
    charts.move(index)
    seen.push(useTrackHoverStore.getState().hoverPointIndex)
  }
  return seen
}

describe('hover from a chart', () => {
  it('writes one move per 16 ms and, at the end of the interval, the last of those in between', () => {
    const charts = createChartHoverHandler(points)
    expect(movesAt(charts, [[0, 1], [4, 2], [15, 3], [16, 4], [30, 0]])).toEqual([1, 1, 1, 3, 3])
    // The trailing write of the move at 15 ms came at 16 ms, the move at 16 ms waits for 32 ms and
    // is replaced by the one at 30 ms.
    vi.advanceTimersByTime(1)
    expect(hover().hoverPointIndex).toBe(3)
    vi.advanceTimersByTime(1)
    expect(hover()).toEqual({ hoverPointIndex: 0, hoverDistance: points.point(0)!.distance, hoverSource: 'chart' })
    // Nothing more is on its way.
    useTrackHoverStore.getState().clearHover()
    vi.advanceTimersByTime(100)
    expect(hover()).toEqual(NO_HOVER)
  })

  it('holds the interval across the charts of a track, which share one handler', () => {
    const charts = createChartHoverHandler(points)
    expect(movesAt(charts, [[0, 1], [5, 3]])).toEqual([1, 1])
    vi.advanceTimersByTime(11)
    expect(hover().hoverPointIndex).toBe(3)
  })

  it('clears on leaving at once, and the move still waiting is not written after it', () => {
    const charts = createChartHoverHandler(points)
    movesAt(charts, [[0, 3], [1, 4]])
    charts.leave()
    expect(hover()).toEqual(NO_HOVER)
    vi.advanceTimersByTime(100)
    expect(hover()).toEqual(NO_HOVER)
  })

  it('takes back its hover when its points are gone, and only its own', () => {
    const charts = createChartHoverHandler(points)
    movesAt(charts, [[0, 3], [1, 4]])
    charts.dispose()
    expect(hover()).toEqual(NO_HOVER)
    vi.advanceTimersByTime(100)
    expect(hover()).toEqual(NO_HOVER)

    useTrackHoverStore.getState().setHoverPoint(2, points.point(2)!.distance, 'map')
    charts.dispose()
    expect(hover().hoverSource).toBe('map')
  })

  it('ignores a move without an index, which takes no turn', () => {
    const charts = createChartHoverHandler(points)
    expect(movesAt(charts, [[0, 2], [16, null], [20, 3]])).toEqual([2, 2, 3])
  })

  it('clears for an index beyond the points', () => {
    const charts = createChartHoverHandler(points)
    expect(movesAt(charts, [[0, 2], [100, 99]])).toEqual([2, null])
    expect(hover()).toEqual(NO_HOVER)
  })
})
