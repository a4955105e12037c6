import { toast } from 'sonner'
import { commandClient } from '@/commands/command-client'
import { i18n } from '@/i18n/i18n'
import { useFileListStore } from '@/stores/file-list-store'

// The back end holds the open tracks, with their edits and histories, for the life of the
// program; the page can start afresh meanwhile (its process ended and the shell loaded it again,
// or it was reloaded). At its start the page lists again whatever the back end holds, in the
// order the tracks were opened, and selects none of them: the one that was selected may be what
// the page could not hold.
let restoredCount = 0
let announced = false

export async function restoreOpenTracks(): Promise<void> {
  let result
  try {
    result = await commandClient.listFiles()
  } catch {
    return
  }
  if (result.status !== 'ok' || result.data.length === 0) return
  const listed = new Set(useFileListStore.getState().files.map((file) => file.id))
  const restored = result.data.filter((summary) => !listed.has(summary.id))
  if (restored.length === 0) return
  restoredCount = restored.length
  useFileListStore.setState((state) => ({ files: [...restored, ...state.files] }))
}

// Says once, when the notification host is up, that the view came back with the tracks.
export function announceRestoredTracks(): void {
  if (restoredCount === 0 || announced) return
  announced = true
  toast.info(i18n.t('main.restored'))
}
