import { ActivityIcon, ClockIcon, MapPinIcon, TrendingUpIcon, type LucideIcon } from 'lucide-react'
import { useTranslation } from 'react-i18next'
import type { TrackSummary } from '@/commands/types'
import { formatDistance, formatDuration, formatElevationGain } from '@/lib/formatters'
import { activityTypeLabel } from '@/metadata/activity-types'

function StatItem({ icon: Icon, label, value }: { icon: LucideIcon; label: string; value: string }) {
  return (
    <div className="flex items-center gap-1.5">
      <Icon className="size-3.5 text-muted-foreground" aria-hidden />
      <span className="text-xs text-muted-foreground">{label}</span>
      <span className="text-sm font-medium">{value}</span>
    </div>
  )
}

export function StatsBar({ summary, elevationGain }: { summary: TrackSummary; elevationGain: number | undefined }) {
  const { t, i18n } = useTranslation()
  return (
    <div className="flex flex-wrap items-center gap-x-6 gap-y-2 border-b bg-card px-4 py-2">
      <StatItem icon={MapPinIcon} label={t('stats.distance')} value={formatDistance(summary.distance_meters, '--', i18n.language)} />
      <StatItem icon={ClockIcon} label={t('stats.duration')} value={formatDuration(summary.duration_seconds)} />
      <StatItem icon={TrendingUpIcon} label={t('stats.elevation')} value={formatElevationGain(elevationGain)} />
      <StatItem icon={ActivityIcon} label={t('stats.activity')} value={activityTypeLabel(summary.activity_type, t)} />
    </div>
  )
}
