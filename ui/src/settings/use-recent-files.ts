import { useCallback, useEffect, useState } from 'react'
import { createRecentFilesList, type RecentFilesList } from '@/settings/recent-files'
import type { RecentFileEntry } from '@/settings/settings-files'

const sharedList = createRecentFilesList()

// The recently imported files, empty until the first read has finished, and the way to add one.
export function useRecentFiles(list: RecentFilesList = sharedList) {
  const [recentFiles, setRecentFiles] = useState<RecentFileEntry[]>([])

  useEffect(() => {
    let mounted = true
    list.read().then(
      (stored) => {
        if (mounted) setRecentFiles(stored)
      },
      () => undefined,
    )
    return () => {
      mounted = false
    }
  }, [list])

  const addRecent = useCallback(
    async (entry: RecentFileEntry) => {
      const updated = await list.add(entry)
      if (updated) setRecentFiles(updated)
    },
    [list],
  )

  return { recentFiles, addRecent }
}
