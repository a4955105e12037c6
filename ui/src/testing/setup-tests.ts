import { cleanup } from '@testing-library/react'
import { afterEach, beforeEach } from 'vitest'
import { useEditorStore } from '@/stores/editor-store'
import { useFileListStore } from '@/stores/file-list-store'
import { useOnboardingStore } from '@/stores/onboarding-store'
import { useTrackHoverStore } from '@/stores/track-hover-store'
import { installFakeViewport, installResizeObserver } from '@/testing/viewport'

installResizeObserver()

beforeEach(() => {
  installFakeViewport()
})

afterEach(() => {
  cleanup()
  for (const store of [useFileListStore, useEditorStore, useOnboardingStore, useTrackHoverStore]) {
    store.setState(store.getInitialState(), true)
  }
  delete window.__COBBLESTRAND_BRIDGE__
})
