// Gives the tests the page's own analytics client, as the settings dialog and the views use it.
import { analytics } from '@/analytics/analytics'

declare global {
  interface Window {
    harness: typeof analytics
  }
}

window.harness = analytics
