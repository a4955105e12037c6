import { useMemo } from 'react'
import { useTranslation } from 'react-i18next'
import { mergeClassNames } from '@/lib/merge-class-names'
import { chipChannels, shownChannel } from '@/map/channel-chips'
import { useTrackHoverStore } from '@/stores/track-hover-store'
import { CHANNELS } from '@/track-data/channels'
import type { TrackPoints } from '@/track-data/track-points'

export function GradientChannelPicker({ points }: { points: TrackPoints }) {
  const { t } = useTranslation()
  const active = shownChannel(points, useTrackHoverStore((state) => state.activeGradientChannel))
  const channels = useMemo(() => chipChannels(points), [points])
  if (channels.length === 0) return null
  return (
    <div data-slot="gradient-channel-picker" className="flex flex-wrap gap-1 border-t bg-background px-4 py-1">
      {channels.map((id) => {
        const channel = CHANNELS.find((candidate) => candidate.id === id)!
        const label = t(`map.gradient_channels.${id}_short`)
        const isActive = id === active
        return (
          <button
            key={id}
            type="button"
            title={t('map.gradient_tooltip', { channel: label })}
            className={mergeClassNames(
              'px-2 py-1 text-xs font-medium rounded-md transition-colors',
              isActive ? 'text-white shadow-sm' : 'text-muted-foreground hover:text-foreground hover:bg-accent',
            )}
            style={isActive ? { backgroundColor: channel.colour } : undefined}
            onClick={() => useTrackHoverStore.getState().setActiveGradientChannel(id)}
          >
            {label}
          </button>
        )
      })}
    </div>
  )
}
