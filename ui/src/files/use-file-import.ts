import { useCallback, useEffect, useState } from 'react'
import { toast } from 'sonner'
import { analytics } from '@/analytics/analytics'
import { listen, type Unlisten } from '@/bridge/events'
import { batchFormatOf, isTrackFilePath } from '@/files/file-formats'
import { batchOutcome, importTrackFile, type ImportOutcome } from '@/files/import-track-file'
import { useLatest } from '@/hooks/use-latest'
import { i18n } from '@/i18n/i18n'
import { openFileDialog } from '@/os/dialog-plugin'

export type ImportSource = 'dialog' | 'drop'

export const DRAG_ENTER_EVENT = 'cobblestrand:drag-enter'
export const DRAG_OVER_EVENT = 'cobblestrand:drag-over'
export const DRAG_DROP_EVENT = 'cobblestrand:drag-drop'
export const DRAG_LEAVE_EVENT = 'cobblestrand:drag-leave'

type OnImported = (path: string, name: string) => void

function trackFileFilter() {
  return [{ name: i18n.t('import.file_filter'), extensions: ['gpx', 'fit'] }]
}

function pathsOfAnswer(answer: unknown): string[] {
  if (answer === null || answer === undefined) return []
  const list = Array.isArray(answer) ? answer : [answer]
  return list.filter((path): path is string => typeof path === 'string')
}

function pathsOfPayload(payload: unknown): string[] {
  if (typeof payload !== 'object' || payload === null) return []
  const paths = (payload as { paths?: unknown }).paths
  return Array.isArray(paths) ? paths.filter((path): path is string => typeof path === 'string') : []
}

// Imports the paths strictly one after another; a failure never stops the batch. Records one
// event for the whole batch.
async function importBatch(paths: readonly string[], source: ImportSource, onImported: () => OnImported) {
  const format = batchFormatOf(paths)
  const outcomes: ImportOutcome[] = []
  for (const path of paths) {
    outcomes.push(await importTrackFile(path, (...args) => onImported()(...args)))
  }
  const outcome = batchOutcome(outcomes)
  if (outcome === 'ok') void analytics.track('desktop_import_completed', { source, format })
  else void analytics.track('desktop_import_failed', { source, format, reason: outcome })
}

// The open dialog could not be shown or answered.
function dialogFailed() {
  void analytics.track('desktop_import_failed', { source: 'dialog', format: 'unknown', reason: 'dialog_failed' })
  toast.error(i18n.t('import.toasts.failed_title'))
}

function dialogCancelled() {
  void analytics.track('desktop_import_cancelled', { source: 'dialog', format: 'unknown', reason: 'user_cancelled' })
}

// Import of track files by the open dialog and by dropping them on the window.
export function useFileImport(onImported: OnImported) {
  const [isDragging, setIsDragging] = useState(false)
  const onImportedRef = useLatest(onImported)
  const currentOnImported = useCallback(() => onImportedRef.current, [onImportedRef])

  useEffect(() => {
    let mounted = true
    const unlisteners: Unlisten[] = []
    const register = async (event: string, handle: (payload: unknown) => void) => {
      try {
        const unlisten = await listen(event, (message) => handle(message.payload))
        if (mounted) unlisteners.push(unlisten)
        else void unlisten().catch(() => undefined)
      } catch {
        // Without the shell's drop events, files can still be imported by the dialog.
      }
    }
    void register(DRAG_ENTER_EVENT, () => setIsDragging(true))
    void register(DRAG_LEAVE_EVENT, () => setIsDragging(false))
    void register(DRAG_DROP_EVENT, (payload) => {
      setIsDragging(false)
      const paths = pathsOfPayload(payload).filter(isTrackFilePath)
      if (paths.length === 0) return
      void analytics.track('desktop_import_started', { source: 'drop', format: batchFormatOf(paths) })
      void importBatch(paths, 'drop', currentOnImported)
    })
    return () => {
      mounted = false
      for (const unlisten of unlisteners) void unlisten().catch(() => undefined)
    }
  }, [currentOnImported])

  const importViaDialog = useCallback(async () => {
    void analytics.track('desktop_import_started', { source: 'dialog', format: 'unknown' })
    let answer: unknown
    try {
      answer = await openFileDialog({ multiple: true, filters: trackFileFilter() })
    } catch {
      dialogFailed()
      return
    }
    const paths = pathsOfAnswer(answer)
    if (paths.length === 0) {
      dialogCancelled()
      return
    }
    await importBatch(paths, 'dialog', currentOnImported)
  }, [currentOnImported])

  // The recorded path is only proposed: the user confirms it (or picks another) in the dialog.
  const reopenRecent = useCallback(
    async (path: string) => {
      void analytics.track('desktop_import_started', { source: 'dialog', format: 'unknown' })
      try {
        const answer = await openFileDialog({
          multiple: false,
          defaultPath: path,
          title: i18n.t('storage.reselect'),
          filters: trackFileFilter(),
        })
        const paths = pathsOfAnswer(answer)
        if (paths.length === 0) {
          dialogCancelled()
          return
        }
        await importBatch(paths, 'dialog', currentOnImported)
      } catch {
        dialogFailed()
      }
    },
    [currentOnImported],
  )

  return { importViaDialog, reopenRecent, isDragging }
}
