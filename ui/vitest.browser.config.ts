import { defineConfig, mergeConfig } from 'vitest/config'
import viteConfig from './vite.config'

const BROWSER_WORKERS = 3

// Browser tests: pages built from the front end's sources, opened in Debian's Chromium.
export default mergeConfig(
  viteConfig,
  defineConfig({
    test: {
      environment: 'node',
      include: ['tests/browser/**/*.test.ts'],
      globalSetup: ['tests/browser/global-setup.ts'],
      testTimeout: 60_000,
      // Each worker drives a Chromium of its own; the test run beside these counts them (see
      // cmake/frontend.cmake), so that the machine is not asked for more than it has.
      maxWorkers: BROWSER_WORKERS,
      hookTimeout: 180_000,
      // Pages in a busy machine's browser take their time; a condition is awaited this long.
      expect: { poll: { timeout: 15_000, interval: 100 } },
    },
  }),
)
