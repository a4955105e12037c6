// What the metadata panel shows of a track without offering to change it: its counts, its data
// channels and the file it came from.
import { CheckIcon, FileTextIcon, HashIcon, LayersIcon, XIcon } from 'lucide-react'
import { useTranslation } from 'react-i18next'
import type { TrackSummary } from '@/commands/types'
import { shortenPath } from '@/lib/formatters'
import { mergeClassNames } from '@/lib/merge-class-names'

const CHANNEL_ROWS = [
  { flag: 'has_heart_rate', label: 'metadata.channels.heart_rate' },
  { flag: 'has_power', label: 'metadata.channels.power' },
  { flag: 'has_cadence', label: 'metadata.channels.cadence' },
  { flag: 'has_elevation', label: 'metadata.channels.elevation' },
  { flag: 'has_temperature', label: 'metadata.channels.temperature' },
  { flag: 'has_speed', label: 'metadata.channels.speed' },
] as const satisfies ReadonlyArray<{ flag: keyof TrackSummary; label: string }>

export function TrackCounts({ summary }: { summary: TrackSummary }) {
  const { t } = useTranslation()
  return (
    <div className="flex flex-col gap-1 text-xs">
      <div className="flex items-center gap-1.5">
        <HashIcon className="size-3.5 text-muted-foreground" aria-hidden />
        <span className="flex-1 text-muted-foreground">{t('metadata.points')}</span>
        <span data-slot="metadata-points">{summary.point_count.toLocaleString()}</span>
      </div>
      <div className="flex items-center gap-1.5">
        <LayersIcon className="size-3.5 text-muted-foreground" aria-hidden />
        <span className="flex-1 text-muted-foreground">{t('metadata.segments')}</span>
        <span data-slot="metadata-segments">{summary.segment_count}</span>
      </div>
    </div>
  )
}

export function DataChannels({ summary }: { summary: TrackSummary }) {
  const { t } = useTranslation()
  return (
    <div className="flex flex-col gap-1.5">
      <p className="text-xs font-medium tracking-wide text-muted-foreground uppercase">{t('metadata.data_channels')}</p>
      <div className="grid grid-cols-2 gap-1 text-xs">
        {CHANNEL_ROWS.map(({ flag, label }) => (
          <div
            key={flag}
            data-slot="metadata-channel"
            data-present={summary[flag]}
            className={mergeClassNames('flex items-center gap-1.5', !summary[flag] && 'text-muted-foreground/50')}
          >
            {summary[flag] ? (
              <CheckIcon className="size-3.5 text-green-500" aria-hidden />
            ) : (
              <XIcon className="size-3.5" aria-hidden />
            )}
            {t(label)}
          </div>
        ))}
      </div>
    </div>
  )
}

export function SourcePath({ path }: { path: string }) {
  return (
    <p data-slot="metadata-source" title={path} className="flex items-start gap-1.5 text-xs break-all text-muted-foreground">
      <FileTextIcon className="mt-0.5 size-3.5 shrink-0" aria-hidden />
      {shortenPath(path)}
    </p>
  )
}
