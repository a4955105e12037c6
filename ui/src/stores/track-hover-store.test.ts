import { beforeEach, describe, expect, it } from 'vitest'
import { useTrackHoverStore } from '@/stores/track-hover-store'

const hover = () => useTrackHoverStore.getState()

beforeEach(() => {
  useTrackHoverStore.setState(useTrackHoverStore.getInitialState(), true)
})

describe('TrackHoverStore', () => {
  it('sets and clears the hovered point with its source, keeping the colouring channel', () => {
    expect(hover().activeGradientChannel).toBe('elevation')
    hover().setActiveGradientChannel('heart_rate')
    hover().setHoverPoint(42, 1234.5, 'chart')
    expect(hover()).toMatchObject({ hoverPointIndex: 42, hoverDistance: 1234.5, hoverSource: 'chart' })

    hover().clearHover()
    expect(hover()).toMatchObject({
      hoverPointIndex: null,
      hoverDistance: null,
      hoverSource: null,
      activeGradientChannel: 'heart_rate',
    })
  })
})
