import { beforeEach, describe, expect, it } from 'vitest'
import { createChartHoverHandler } from '@/charts/chart-hover'
import { useTrackHoverStore } from '@/stores/track-hover-store'
import { trackPoints } from '@/testing/track-fixtures'
import { toTrackDataPoints } from '@/track-data/track-data-point'

const points = toTrackDataPoints(trackPoints(5))
const hover = () => {
  const { hoverPointIndex, hoverDistance, hoverSource } = useTrackHoverStore.getState()
  return { hoverPointIndex, hoverDistance, hoverSource }
}

let clock = 0
const handler = () => createChartHoverHandler(points, () => clock)

beforeEach(() => {
  clock = 0
})

describe('hover from a chart', () => {
  it('takes one move per 16 ms, dropping those in between without a trailing one', () => {
    const charts = handler()
    const seen: Array<number | null> = []
    for (const [time, index] of [[16, 1], [20, 2], [31, 3], [32, 4], [47, 0], [48, 2]]) {
      clock = time
      charts.move(index)
      seen.push(useTrackHoverStore.getState().hoverPointIndex)
    }
    expect(seen).toEqual([1, 1, 1, 4, 4, 2])
    expect(hover()).toEqual({ hoverPointIndex: 2, hoverDistance: points[2].distance, hoverSource: 'chart' })
  })

  it('holds the interval across the charts of a track, which share one handler', () => {
    const charts = handler()
    clock = 100
    charts.move(1)
    clock = 105
    charts.move(3)
    expect(hover().hoverPointIndex).toBe(1)
  })

  it('clears on leaving at once, however recent the last move', () => {
    const charts = handler()
    clock = 100
    charts.move(3)
    clock = 101
    charts.leave()
    expect(hover()).toEqual({ hoverPointIndex: null, hoverDistance: null, hoverSource: null })
  })

  it('ignores a move without an index, which takes no turn', () => {
    const charts = handler()
    clock = 100
    charts.move(2)
    clock = 116
    charts.move(null)
    expect(hover().hoverPointIndex).toBe(2)
    clock = 120
    charts.move(3)
    expect(hover().hoverPointIndex).toBe(3)
  })

  it('clears for an index beyond the points', () => {
    const charts = handler()
    clock = 100
    charts.move(2)
    clock = 200
    charts.move(99)
    expect(hover()).toEqual({ hoverPointIndex: null, hoverDistance: null, hoverSource: null })
  })
})
