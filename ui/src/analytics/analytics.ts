import { createAnalyticsClient } from '@/analytics/analytics-client'
import { browserStorages, loadAnalyticsLibrary } from '@/analytics/library'
import { commandClient } from '@/commands/command-client'
import { appConfig } from '@/config/app-config'
import { openStore } from '@/settings/key-value-store'

// The page's one analytics client.
export const analytics = createAnalyticsClient({
  ...appConfig.analytics,
  openStore,
  claimLaunch: commandClient.claimAnalyticsLaunch,
  loadLibrary: loadAnalyticsLibrary,
  storages: browserStorages,
})
