import { defineConfig, mergeConfig } from 'vitest/config'
import viteConfig from './vite.config'

export default mergeConfig(
  viteConfig,
  defineConfig({
    test: {
      environment: 'jsdom',
      include: ['src/**/*.test.{ts,tsx}'],
      setupFiles: ['src/testing/setup-tests.ts'],
      restoreMocks: true,
      // A busy machine (the whole test run at once) can slow a test that waits for views loaded on
      // first use well past the default five seconds.
      testTimeout: 20_000,
    },
  }),
)
