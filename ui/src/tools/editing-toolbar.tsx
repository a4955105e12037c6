import { useEffect, type ReactNode } from 'react'
import { useTranslation } from 'react-i18next'
import { Button } from '@/components/ui/button'
import { Tooltip, TooltipContent, TooltipProvider, TooltipTrigger } from '@/components/ui/tooltip'
import { useEditorStore } from '@/stores/editor-store'
import { useFileListStore } from '@/stores/file-list-store'
import { useOnboardingStore } from '@/stores/onboarding-store'
import { refreshUndoState, undoKindOf, useUndoOwner } from '@/stores/undo-owner'
import { EDITING_TOOLS, HISTORY_ACTIONS, historyActionFor, type EditingTool } from '@/tools/editing-tools'

function ToolbarTooltip({ label, children }: { label: string; children: ReactNode }) {
  return (
    <Tooltip>
      <TooltipTrigger asChild>{children}</TooltipTrigger>
      {/* Above the map's panes. */}
      <TooltipContent side="bottom" sideOffset={4} className="z-[1100]">
        {label}
      </TooltipContent>
    </Tooltip>
  )
}

function ToolButton({ tool, isActive }: { tool: EditingTool; isActive: boolean }) {
  const { t } = useTranslation()
  const label = t(tool.labelKey)
  const Icon = tool.icon
  return (
    <div data-tour-tool={tool.id} className="group/tool relative">
      <ToolbarTooltip label={label}>
        <Button
          variant={isActive ? 'secondary' : 'ghost'}
          size="sm"
          className="h-7 w-7 p-0"
          aria-label={label}
          aria-pressed={isActive}
          onClick={() => useEditorStore.getState().setActiveTool(isActive ? null : tool.id)}
        >
          <Icon className="size-4" aria-hidden />
        </Button>
      </ToolbarTooltip>
      <button
        type="button"
        data-slot="tool-help"
        title={t('editing.toolbar.help_for', { label })}
        aria-label={t('editing.toolbar.help_for', { label })}
        onClick={(event) => {
          event.stopPropagation()
          useOnboardingStore.getState().openHelpForTool(tool.id)
        }}
        className="absolute -top-1 -right-1 flex size-3.5 items-center justify-center rounded-full bg-muted text-[9px] leading-none font-bold text-muted-foreground opacity-0 transition-opacity group-hover/tool:opacity-100 hover:bg-accent hover:text-accent-foreground"
      >
        ?
      </button>
    </div>
  )
}

function useHistoryLabels() {
  const { t } = useTranslation()
  const selectedId = useFileListStore((state) => state.selectedFileId)
  const ownerId = useUndoOwner((state) => state.trackId)
  const canUndo = useEditorStore((state) => state.canUndo)
  const canRedo = useEditorStore((state) => state.canRedo)
  const undoDescription = useEditorStore((state) => state.undoDescription)
  const redoDescription = useEditorStore((state) => state.redoDescription)
  const pendingMergeUndo = useEditorStore((state) => state.pendingMergeUndo)
  const pendingSplitUndo = useEditorStore((state) => state.pendingSplitUndo)
  const known = selectedId !== null && ownerId === selectedId
  const undoKind = undoKindOf({ canUndo, pendingMergeUndo, pendingSplitUndo }, selectedId, ownerId)
  let undoLabel: string = t('editing.toolbar.undo')
  if (undoKind === 'merge') undoLabel = t('editing.toolbar.undo_merge')
  else if (undoKind === 'split') undoLabel = t('editing.toolbar.undo_split')
  else if (known && undoDescription) undoLabel = t('editing.toolbar.undo_with', { action: undoDescription })
  const redoLabel =
    known && redoDescription ? t('editing.toolbar.redo_with', { action: redoDescription }) : t('editing.toolbar.redo')
  return {
    undo: { enabled: undoKind !== null, tooltip: undoLabel },
    redo: { enabled: known && canRedo, tooltip: redoLabel },
  }
}

// The editing tools of the selected track, with undo and redo and their shortcuts.
export function EditingToolbar() {
  const { t } = useTranslation()
  const activeTool = useEditorStore((state) => state.activeTool)
  const selectedId = useFileListStore((state) => state.selectedFileId)
  const history = useHistoryLabels()

  useEffect(() => {
    if (selectedId !== null) void refreshUndoState(selectedId)
  }, [selectedId])

  // On the whole document and whatever has the focus: Ctrl+Z in a text field undoes the last track
  // edit, not the typing.
  useEffect(() => {
    const onKeyDown = (event: KeyboardEvent) => {
      const action = historyActionFor(event)
      if (action === undefined) return
      event.preventDefault()
      void action.run()
    }
    document.addEventListener('keydown', onKeyDown)
    return () => document.removeEventListener('keydown', onKeyDown)
  }, [])

  return (
    <TooltipProvider delayDuration={0}>
      <div data-slot="editing-toolbar" className="flex h-9 items-center gap-1 border-b bg-muted/30 px-2">
        <div className="flex items-center gap-0.5">
          {EDITING_TOOLS.map((tool) => (
            <ToolButton key={tool.id} tool={tool} isActive={activeTool === tool.id} />
          ))}
        </div>
        <div className="flex-1" />
        <div className="flex items-center gap-0.5">
          {HISTORY_ACTIONS.map((action) => {
            const Icon = action.icon
            const { enabled, tooltip } = history[action.id]
            return (
              <ToolbarTooltip key={action.id} label={tooltip}>
                <Button
                  variant="ghost"
                  size="sm"
                  className="h-7 w-7 p-0"
                  aria-label={t(action.labelKey)}
                  disabled={!enabled}
                  onClick={() => void action.run()}
                >
                  <Icon className="size-4" aria-hidden />
                </Button>
              </ToolbarTooltip>
            )
          })}
        </div>
      </div>
    </TooltipProvider>
  )
}
