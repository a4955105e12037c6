import { create } from 'zustand'
import type { GradientChannelId } from '@/track-data/channels'

export type HoverSource = 'map' | 'chart'

// Kept apart from the other stores because it changes on every pointer move: only the hover
// markers subscribe to it.
export interface TrackHoverState {
  hoverPointIndex: number | null
  // Cumulative distance of the hovered point, in metres.
  hoverDistance: number | null
  hoverSource: HoverSource | null
  // The channel that colours the track line on the map.
  activeGradientChannel: GradientChannelId
  setHoverPoint: (index: number, distance: number, source: HoverSource) => void
  clearHover: () => void
  setActiveGradientChannel: (channel: GradientChannelId) => void
}

export const useTrackHoverStore = create<TrackHoverState>()((set) => ({
  hoverPointIndex: null,
  hoverDistance: null,
  hoverSource: null,
  activeGradientChannel: 'elevation',
  setHoverPoint: (index, distance, source) =>
    set({ hoverPointIndex: index, hoverDistance: distance, hoverSource: source }),
  clearHover: () => set({ hoverPointIndex: null, hoverDistance: null, hoverSource: null }),
  setActiveGradientChannel: (channel) => set({ activeGradientChannel: channel }),
}))
