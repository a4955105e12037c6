import { useRef, useState } from 'react'
import { useTranslation } from 'react-i18next'
import { Button } from '@/components/ui/button'
import { formatDistanceCompact } from '@/lib/formatters'
import { useEditorStore } from '@/stores/editor-store'
import type { ToolId } from '@/stores/tool-ids'
import { applyTool } from '@/tools/editing-tools'
import { selectionStats } from '@/tools/selection-stats'
import type { TrackPoints } from '@/track-data/track-points'

export function cancelTool(tool: ToolId): void {
  const editor = useEditorStore.getState()
  if (tool === 'remove-points') editor.clearMarkedPoints()
  editor.clearSelection()
  editor.setActiveTool(null)
}

// What the active tool is about to do, with its Apply and Cancel.
export function ToolApplyPanel({ tool, points }: { tool: ToolId; points: TrackPoints }) {
  const { t } = useTranslation()
  const start = useEditorStore((state) => state.selectionStart)
  const end = useEditorStore((state) => state.selectionEnd)
  const markedCount = useEditorStore((state) => state.markedPoints.size)
  // A second Apply before the answer would send the same picks again: for a removal, indices
  // that by then name other points.
  const [isApplying, setIsApplying] = useState(false)
  const applying = useRef(false)

  const stats = selectionStats(tool, { start, end, markedCount }, points, t)
  if (stats === null) return null

  const apply = async () => {
    if (applying.current) return
    applying.current = true
    setIsApplying(true)
    try {
      await applyTool(tool)
    } finally {
      applying.current = false
      setIsApplying(false)
    }
  }

  return (
    <div data-slot="tool-apply-panel" className="mx-2 mb-1 rounded-lg border bg-card p-3 shadow-lg">
      <div className="flex items-center justify-between gap-3">
        <div className="min-w-0">
          <div className="text-xs font-medium text-muted-foreground">{stats.label}</div>
          <div className="text-sm">
            <span className="font-medium">{stats.pointCount}</span> {t('editing.selection_stats.points_unit')}
            {stats.distance !== null && (
              <span className="text-muted-foreground"> {formatDistanceCompact(stats.distance)}</span>
            )}
          </div>
          <div className="text-xs text-muted-foreground">{stats.description}</div>
        </div>
        <div className="flex shrink-0 items-center gap-2">
          <Button variant="outline" size="sm" onClick={() => cancelTool(tool)}>
            {t('common.cancel')}
          </Button>
          <Button variant="destructive" size="sm" disabled={isApplying} onClick={() => void apply()}>
            {t('common.apply')}
          </Button>
        </div>
      </div>
    </div>
  )
}
