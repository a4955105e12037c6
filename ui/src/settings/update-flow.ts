import { toast } from 'sonner'
import type { Update } from '@/settings/updater-client'

// The offer of a newer release and its installation. Its notices are fixed English texts.

export interface UpdateFlowSources {
  selfUpdatesEnabled: () => Promise<boolean>
  loadUpdater: () => Promise<{ check: () => Promise<Update | null> }>
  loadProcess: () => Promise<{ relaunch: () => Promise<void> }>
}

export interface UpdateCheck {
  // A notifier is on screen until the returned function is called. The first attach starts the
  // one check of this run.
  attach(): () => void
}

// The message of a failure that is an error object carrying one; the shell's failures arrive as
// plain text and so read as unknown.
function failureText(failure: unknown): string {
  if (typeof failure === 'object' && failure !== null) {
    const message = (failure as { message?: unknown }).message
    if (typeof message === 'string' && message !== '') return message
  }
  return 'Unknown error'
}

export function createUpdateCheck(sources: UpdateFlowSources): UpdateCheck {
  let started = false
  let attached = 0

  const closeQuietly = (update: Update) => update.close().catch(() => {})

  async function install(update: Update) {
    const notice = toast.loading('Downloading update...', { duration: Infinity })
    try {
      await update.downloadAndInstall((event) => {
        if (event.event === 'Finished') toast.loading('Installing update...', { id: notice, duration: Infinity })
      })
      const process = await sources.loadProcess()
      await process.relaunch()
    } catch (failure) {
      toast.error('Update failed', { id: notice, description: failureText(failure), duration: 4000 })
      void closeQuietly(update)
    }
  }

  async function lookForUpdate() {
    let update: Update | null
    try {
      if (!(await sources.selfUpdatesEnabled())) return
      update = await (await sources.loadUpdater()).check()
    } catch {
      return
    }
    if (update === null) return
    if (attached === 0) {
      void closeQuietly(update)
      return
    }
    const offered = update
    toast('Update available', {
      description: `Version ${offered.version} is ready to install.`,
      duration: Infinity,
      action: { label: 'Install & Restart', onClick: () => void install(offered) },
    })
  }

  return {
    attach() {
      attached += 1
      if (!started) {
        started = true
        void lookForUpdate()
      }
      return () => {
        attached -= 1
      }
    },
  }
}
