import { createElement, useCallback, useState } from 'react'
import { toast } from 'sonner'
import { analytics } from '@/analytics/analytics'
import { appErrorMessage } from '@/commands/app-error'
import { commandClient } from '@/commands/command-client'
import { defaultExportPath, type ExportFormat } from '@/files/export-target'
import { fileFormatOf } from '@/files/file-formats'
import { i18n } from '@/i18n/i18n'
import { saveFileDialog } from '@/os/dialog-plugin'
import { revealInFileManager } from '@/os/opener-plugin'

// Every warning is shown; a long list (one per untimed point) scrolls inside the notification.
function warningList(warnings: readonly string[]) {
  return createElement(
    'div',
    { className: 'max-h-48 overflow-y-auto break-words', 'data-slot': 'export-warnings' },
    warnings.join(', '),
  )
}

// The save dialog asks before replacing a file, but for the name as typed; a name typed without an
// extension would be written under another one. Such a name goes back to the dialog with the
// format's extension added, and the dialog asks about the file that will be written.
async function chooseExportPath(defaultPath: string, format: ExportFormat): Promise<string | null> {
  const filters = [{ name: format.toUpperCase(), extensions: [format] }]
  let chosen = await saveFileDialog({ defaultPath, filters })
  while (chosen !== null && fileFormatOf(chosen) === 'unknown') {
    chosen = await saveFileDialog({ defaultPath: `${chosen}.${format}`, filters })
  }
  return chosen
}

// Writes a track as GPX or FIT to a path chosen in the save dialog and reports the outcome.
export function useTrackExport() {
  const [isExporting, setIsExporting] = useState(false)

  const exportFile = useCallback(
    async (trackId: string, name?: string, sourcePath?: string, format: ExportFormat = 'gpx') => {
      const t = i18n.t
      void analytics.track('desktop_export_started', { format })
      let chosen: string | null
      try {
        chosen = await chooseExportPath(await defaultExportPath(name, sourcePath, format), format)
      } catch {
        void analytics.track('desktop_export_failed', { format, reason: 'dialog_failed' })
        toast.error(t('export.toasts.failed'))
        return
      }
      if (chosen === null) {
        void analytics.track('desktop_export_cancelled', { format, reason: 'user_cancelled' })
        return
      }
      // The user may have changed the extension in the dialog; the back end writes by it.
      const written = fileFormatOf(chosen)
      setIsExporting(true)
      try {
        const result = await commandClient.exportFile(trackId, chosen)
        if (result.status === 'error') {
          void analytics.track('desktop_export_failed', { format: written, reason: 'command_failed' })
          toast.error(t('export.toasts.failed'), {
            description:
              appErrorMessage(result.error, ['ExportError']) ??
              appErrorMessage(result.error, ['IoError']) ??
              t('common.unknown_error'),
          })
          return
        }
        void analytics.track('desktop_export_completed', { format: written })
        const { path, strava_warnings: warnings } = result.data
        if (warnings.length > 0) {
          toast.warning(t('export.toasts.warning_title'), { description: warningList(warnings) })
        } else {
          toast.success(t('export.toasts.success'), {
            action: {
              label: t('export.toasts.open_finder'),
              onClick: () => {
                void revealInFileManager(path).catch(() => undefined)
              },
            },
          })
        }
      } catch {
        void analytics.track('desktop_export_failed', { format: written, reason: 'invoke_failed' })
        toast.error(t('export.toasts.failed'))
      } finally {
        setIsExporting(false)
      }
    },
    [],
  )

  return { exportFile, isExporting }
}
