import {
  CropIcon,
  MergeIcon,
  RadarIcon,
  Redo2Icon,
  ScissorsIcon,
  ScissorsLineDashedIcon,
  SplitIcon,
  Trash2Icon,
  Undo2Icon,
  type LucideIcon,
} from 'lucide-react'
import { toast } from 'sonner'
import type { OperationId } from '@/analytics/events'
import type { CommandResult } from '@/commands/command-client'
import { commandClient } from '@/commands/command-client'
import { runOperation } from '@/commands/run-operation'
import type { EditResult, SplitResult } from '@/commands/types'
import { i18n } from '@/i18n/i18n'
import {
  storeEditAnswer,
  storeSplitAnswer,
  storeUndoMergeAnswer,
  storeUndoSplitAnswer,
} from '@/stores/command-answers'
import { useEditorStore } from '@/stores/editor-store'
import { useFileListStore } from '@/stores/file-list-store'
import { TOOLS, type ToolId } from '@/stores/tool-ids'
import { canRedoNow, currentUndoKind } from '@/stores/undo-owner'

// The picks as they stand when Apply is pressed; `marked` in ascending order.
export interface Picks {
  start: number | null
  end: number | null
  marked: number[]
}

type Send<T> = () => Promise<CommandResult<T>>

// What Apply of a point-picking tool sends, and what it says afterwards. `command` gives nothing
// when a pick it needs is missing.
type ToolApply =
  | {
      kind: 'edit'
      operation: OperationId
      command: (trackId: string, picks: Picks) => Send<EditResult> | null
      succeeded: (picks: Picks) => string
      failed: () => string
    }
  | {
      kind: 'split'
      operation: OperationId
      command: (trackId: string, picks: Picks) => Send<SplitResult> | null
      succeeded: (picks: Picks) => string
      failed: () => string
    }

export interface EditingTool {
  id: ToolId
  labelKey: (typeof TOOLS)[number]['labelKey']
  icon: LucideIcon
  // Only the point-picking tools; the spike and merge tools have panels of their own.
  apply?: ToolApply
}

const t = i18n.t

const trim = (fromStart: boolean): ToolApply => ({
  kind: 'edit',
  operation: 'trim',
  command: (trackId, { start }) =>
    start === null ? null : () => commandClient.trimTrack(trackId, start, fromStart),
  succeeded: () => (fromStart ? t('editing.toasts.trimmed_start') : t('editing.toasts.trimmed_end')),
  failed: () => t('editing.toasts.trim_failed'),
})

const APPLY: Partial<Record<ToolId, ToolApply>> = {
  'trim-start': trim(true),
  'trim-end': trim(false),
  crop: {
    kind: 'edit',
    operation: 'crop',
    command: (trackId, { start, end }) =>
      start === null || end === null ? null : () => commandClient.cropTrack(trackId, start, end),
    succeeded: () => t('editing.toasts.cropped'),
    failed: () => t('editing.toasts.crop_failed'),
  },
  split: {
    kind: 'split',
    operation: 'split',
    command: (trackId, { start }) => (start === null ? null : () => commandClient.splitTrack(trackId, start)),
    succeeded: () => t('editing.toasts.split_succeeded'),
    failed: () => t('editing.toasts.split_failed'),
  },
  'remove-points': {
    kind: 'edit',
    operation: 'remove_points',
    command: (trackId, { marked }) =>
      marked.length === 0 ? null : () => commandClient.removePoints(trackId, marked),
    succeeded: ({ marked }) => t('editing.toasts.points_removed', { count: marked.length }),
    failed: () => t('editing.toasts.points_remove_failed'),
  },
}

const ICONS: Record<ToolId, LucideIcon> = {
  'trim-start': ScissorsIcon,
  'trim-end': ScissorsLineDashedIcon,
  crop: CropIcon,
  split: SplitIcon,
  'remove-points': Trash2Icon,
  'spike-detection': RadarIcon,
  merge: MergeIcon,
}

// The toolbar's tools, in its order.
export const EDITING_TOOLS: readonly EditingTool[] = TOOLS.map(({ id, labelKey }) => ({
  id,
  labelKey,
  icon: ICONS[id],
  apply: APPLY[id],
}))

export const toolById = (id: ToolId): EditingTool => EDITING_TOOLS.find((tool) => tool.id === id)!

const selectedTrack = () => useFileListStore.getState().selectedFileId

// Sends the active tool's edit for the picks as they stand now. Resolves once the answer has been
// dealt with; a call that got no answer at all shows nothing.
export async function applyTool(toolId: ToolId): Promise<void> {
  const apply = toolById(toolId).apply
  const trackId = selectedTrack()
  if (apply === undefined || trackId === null) return
  const editor = useEditorStore.getState()
  const picks: Picks = {
    start: editor.selectionStart,
    end: editor.selectionEnd,
    marked: [...editor.markedPoints].sort((a, b) => a - b),
  }
  try {
    if (apply.kind === 'split') {
      const send = apply.command(trackId, picks)
      if (send === null) return
      const result = await runOperation(apply.operation, send)
      if (result.status === 'error') {
        toast.error(apply.failed())
        return
      }
      storeSplitAnswer(result.data)
      toast.success(apply.succeeded(picks))
      return
    }
    const send = apply.command(trackId, picks)
    if (send === null) return
    const result = await runOperation(apply.operation, send)
    if (result.status === 'error') {
      toast.error(apply.failed())
      return
    }
    storeEditAnswer(trackId, result.data, toolId === 'remove-points' ? 'point-removal' : 'tool')
    toast.success(apply.succeeded(picks))
  } catch {
    // No answer of the back end: recorded by runOperation, nothing to show.
  }
}

// Undo and redo keep the tool; failures, such as "Nothing to undo", stay silent.
async function silently(run: () => Promise<void>): Promise<void> {
  try {
    await run()
  } catch {
    // As for a failed answer.
  }
}

export function undo(): Promise<void> {
  return silently(async () => {
    const kind = currentUndoKind()
    const editor = useEditorStore.getState()
    if (kind === 'merge') {
      const { mergedId } = editor.pendingMergeUndo!
      const result = await runOperation('undo_merge', () => commandClient.undoMerge())
      if (result.status === 'ok') storeUndoMergeAnswer(mergedId, result.data)
    } else if (kind === 'split') {
      const { part1Id, part2Id } = editor.pendingSplitUndo!
      const result = await runOperation('undo_split', () => commandClient.undoSplit(part1Id, part2Id))
      if (result.status === 'ok') storeUndoSplitAnswer(part1Id, part2Id, result.data)
    } else if (kind === 'edit') {
      const trackId = selectedTrack()!
      const result = await runOperation('undo', () => commandClient.undoEdit(trackId))
      if (result.status === 'ok') storeEditAnswer(trackId, result.data, 'undo-or-redo')
    }
  })
}

export function redo(): Promise<void> {
  return silently(async () => {
    const trackId = selectedTrack()
    if (trackId === null || !canRedoNow()) return
    const result = await runOperation('redo', () => commandClient.redoEdit(trackId))
    if (result.status === 'ok') storeEditAnswer(trackId, result.data, 'undo-or-redo')
  })
}

export interface HistoryAction {
  id: 'undo' | 'redo'
  labelKey: 'editing.toolbar.undo' | 'editing.toolbar.redo'
  icon: LucideIcon
  // With Ctrl or Cmd held; the letter in either case, so that Caps Lock does not matter.
  shortcut: { key: string; shift: boolean }
  run: () => Promise<void>
}

export const HISTORY_ACTIONS: readonly HistoryAction[] = [
  { id: 'undo', labelKey: 'editing.toolbar.undo', icon: Undo2Icon, shortcut: { key: 'z', shift: false }, run: undo },
  { id: 'redo', labelKey: 'editing.toolbar.redo', icon: Redo2Icon, shortcut: { key: 'z', shift: true }, run: redo },
]

// The history action whose shortcut the key press is, whatever has the focus.
export function historyActionFor(event: KeyboardEvent): HistoryAction | undefined {
  if (!(event.ctrlKey || event.metaKey)) return undefined
  const key = event.key.toLowerCase()
  return HISTORY_ACTIONS.find(({ shortcut }) => shortcut.key === key && shortcut.shift === event.shiftKey)
}
