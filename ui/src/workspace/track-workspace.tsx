import { lazy, Suspense, useMemo, type ReactNode } from 'react'
import { useTranslation } from 'react-i18next'
import type { TrackSummary } from '@/commands/types'
import { Separator } from '@/components/ui/separator'
import { SidebarTrigger } from '@/components/ui/sidebar'
import { Skeleton } from '@/components/ui/skeleton'
import { ExportMenu } from '@/files/export-menu'
import { MergePanel } from '@/merge/merge-panel'
import { MetadataPopover } from '@/metadata/metadata-popover'
import { useEditorStore } from '@/stores/editor-store'
import { useFileListStore } from '@/stores/file-list-store'
import { EditingToolbar } from '@/tools/editing-toolbar'
import { usePointListGuard } from '@/tools/point-list-guard'
import { SpikeDetectionPanel } from '@/tools/spike-detection-panel'
import { ToolApplyPanel } from '@/tools/tool-apply-panel'
import { computeElevationGain } from '@/track-data/elevation-gain'
import type { TrackDataPoint } from '@/track-data/track-data-point'
import { useTrackData } from '@/track-data/use-track-data'
import { EmptyDropZone } from '@/workspace/empty-drop-zone'
import { StatsBar } from '@/workspace/stats-bar'
import { loadMergeComparisonCharts, loadTrackCharts, loadTrackMap } from '@/workspace/track-views'

// The map and the charts bring big libraries; the empty workspace loads without them.
const TrackMap = lazy(loadTrackMap)
const TrackCharts = lazy(loadTrackCharts)
const MergeComparisonCharts = lazy(loadMergeComparisonCharts)

function LoadingPlaceholder() {
  return (
    <div data-slot="workspace-loading" className="flex min-h-0 flex-1 flex-col gap-2 p-4">
      <Skeleton className="h-10 w-full" />
      <Skeleton className="w-full flex-1" />
    </div>
  )
}

function UpperBlock({ summary, points }: { summary: TrackSummary; points: readonly TrackDataPoint[] }) {
  const activeTool = useEditorStore((state) => state.activeTool)
  const isPreviewActive = useEditorStore((state) => state.isPreviewActive)
  const hasMarkedPoints = useEditorStore((state) => state.markedPoints.size > 0)
  const elevationGain = useMemo(() => computeElevationGain(points as TrackDataPoint[]), [points])
  const showApplyPanel =
    activeTool !== null &&
    activeTool !== 'merge' &&
    activeTool !== 'spike-detection' &&
    (isPreviewActive || (activeTool === 'remove-points' && hasMarkedPoints))
  return (
    <div className="max-h-[40vh] shrink-0 overflow-y-auto">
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

function LowerBlock({ summary, points }: { summary: TrackSummary; points: readonly TrackDataPoint[] }) {
  const activeTool = useEditorStore((state) => state.activeTool)
  const hasMergePreview = useEditorStore((state) => state.mergePreview !== null)
  return (
    <div className="flex min-h-0 flex-1 flex-col">
      <div data-tour="map-area" className="relative isolate flex min-h-0 flex-[3]">
        <div className="min-w-0 flex-1">
          <Suspense fallback={<Skeleton className="h-full w-full rounded-none" />}>
            <TrackMap points={points} />
          </Suspense>
        </div>
        {activeTool === 'spike-detection' && <SpikeDetectionPanel />}
      </div>
      <div data-tour="charts-area" className="flex min-h-0 flex-[2] flex-col gap-4 overflow-y-auto border-t p-4">
        <Suspense fallback={null}>
          {activeTool === 'merge' && hasMergePreview ? (
            <MergeComparisonCharts />
          ) : (
            <TrackCharts points={points} summary={summary} />
          )}
        </Suspense>
      </div>
    </div>
  )
}

function SelectedTrack({ summary }: { summary: TrackSummary }) {
  const { t } = useTranslation()
  const { data, isLoading, error } = useTrackData(summary.id)
  let body
  if (isLoading) body = <LoadingPlaceholder />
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
        <UpperBlock summary={summary} points={data} />
        <LowerBlock summary={summary} points={data} />
      </>
    )
  return (
    <>
      <WorkspaceHeader>
        <Separator orientation="vertical" className="h-5!" />
        <h1 className="min-w-0 flex-1 truncate text-sm font-medium">{summary.name ?? t('sidebar.untitled')}</h1>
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

function WorkspaceHeader({ children }: { children?: ReactNode }) {
  return (
    <header className="flex h-12 shrink-0 items-center gap-2 border-b px-4">
      <SidebarTrigger />
      {children}
    </header>
  )
}

export function TrackWorkspace({ isDragging, onImportClick }: { isDragging: boolean; onImportClick: () => void }) {
  const { t } = useTranslation()
  usePointListGuard()
  const hasFiles = useFileListStore((state) => state.files.length > 0)
  const selected = useFileListStore(
    (state) => state.files.find((file) => file.id === state.selectedFileId) ?? null,
  )
  let content
  if (!hasFiles)
    content = (
      <>
        <WorkspaceHeader />
        <div className="min-h-0 flex-1 overflow-y-auto">
          <EmptyDropZone isDragging={isDragging} onImportClick={onImportClick} />
        </div>
      </>
    )
  else if (selected === null)
    content = (
      <>
        <WorkspaceHeader />
        <div className="flex flex-1 items-center justify-center text-sm text-muted-foreground">
          {t('main.select_file')}
        </div>
      </>
    )
  else content = <SelectedTrack summary={selected} />
  return <main className="flex h-svh min-w-0 flex-1 flex-col overflow-hidden">{content}</main>
}
