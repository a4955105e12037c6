import { cleanup } from '@testing-library/react'
import { afterEach, beforeEach } from 'vitest'
import { installFakeViewport, installResizeObserver } from '@/testing/viewport'

installResizeObserver()

beforeEach(() => {
  installFakeViewport()
})

afterEach(() => {
  cleanup()
  delete window.__COBBLESTRAND_BRIDGE__
})
