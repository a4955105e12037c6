import { channel, invoke } from '@/bridge/bridge'

// The shell's updater, loaded only once updates are known to be on: whether a newer signed
// release exists, and its download and installation.

export type DownloadEvent =
  | { event: 'Started'; data: { contentLength: number | null } }
  | { event: 'Progress'; data: { chunkLength: number } }
  | { event: 'Finished' }

export interface Update {
  readonly version: string
  // Settles once the update is downloaded, verified and installed; fails with the shell's text.
  downloadAndInstall(onEvent: (event: DownloadEvent) => void): Promise<void>
  // Lets the shell drop what it keeps for this update.
  close(): Promise<void>
}

function isOffer(value: unknown): value is { rid: number; version: string } {
  if (typeof value !== 'object' || value === null) return false
  const offer = value as Record<string, unknown>
  return typeof offer.rid === 'number' && typeof offer.version === 'string'
}

function isDownloadEvent(message: unknown): message is DownloadEvent {
  if (typeof message !== 'object' || message === null) return false
  const name = (message as Record<string, unknown>).event
  return name === 'Started' || name === 'Progress' || name === 'Finished'
}

// The newer release that the release server offers, or null.
export async function check(): Promise<Update | null> {
  const answer = await invoke('plugin:updater|check', {})
  if (answer === null) return null
  if (!isOffer(answer)) throw new Error('The updater answered something that is no update')
  const { rid, version } = answer
  return {
    version,
    async downloadAndInstall(onEvent) {
      const events = channel((message) => {
        if (isDownloadEvent(message)) onEvent(message)
      })
      try {
        await invoke('plugin:updater|download_and_install', { rid, onEvent: events })
      } finally {
        events.close()
      }
    },
    async close() {
      await invoke('plugin:resources|close', { rid })
    },
  }
}
