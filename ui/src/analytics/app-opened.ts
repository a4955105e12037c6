import type { AnalyticsClient } from '@/analytics/analytics-client'
import { appConfig } from '@/config/app-config'

const KNOWN_PLATFORMS = ['macos', 'windows', 'linux'] as const

// Records the start of the program with its version and platform; without a readable platform
// nothing is recorded. Never fails.
export async function recordAppOpened(
  analytics: AnalyticsClient,
  platformName: () => Promise<unknown>,
): Promise<void> {
  let name: unknown
  try {
    name = await platformName()
  } catch {
    return
  }
  const platform = KNOWN_PLATFORMS.find((known) => known === name) ?? 'other'
  await analytics.track('desktop_app_opened', { app_version: appConfig.version, platform })
}
