import { cleanup, configure } from '@testing-library/react'
import { afterEach, beforeEach } from 'vitest'
import type { StoreApi } from 'zustand'
import { useEditorStore } from '@/stores/editor-store'
import { useFileListStore } from '@/stores/file-list-store'
import { useOnboardingStore } from '@/stores/onboarding-store'
import { useTrackHoverStore } from '@/stores/track-hover-store'
import { installFakeViewport, installResizeObserver } from '@/testing/viewport'

installResizeObserver()

// Views load as chunks of their own on first use; on a busy machine their first transform takes
// longer than the default second of `findBy` and `waitFor`.
configure({ asyncUtilTimeout: 5000 })

beforeEach(() => {
  installFakeViewport()
})

afterEach(() => {
  cleanup()
  const reset = <T,>(store: StoreApi<T>) => store.setState(store.getInitialState(), true)
  reset(useFileListStore)
  reset(useEditorStore)
  reset(useOnboardingStore)
  reset(useTrackHoverStore)
  delete window.__COBBLESTRAND_BRIDGE__
})
