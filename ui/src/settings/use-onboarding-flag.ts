import { useCallback, useEffect, useRef } from 'react'
import { useLatest } from '@/hooks/use-latest'
import { openStore as openSharedStore, type KeyValueStore, type OpenStore } from '@/settings/key-value-store'
import {
  ONBOARDING_COMPLETED_KEY,
  ONBOARDING_FILE,
  onboardingCompletedFrom,
} from '@/settings/settings-files'

// Reads once at mount whether the first-run welcome is done and calls `showWelcome` when it is
// not (also when the file cannot be read). `markComplete` stores it as done; a failure is ignored,
// so the welcome shows again at the next start.
export function useOnboardingFlag(showWelcome: () => void, openStore: OpenStore = openSharedStore) {
  const storeRef = useRef<KeyValueStore | null>(null)
  const showWelcomeRef = useLatest(showWelcome)

  useEffect(() => {
    let mounted = true
    const check = async () => {
      try {
        const store = await openStore(ONBOARDING_FILE)
        storeRef.current = store
        return onboardingCompletedFrom(await store.get(ONBOARDING_COMPLETED_KEY))
      } catch {
        return false
      }
    }
    void check().then((completed) => {
      if (mounted && !completed) showWelcomeRef.current()
    })
    return () => {
      mounted = false
    }
  }, [openStore, showWelcomeRef])

  const markComplete = useCallback(async () => {
    try {
      const store = storeRef.current ?? (await openStore(ONBOARDING_FILE))
      storeRef.current = store
      await store.set(ONBOARDING_COMPLETED_KEY, true)
      await store.save()
    } catch {
      // The welcome shows again next time.
    }
  }, [openStore])

  return { markComplete }
}
