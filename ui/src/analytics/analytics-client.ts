import {
  validateEvent,
  type AnalyticsEvent,
  type EventProperties,
} from '@/analytics/events'
import {
  libraryConfig,
  removeLibraryStorage,
  tearDownLibrary,
  type AnalyticsLibrary,
  type AnalyticsLibraryClass,
  type SendingFilter,
} from '@/analytics/library'
import type { OpenStore } from '@/settings/key-value-store'
import { ANALYTICS_CONSENT_KEY, SETTINGS_FILE } from '@/settings/settings-files'

export type Consent = 'granted' | 'denied'

export const CONSENT_SAVE_FAILED = 'analytics_preference_save_failed'

export interface AnalyticsClient {
  getConsent(): Promise<Consent>
  // Completes when the choice is stored; fails with CONSENT_SAVE_FAILED when it cannot be.
  setConsent(value: Consent): Promise<void>
  // Never fails; callers do not wait for it.
  track<E extends AnalyticsEvent>(event: E, properties?: EventProperties<E>): Promise<void>
}

export interface AnalyticsDependencies {
  projectKey: string
  apiHost: string
  uiHost: string
  openStore: OpenStore
  claimLaunch: () => Promise<boolean>
  loadLibrary: () => Promise<AnalyticsLibraryClass>
  storages: ReadonlyArray<() => Storage>
}

// Usage analytics that leave the program only after the user's consent, only as the fixed events,
// and never after the consent is withdrawn. Every consent change starts a new generation; work
// begun under an older one resumes after each wait only to find it may send nothing.
export function createAnalyticsClient(deps: AnalyticsDependencies): AnalyticsClient {
  const projectKey = deps.projectKey.trim()
  let heldConsent: Consent | null = null
  let generation = 0
  let writeChain: Promise<unknown> = Promise.resolve()
  let liveLibrary: AnalyticsLibrary | null = null
  let pendingStart: Promise<AnalyticsLibrary | null> | null = null

  const isActiveFor = (g: number) =>
    projectKey !== '' && heldConsent === 'granted' && generation === g

  async function readStoredConsent(): Promise<Consent> {
    try {
      const store = await deps.openStore(SETTINGS_FILE)
      return (await store.get(ANALYTICS_CONSENT_KEY)) === 'granted' ? 'granted' : 'denied'
    } catch {
      return 'denied'
    }
  }

  async function getConsent(): Promise<Consent> {
    if (heldConsent !== null) return heldConsent
    const g = generation
    const stored = await readStoredConsent()
    if (generation === g) heldConsent = stored
    return heldConsent ?? 'denied'
  }

  async function storeConsent(value: unknown): Promise<void> {
    if (value !== 'granted' && value !== 'denied') throw new Error(`Not a consent: ${String(value)}`)
    const store = await deps.openStore(SETTINGS_FILE)
    await store.set(ANALYTICS_CONSENT_KEY, value)
    await store.save()
  }

  function setConsent(value: Consent): Promise<void> {
    generation += 1
    const g = generation
    heldConsent = 'denied'
    const running = liveLibrary
    liveLibrary = null
    pendingStart = null
    if (running) tearDownLibrary(running)
    removeLibraryStorage(deps.storages)

    const write = writeChain.then(async () => {
      try {
        await storeConsent(value)
      } catch {
        await storeConsent('denied').catch(() => undefined)
        throw new Error(CONSENT_SAVE_FAILED)
      }
      if (generation === g) {
        heldConsent = value
        if (value === 'granted') void track('desktop_analytics_consent_granted')
      }
    })
    writeChain = write.catch(() => undefined)
    return write
  }

  function sendingFilter(g: number): SendingFilter {
    return (captured) => {
      if (!captured || !isActiveFor(g)) return null
      const validated = validateEvent(captured.event, captured.properties, 'lenient')
      if (!validated) return null
      const ownProperties = captured.properties ?? {}
      return {
        ...captured,
        properties: {
          ...validated,
          token: ownProperties.token,
          distinct_id: ownProperties.distinct_id,
          $process_person_profile: false,
          surface: 'desktop',
          $geoip_disable: true,
        },
      }
    }
  }

  async function startLibrary(g: number): Promise<AnalyticsLibrary | null> {
    let library: AnalyticsLibrary | null = null
    try {
      const Library = await deps.loadLibrary()
      if (!isActiveFor(g)) return null
      library = new Library()
      library.init(projectKey, libraryConfig(deps, sendingFilter(g)))
      if (!isActiveFor(g)) {
        tearDownLibrary(library)
        return null
      }
      library.opt_in_capturing({ captureEventName: false })
      liveLibrary = library
      return library
    } catch {
      if (library) tearDownLibrary(library)
      return null
    }
  }

  function libraryFor(g: number): Promise<AnalyticsLibrary | null> {
    if (!isActiveFor(g)) return Promise.resolve(null)
    if (liveLibrary) return Promise.resolve(liveLibrary)
    if (pendingStart) return pendingStart
    const start = startLibrary(g)
    pendingStart = start
    void start.finally(() => {
      if (pendingStart === start) pendingStart = null
    })
    return start
  }

  async function track(event: unknown, properties?: unknown): Promise<void> {
    try {
      const validated = validateEvent(event, properties, 'strict')
      if (!validated) return
      const g = generation
      if ((await getConsent()) !== 'granted' || !isActiveFor(g)) return
      if (event === 'desktop_app_opened') {
        if (!(await deps.claimLaunch())) return
        if (!isActiveFor(g)) return
      }
      const library = await libraryFor(g)
      if (!library || !isActiveFor(g)) return
      library.capture(event as string, { ...validated, surface: 'desktop', $geoip_disable: true })
    } catch {
      // Recording never reports a failure.
    }
  }

  return { getConsent, setConsent, track }
}
