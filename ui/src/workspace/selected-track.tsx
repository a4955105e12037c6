import { lazy, Suspense, useMemo, useRef } from 'react'
import { useTranslation } from 'react-i18next'
import type { TrackSummary } from '@/commands/types'
import { Separator } from '@/components/ui/separator'
import { Skeleton } from '@/components/ui/skeleton'
import { ExportMenu } from '@/files/export-menu'
import { shownName } from '@/lib/track-name'
import { MergePanel } from '@/merge/merge-panel'
import { MetadataPopover } from '@/metadata/metadata-popover'
import { useEditorStore } from '@/stores/editor-store'
import { EditingToolbar } from '@/tools/editing-toolbar'
import { SpikeDetectionPanel } from '@/tools/spike-detection-panel'
import { ToolApplyPanel } from '@/tools/tool-apply-panel'
import { elevationGainOfColumn } from '@/track-data/elevation-gain'
import type { TrackPoints } from '@/track-data/track-points'
import { useTrackData } from '@/track-data/use-track-data'
import { LoadingPlaceholder, RefetchPlaceholder } from '@/workspace/loading-placeholder'
import { StatsBar } from '@/workspace/stats-bar'
import { loadMergeComparisonCharts, loadTrackCharts, loadTrackMap } from '@/workspace/track-views'
import { useRememberUpperBlockHeight } from '@/workspace/upper-block-height'
import { WorkspaceHeader } from '@/workspace/workspace-header'

// The map and the charts bring big libraries; they load once a track is shown.
const TrackMap = lazy(loadTrackMap)
const TrackCharts = lazy(loadTrackCharts)
const MergeComparisonCharts = lazy(loadMergeComparisonCharts)

function UpperBlock({ summary, points }: { summary: TrackSummary; points: TrackPoints }) {
  const activeTool = useEditorStore((state) => state.activeTool)
  const isPreviewActive = useEditorStore((state) => state.isPreviewActive)
  const hasMarkedPoints = useEditorStore((state) => state.markedPoints.size > 0)
  const elevationGain = useMemo(() => elevationGainOfColumn(points.columns.channels.elevation), [points])
  const showApplyPanel =
    activeTool !== null &&
    activeTool !== 'merge' &&
    activeTool !== 'spike-detection' &&
    (isPreviewActive || (activeTool === 'remove-points' && hasMarkedPoints))
  const block = useRef<HTMLDivElement>(null)
  useRememberUpperBlockHeight(block)
  return (
    <div ref={block} className="max-h-[40vh] shrink-0 overflow-y-auto">
      <div data-tour="stats-bar">
        <StatsBar summary={summary} elevationGain={elevationGain} />
      </div>
      <div data-tour="editing-toolbar">
        <EditingToolbar />
      </div>
      {activeTool === 'merge' && <MergePanel />}
      {showApplyPanel && <ToolApplyPanel tool={activeTool} points={points} />}
    </div>
  )
}

// While the points are fetched again, the map keeps the ones it has (and with them its view and
// base layer) until the new ones arrive; the panel beside it and the charts are made anew.
function LowerBlock({
  summary,
  points,
  isRefetching,
}: {
  summary: TrackSummary
  points: TrackPoints
  isRefetching: boolean
}) {
  const activeTool = useEditorStore((state) => state.activeTool)
  const hasMergePreview = useEditorStore((state) => state.mergePreview !== null)
  let panel = null
  if (activeTool === 'spike-detection')
    panel = isRefetching ? <Skeleton className="w-80 max-w-[50%] shrink-0 rounded-none border-l" /> : <SpikeDetectionPanel />
  let charts
  if (isRefetching) charts = <Skeleton className="w-full flex-1" />
  else
    charts = (
      <Suspense fallback={null}>
        {activeTool === 'merge' && hasMergePreview ? (
          <MergeComparisonCharts />
        ) : (
          <TrackCharts points={points} summary={summary} />
        )}
      </Suspense>
    )
  return (
    <div className="flex min-h-0 flex-1 flex-col">
      <div data-tour="map-area" className="relative isolate flex min-h-0 flex-[3]">
        <div className="min-w-0 flex-1">
          <Suspense fallback={<Skeleton className="h-full w-full rounded-none" />}>
            <TrackMap points={points} />
          </Suspense>
        </div>
        {panel}
      </div>
      {/* The scrollbar's lane is kept whether or not the charts overflow (an empty lane while they
          fit), inside the right padding, so that the charts keep their width when the bar would
          come or go: a panel opening above them must not move the point under the pointer. */}
      <div data-tour="charts-area" className="flex min-h-0 flex-[2] flex-col gap-4 overflow-y-scroll border-t p-4 pr-1">
        {charts}
      </div>
    </div>
  )
}

// The workspace of the selected track: its header, statistics, tools, map and charts.
export default function SelectedTrack({ summary }: { summary: TrackSummary }) {
  const { t } = useTranslation()
  const { data, isLoading, error } = useTrackData(summary.id)
  let body
  if (isLoading && data === null) body = <LoadingPlaceholder />
  else if (error !== null)
    body = (
      <div className="flex flex-1 flex-col items-center justify-center gap-1 p-4 text-center">
        <p className="text-sm font-medium text-destructive">{t('main.load_error')}</p>
        <p className="text-xs text-muted-foreground">{error}</p>
      </div>
    )
  else if (data !== null)
    body = (
      <>
        {isLoading ? <RefetchPlaceholder /> : <UpperBlock summary={summary} points={data} />}
        <LowerBlock summary={summary} points={data} isRefetching={isLoading} />
      </>
    )
  return (
    <>
      <WorkspaceHeader>
        <Separator orientation="vertical" className="h-5!" />
        <h1 className="min-w-0 flex-1 truncate text-sm font-medium">{summary.name === null ? t('sidebar.untitled') : shownName(summary.name)}</h1>
        <MetadataPopover summary={summary} />
        <div data-tour="export-button">
          <ExportMenu
            trackId={summary.id}
            name={summary.name ?? undefined}
            sourcePath={summary.source_path ?? undefined}
          />
        </div>
      </WorkspaceHeader>
      {body}
    </>
  )
}

