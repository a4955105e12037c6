import { openStore as openSharedStore, type OpenStore } from '@/settings/key-value-store'
import {
  RECENT_FILES_FILE,
  RECENT_FILES_KEY,
  recentFilesFrom,
  withRecentFile,
  type RecentFileEntry,
} from '@/settings/settings-files'

export interface RecentFilesList {
  // The stored list; fails when the file cannot be opened or read.
  read(): Promise<RecentFileEntry[]>
  // Puts the entry first and saves; answers the new list, or null when the change failed (the
  // file then keeps what it held).
  add(entry: RecentFileEntry): Promise<RecentFileEntry[] | null>
}

// Every read and change of the list waits for the ones before it, so that imports in quick
// succession all end up in the file.
export function createRecentFilesList(openStore: OpenStore = openSharedStore): RecentFilesList {
  let chain: Promise<unknown> = Promise.resolve()
  const enqueue = <T>(work: () => Promise<T>): Promise<T> => {
    const next = chain.then(work, work)
    chain = next.catch(() => undefined)
    return next
  }

  const readFrom = async () => {
    const store = await openStore(RECENT_FILES_FILE)
    return { store, list: recentFilesFrom(await store.get(RECENT_FILES_KEY)) }
  }

  return {
    read: () => enqueue(async () => (await readFrom()).list),
    add: (entry) =>
      enqueue(async () => {
        try {
          const { store, list } = await readFrom()
          const updated = withRecentFile(list, entry)
          await store.set(RECENT_FILES_KEY, updated)
          await store.save()
          return updated
        } catch {
          return null
        }
      }),
  }
}
