import { toast } from 'sonner'
import { appErrorMessage } from '@/commands/app-error'
import { commandClient } from '@/commands/command-client'
import { i18n } from '@/i18n/i18n'
import { shownName } from '@/lib/track-name'
import { useEditorStore } from '@/stores/editor-store'
import { useFileListStore } from '@/stores/file-list-store'
import { preloadTrackViews } from '@/workspace/track-views'

export type ImportOutcome = 'ok' | 'invoke_failed' | 'command_failed'

// Imports one file and shows how it went. On success the new track is added, selected and the
// active tool ended (its picks belong to the track shown before), then `onImported` hears of it.
export async function importTrackFile(
  path: string,
  onImported: (path: string, name: string) => void,
): Promise<ImportOutcome> {
  const t = i18n.t
  preloadTrackViews()
  let result
  try {
    result = await commandClient.importFile(path)
  } catch {
    toast.error(t('import.toasts.failed_title'))
    return 'invoke_failed'
  }
  if (result.status === 'error') {
    const parseMessage = appErrorMessage(result.error, ['ParseError'])
    const description =
      parseMessage ??
      (appErrorMessage(result.error, ['IoError']) !== null
        ? t('storage.reselect_error')
        : t('common.unknown_error'))
    toast.error(t('import.toasts.failed_title'), { description })
    return 'command_failed'
  }
  const summary = result.data
  const files = useFileListStore.getState()
  files.addFile(summary)
  files.selectFile(summary.id)
  useEditorStore.getState().setActiveTool(null)
  onImported(path, summary.name === null ? t('sidebar.untitled') : shownName(summary.name))
  if (summary.skipped_fit_records > 0) {
    toast.warning(t('import.toasts.skipped_records', { count: summary.skipped_fit_records }))
  }
  return 'ok'
}

// The outcome of a batch: a failure to call the back end outweighs a refusal by it.
export function batchOutcome(outcomes: readonly ImportOutcome[]): ImportOutcome {
  if (outcomes.includes('invoke_failed')) return 'invoke_failed'
  if (outcomes.includes('command_failed')) return 'command_failed'
  return 'ok'
}
