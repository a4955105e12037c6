import './styles/index.css'
import { StrictMode } from 'react'
import { createRoot } from 'react-dom/client'
import { I18nextProvider } from 'react-i18next'
import { analytics } from '@/analytics/analytics'
import { recordAppOpened } from '@/analytics/app-opened'
import { AppRoot } from '@/app/app-root'
import { restoreOpenTracks } from '@/files/restore-open-tracks'
import { i18n } from '@/i18n/i18n'
import { chooseStartLanguage } from '@/i18n/language-choice'
import { osPlatform } from '@/os/os-plugin'

// The first frame already shows the chosen language and the tracks the back end still holds;
// nothing that fails here stops the mount.
async function start() {
  const restoring = restoreOpenTracks()
  try {
    await chooseStartLanguage(i18n)
  } catch {
    // English stays active.
  }
  await restoring
  void recordAppOpened(analytics, osPlatform)
  createRoot(document.getElementById('root')!).render(
    <StrictMode>
      <I18nextProvider i18n={i18n}>
        <AppRoot />
      </I18nextProvider>
    </StrictMode>,
  )
}

void start()
