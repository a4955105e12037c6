import { CircleHelpIcon, MountainIcon, PlusIcon, SettingsIcon } from 'lucide-react'
import { useTranslation } from 'react-i18next'
import { commandClient } from '@/commands/command-client'
import { Button } from '@/components/ui/button'
import {
  Sidebar,
  SidebarContent,
  SidebarFooter,
  SidebarGroup,
  SidebarGroupContent,
  SidebarGroupLabel,
  SidebarHeader,
  SidebarMenu,
} from '@/components/ui/sidebar'
import { Tooltip, TooltipContent, TooltipTrigger } from '@/components/ui/tooltip'
import { shownName } from '@/lib/track-name'
import { useEditorStore } from '@/stores/editor-store'
import { useFileListStore } from '@/stores/file-list-store'
import { useOnboardingStore } from '@/stores/onboarding-store'
import { FileListItem } from '@/workspace/file-list-item'

export interface RecentFileButtonEntry {
  path: string
  name: string
}

// A click on a row selects that file, except while a merge waits for its partner: then a click on
// another file pairs it and the selection stays. Selecting another file ends the active tool, whose
// picks and marks belong to the track shown before.
export function clickFileRow(id: string) {
  const editor = useEditorStore.getState()
  const files = useFileListStore.getState()
  if (editor.activeTool === 'merge' && editor.mergeSecondaryId === null) {
    if (id !== files.selectedFileId) editor.setMergeSecondaryId(id)
    return
  }
  if (id === files.selectedFileId) return
  files.selectFile(id)
  editor.setActiveTool(null)
}

export async function closeFileRow(id: string) {
  try {
    await commandClient.closeFile(id)
  } catch {
    return
  }
  const editor = useEditorStore.getState()
  const wasSelected = useFileListStore.getState().selectedFileId === id
  useFileListStore.getState().removeFile(id)
  if (wasSelected) editor.setActiveTool(null)
  else if (editor.mergeSecondaryId === id) {
    editor.setMergeSecondaryId(null)
    editor.setMergePreview(null)
  }
}

export function AppSidebar({
  onImportClick,
  recentFiles,
  onReopenRecent,
  onOpenSettings,
}: {
  onImportClick: () => void
  recentFiles: readonly RecentFileButtonEntry[]
  onReopenRecent: (path: string) => void
  onOpenSettings: () => void
}) {
  const { t } = useTranslation()
  const files = useFileListStore((state) => state.files)
  const selectedFileId = useFileListStore((state) => state.selectedFileId)
  const setHelpOpen = useOnboardingStore((state) => state.setHelpOpen)

  return (
    <Sidebar collapsible="icon">
      <SidebarHeader className="border-b border-sidebar-border">
        <div className="flex h-8 items-center gap-2 px-1.5">
          <MountainIcon className="size-5 shrink-0 text-sidebar-primary" aria-hidden />
          <span className="truncate text-sm font-semibold group-data-[collapsible=icon]:hidden">Cobblestrand</span>
        </div>
      </SidebarHeader>
      <SidebarContent>
        <SidebarGroup>
          <SidebarGroupLabel>{t('sidebar.imported_files')}</SidebarGroupLabel>
          <SidebarGroupContent>
            {files.length === 0 ? (
              <p className="px-2 py-4 text-center text-xs text-muted-foreground group-data-[collapsible=icon]:hidden">
                {t('sidebar.no_files')}
              </p>
            ) : (
              <SidebarMenu>
                {files.map((summary) => (
                  <FileListItem
                    key={summary.id}
                    summary={summary}
                    isSelected={summary.id === selectedFileId}
                    onSelect={() => clickFileRow(summary.id)}
                    onClose={() => void closeFileRow(summary.id)}
                  />
                ))}
              </SidebarMenu>
            )}
          </SidebarGroupContent>
        </SidebarGroup>
        {recentFiles.length > 0 && (
          <SidebarGroup className="group-data-[collapsible=icon]:hidden">
            <SidebarGroupLabel>{t('storage.recent')}</SidebarGroupLabel>
            <SidebarGroupContent>
              <p className="px-2 pb-1 text-xs text-muted-foreground">{t('storage.reselect')}</p>
              <div className="flex flex-col gap-0.5">
                {recentFiles.map((entry) => (
                  <Tooltip key={entry.path}>
                    <TooltipTrigger asChild>
                      <Button
                        variant="ghost"
                        size="sm"
                        className="w-full justify-start font-normal"
                        onClick={() => onReopenRecent(entry.path)}
                      >
                        <span className="truncate">{shownName(entry.name)}</span>
                      </Button>
                    </TooltipTrigger>
                    <TooltipContent side="right">{shownName(entry.name)}</TooltipContent>
                  </Tooltip>
                ))}
              </div>
            </SidebarGroupContent>
          </SidebarGroup>
        )}
      </SidebarContent>
      <SidebarFooter className="border-t border-sidebar-border group-data-[collapsible=icon]:hidden">
        <Button variant="ghost" size="sm" className="w-full justify-start" onClick={onImportClick}>
          <PlusIcon className="size-4" aria-hidden />
          {t('sidebar.import')}
        </Button>
        <Button variant="ghost" size="sm" className="w-full justify-start" onClick={() => setHelpOpen(true)}>
          <CircleHelpIcon className="size-4" aria-hidden />
          {t('sidebar.help')}
        </Button>
        <Button variant="ghost" size="sm" className="w-full justify-start" onClick={onOpenSettings}>
          <SettingsIcon className="size-4" aria-hidden />
          {t('sidebar.settings')}
        </Button>
      </SidebarFooter>
    </Sidebar>
  )
}
