import { beforeEach, describe, expect, it, vi } from 'vitest'
import { createAnalyticsClient, type AnalyticsClient } from '@/analytics/analytics-client'
import { recordAppOpened } from '@/analytics/app-opened'
import {
  browserStorages,
  type AnalyticsLibrary,
  type AnalyticsLibraryClass,
  type CapturedEvent,
  type SendingFilter,
} from '@/analytics/library'
import { openStore } from '@/settings/key-value-store'
import { installFakeBackend, type FakeBackend, type FakeBackendOptions } from '@/testing/fake-backend'

// What left the program: every event that the library's sending filter let through.
let sent: CapturedEvent[]
// Requests that a torn-down library's queues would have flushed.
let flushed: unknown[]

class FakeLibrary implements AnalyticsLibrary {
  static instances: FakeLibrary[] = []
  token = ''
  config: Record<string, unknown> = {}
  calls: string[] = []
  __loaded = false
  __request_queue: unknown[] = ['pending']
  sendQueue = {
    waiting: ['queued event'] as unknown[],
    enqueue(request: unknown) {
      this.waiting.push(request)
    },
    unload() {
      flushed.push(...this.waiting)
    },
  }
  retryQueue = {
    waiting: ['retried event'] as unknown[],
    retriableRequest(request: unknown) {
      this.waiting.push(request)
    },
    unload() {
      flushed.push(...this.waiting)
    },
  }

  constructor() {
    FakeLibrary.instances.push(this)
  }
  init(token: string, config: Record<string, unknown>) {
    this.token = token
    this.config = config
    this.__loaded = true
  }
  capture(event: string, properties: Record<string, unknown>) {
    const record = { uuid: 'u-1', event, properties: { ...properties, token: this.token, distinct_id: 'device-1', $lib: 'web' } }
    const filtered = (this.config.before_send as SendingFilter)(record)
    if (filtered) sent.push(filtered)
  }
  opt_in_capturing(options: { captureEventName: false }) {
    this.calls.push(`opt_in:${String(options.captureEventName)}`)
  }
  opt_out_capturing() {
    this.calls.push('opt_out')
  }
  set_config(config: Record<string, unknown>) {
    this.calls.push(`set_config:${JSON.stringify(config)}`)
  }
  reset(resetDeviceId: boolean) {
    this.calls.push(`reset:${resetDeviceId}`)
  }
  clear_opt_in_out_capturing() {
    this.calls.push('clear_opt_in_out')
  }
  shutdown() {
    this.calls.push('shutdown')
    return Promise.reject(new Error('already shut down'))
  }
}

interface Setup {
  backend: FakeBackend
  client: AnalyticsClient
  loadLibrary: ReturnType<typeof vi.fn<() => Promise<AnalyticsLibraryClass>>>
  claimLaunch: ReturnType<typeof vi.fn<() => Promise<boolean>>>
}

function setUp(options: FakeBackendOptions & { projectKey?: string } = {}): Setup {
  const backend = installFakeBackend(options)
  const loadLibrary = vi.fn(() => Promise.resolve(FakeLibrary as AnalyticsLibraryClass))
  const claimLaunch = vi.fn(async () => (await window.__COBBLESTRAND_BRIDGE__!.invoke('claim_analytics_launch', {})) as boolean)
  const client = createAnalyticsClient({
    projectKey: options.projectKey ?? '  phc_test0key  ',
    apiHost: 'http://127.0.0.1:9/ingest',
    uiHost: 'http://127.0.0.1:9/ui',
    openStore,
    claimLaunch,
    loadLibrary,
    storages: browserStorages,
  })
  return { backend, client, loadLibrary, claimLaunch }
}

const consentFile = (consent: string) => ({ 'settings.json': JSON.stringify({ analyticsConsent: consent }) })
const settle = () => new Promise((resolve) => setTimeout(resolve, 0))
const sentNames = () => sent.map((event) => event.event)

beforeEach(() => {
  sent = []
  flushed = []
  FakeLibrary.instances = []
  localStorage.clear()
  sessionStorage.clear()
})

describe('analytics without consent', () => {
  it.each([
    ['no settings file', {}],
    ['a denied consent', consentFile('denied')],
    ['a consent that is not exactly "granted"', consentFile('Granted')],
    ['an unreadable settings file', { 'settings.json': '{"analyticsConsent": "granted"' }],
  ])('with %s loads and sends nothing, and never claims the launch', async (_, files) => {
    const { client, loadLibrary, claimLaunch } = setUp({ files })
    await recordAppOpened(client, async () => 'linux')
    await client.track('desktop_import_started', { source: 'dialog', format: 'unknown' })
    await expect(client.getConsent()).resolves.toBe('denied')
    expect(loadLibrary).not.toHaveBeenCalled()
    expect(claimLaunch).not.toHaveBeenCalled()
    expect(sent).toEqual([])
  })
})

describe('granting consent', () => {
  it('stores it, sends the grant first and then the listed events, with a library started once', async () => {
    const { backend, client, loadLibrary } = setUp({ files: { 'settings.json': '{"language":"de"}' } })
    await client.track('desktop_import_started', { source: 'drop', format: 'gpx' })
    await client.setConsent('granted')
    expect(backend.fileJson('settings.json')).toEqual({ language: 'de', analyticsConsent: 'granted' })
    await Promise.all([
      client.track('desktop_export_started', { format: 'fit' }),
      client.track('desktop_operation_completed', { operation: 'remove_spikes' }),
    ])
    await settle()
    expect(sentNames()).toEqual([
      'desktop_analytics_consent_granted',
      'desktop_export_started',
      'desktop_operation_completed',
    ])
    expect(sent[1]).toEqual({
      uuid: 'u-1',
      event: 'desktop_export_started',
      properties: {
        format: 'fit',
        token: 'phc_test0key',
        distinct_id: 'device-1',
        $process_person_profile: false,
        surface: 'desktop',
        $geoip_disable: true,
      },
    })
    expect(loadLibrary).toHaveBeenCalledTimes(1)
    const [library] = FakeLibrary.instances
    expect(library.token).toBe('phc_test0key')
    expect(library.config).toMatchObject({
      api_host: 'http://127.0.0.1:9/ingest',
      ui_host: 'http://127.0.0.1:9/ui',
      autocapture: false,
      person_profiles: 'never',
      persistence: 'localStorage',
      persistence_name: 'cobblestrand_desktop_analytics',
      consent_persistence_name: 'cobblestrand_desktop_sdk_consent',
      request_batching: false,
      opt_out_capturing_by_default: true,
      advanced_disable_flags: true,
    })
    expect(library.calls).toEqual(['opt_in:false'])
  })

  it('does not send an invalid event', async () => {
    const { client } = setUp({ files: consentFile('granted') })
    await client.track('desktop_export_completed', { format: 'gpx', path: '/home/me/ride.gpx' } as never)
    await client.track('desktop_export_completed', { format: 'kml' } as never)
    expect(sent).toEqual([])
  })

  it('with an empty project key is stored but sends nothing', async () => {
    const { backend, client, loadLibrary } = setUp({ projectKey: ' \t' })
    await client.setConsent('granted')
    await client.track('desktop_export_started', { format: 'gpx' })
    expect(backend.fileJson('settings.json')).toEqual({ analyticsConsent: 'granted' })
    await expect(client.getConsent()).resolves.toBe('granted')
    expect(loadLibrary).not.toHaveBeenCalled()
  })

  it('fails when it cannot be stored, tries to store "denied" and keeps analytics off', async () => {
    let failSave = true
    const { backend, client, loadLibrary } = setUp({
      storeFails: (operation) => operation === 'save' && failSave,
    })
    await expect(client.setConsent('granted')).rejects.toThrow('analytics_preference_save_failed')
    const written = backend.calls.filter((c) => c.command === 'plugin:store|set').map((c) => c.args.value)
    expect(written).toEqual(['granted', 'denied'])
    await client.track('desktop_export_started', { format: 'gpx' })
    await expect(client.getConsent()).resolves.toBe('denied')
    expect(loadLibrary).not.toHaveBeenCalled()
    failSave = false
    await client.setConsent('denied')
    expect(backend.fileJson('settings.json')).toEqual({ analyticsConsent: 'denied' })
  })

  it('stores quick changes in the order given; the last one decides', async () => {
    const { backend, client } = setUp()
    const changes = [client.setConsent('granted'), client.setConsent('denied')]
    await Promise.all(changes)
    const written = backend.calls.filter((c) => c.command === 'plugin:store|set').map((c) => c.args.value)
    expect(written).toEqual(['granted', 'denied'])
    expect(backend.fileJson('settings.json')).toEqual({ analyticsConsent: 'denied' })
    await settle()
    expect(sent).toEqual([])
  })
})

describe('the start event', () => {
  it('is sent once per process, with a known platform or "other"', async () => {
    const first = setUp({ files: consentFile('granted') })
    await recordAppOpened(first.client, async () => 'freebsd')
    expect(sent.map((e) => e.properties)).toEqual([
      expect.objectContaining({ app_version: '1.1.1', platform: 'other' }),
    ])
    // A reload of the page: a new client over the same process.
    const reloaded = createAnalyticsClient({
      projectKey: 'phc_test0key',
      apiHost: 'h',
      uiHost: 'u',
      openStore,
      claimLaunch: first.claimLaunch,
      loadLibrary: first.loadLibrary,
      storages: browserStorages,
    })
    await recordAppOpened(reloaded, async () => 'linux')
    expect(sent).toHaveLength(1)
  })

  it('of a run that started without consent is not sent after a later grant', async () => {
    const { client, claimLaunch } = setUp()
    await recordAppOpened(client, async () => 'linux')
    await client.setConsent('granted')
    await settle()
    expect(sentNames()).toEqual(['desktop_analytics_consent_granted'])
    expect(claimLaunch).not.toHaveBeenCalled()
  })

  it('is not recorded when the platform cannot be read', async () => {
    const { client, claimLaunch } = setUp({ files: consentFile('granted') })
    await recordAppOpened(client, () => Promise.reject(new Error('no os plug-in')))
    expect(claimLaunch).not.toHaveBeenCalled()
    expect(sent).toEqual([])
  })
})

describe('withdrawing consent', () => {
  it('while the library loads: the waiting event is not sent and no library is created', async () => {
    const { client, loadLibrary } = setUp({ files: consentFile('granted') })
    let finishLoading!: (library: AnalyticsLibraryClass) => void
    loadLibrary.mockReturnValueOnce(new Promise((resolve) => (finishLoading = resolve)))
    const waiting = client.track('desktop_export_started', { format: 'gpx' })
    await settle()
    await client.setConsent('denied')
    finishLoading(FakeLibrary)
    await waiting
    expect(FakeLibrary.instances).toEqual([])
    expect(sent).toEqual([])
  })

  it('tears the live library down without sending what it queued, and nothing leaves afterwards', async () => {
    const { client } = setUp({ files: consentFile('granted') })
    await client.track('desktop_export_started', { format: 'gpx' })
    const [library] = FakeLibrary.instances
    const filter = library.config.before_send as SendingFilter
    await client.setConsent('denied')
    expect(flushed).toEqual([])
    library.sendQueue.enqueue('late')
    library.retryQueue.retriableRequest('late')
    expect(library.sendQueue.waiting).toEqual([])
    expect(library.retryQueue.waiting).toEqual([])
    expect(library.__request_queue).toEqual([])
    expect(library.calls).toEqual([
      'opt_in:false',
      'opt_out',
      'set_config:{"disable_persistence":true}',
      'reset:true',
      'clear_opt_in_out',
      'shutdown',
    ])
    expect(library.__loaded).toBe(false)
    expect(filter({ event: 'desktop_export_started', properties: { format: 'gpx' } })).toBeNull()
    await client.track('desktop_export_completed', { format: 'gpx' })
    expect(sentNames()).toEqual(['desktop_export_started'])
  })

  it.each(['granted', 'denied'] as const)(
    'removes every stored entry of the library on a change to %s, also with no library running',
    async (value) => {
      const { client } = setUp()
      for (const storage of [localStorage, sessionStorage]) {
        storage.setItem('ph_cobblestrand_desktop_analytics', '{"distinct_id":"old"}')
        storage.setItem('ph_cobblestrand_desktop_analytics_window_id', 'w')
        storage.setItem('ph_cobblestrand_desktop_analytics_primary_window_exists', 'true')
        storage.setItem('cobblestrand_desktop_sdk_consent', '1')
        storage.setItem('ph_cobblestrand_desktop_analyticsX', 'not the library')
        storage.setItem('map-view', 'kept')
      }
      await client.setConsent(value)
      for (const storage of [localStorage, sessionStorage]) {
        expect(Object.keys(storage).sort()).toEqual(['map-view', 'ph_cobblestrand_desktop_analyticsX'])
      }
    },
  )

  it('and granting again starts a new library', async () => {
    const { client } = setUp({ files: consentFile('granted') })
    await client.track('desktop_export_started', { format: 'gpx' })
    await client.setConsent('denied')
    await client.setConsent('granted')
    await settle()
    expect(FakeLibrary.instances).toHaveLength(2)
    expect(sentNames()).toEqual(['desktop_export_started', 'desktop_analytics_consent_granted'])
  })
})
