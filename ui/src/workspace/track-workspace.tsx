import { lazy, Suspense } from 'react'
import { useTranslation } from 'react-i18next'
import { useFileListStore } from '@/stores/file-list-store'
import { usePointListGuard } from '@/tools/point-list-guard'
import { EmptyDropZone } from '@/workspace/empty-drop-zone'
import { LoadingPlaceholder } from '@/workspace/loading-placeholder'
import { loadSelectedTrack } from '@/workspace/track-views'
import { WorkspaceHeader } from '@/workspace/workspace-header'

// The empty workspace is the first screen; the selected track's views come with the first track.
const SelectedTrack = lazy(loadSelectedTrack)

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
  else
    content = (
      <Suspense
        fallback={
          <>
            <WorkspaceHeader />
            <LoadingPlaceholder />
          </>
        }
      >
        <SelectedTrack summary={selected} />
      </Suspense>
    )
  return <main className="flex h-svh min-w-0 flex-1 flex-col overflow-hidden">{content}</main>
}
