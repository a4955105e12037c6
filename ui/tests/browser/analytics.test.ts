import { afterEach, beforeEach, describe, expect, inject, it } from 'vitest'
import type { ReceivedRequest } from './servers'
import { FakeBackend } from '@/testing/fake-backend'
import { openChromium, type BrowserSession } from './chromium'

const analyticsUrl = () => inject('analyticsUrl')
const received = async (): Promise<ReceivedRequest[]> => (await fetch(`${analyticsUrl()}/__received`)).json()
const sentEvents = async () => (await received()).flatMap((request) => request.events)
const sentNames = async () => (await sentEvents()).map((event) => event.event)

const allowedExtras = ['token', 'distinct_id', '$process_person_profile', 'surface', '$geoip_disable']

let session: BrowserSession | undefined

beforeEach(async () => {
  await fetch(`${analyticsUrl()}/__reset`, { method: 'POST' })
})

afterEach(async () => {
  await session?.close()
  session = undefined
})

async function openHarness(backend: FakeBackend) {
  session = await openChromium({ backend })
  await session.page.goto(`${inject('pagesUrl')}/tests/browser/pages/analytics.html`)
  await session.page.waitForFunction(() => 'harness' in window)
  return session
}

const libraryRequested = (s: BrowserSession) => s.requests.some((url) => url.includes('/posthog-core-'))

const storedEntries = (s: BrowserSession) =>
  s.page.evaluate(() =>
    [...Object.keys(localStorage), ...Object.keys(sessionStorage)].filter(
      (name) => name.startsWith('ph_') || name.includes('sdk_consent'),
    ),
  )

describe('analytics in Chromium against a stand-in service', () => {
  it('sends nothing and never loads the library on a fresh installation', async () => {
    const backend = new FakeBackend()
    session = await openChromium({ backend })
    await session.page.goto(`${inject('pagesUrl')}/`)
    await session.page.waitForLoadState('networkidle')
    await session.page.goto(`${inject('pagesUrl')}/tests/browser/pages/analytics.html`)
    await session.page.waitForFunction(() => 'harness' in window)
    await session.page.evaluate(async () => {
      await window.harness.track('desktop_export_started', { format: 'gpx' })
      await window.harness.track('desktop_operation_completed', { operation: 'trim' })
    })
    await session.page.waitForTimeout(500)
    expect(await received()).toEqual([])
    expect(libraryRequested(session)).toBe(false)
    expect(backend.calls.map((call) => call.command)).not.toContain('claim_analytics_launch')
  })

  it('after consent sends only the listed events, and nothing after withdrawal', async () => {
    const backend = new FakeBackend()
    const s = await openHarness(backend)
    await s.page.evaluate(() => window.harness.setConsent('granted'))
    await expect.poll(sentNames).toEqual(['desktop_analytics_consent_granted'])
    expect(libraryRequested(s)).toBe(true)
    expect(backend.fileJson('settings.json')).toEqual({ analyticsConsent: 'granted' })

    await s.page.evaluate(async () => {
      const track = window.harness.track as (event: string, properties?: unknown) => Promise<void>
      await track('desktop_export_completed', { format: 'fit' })
      await track('desktop_export_completed', { format: 'fit', path: '/home/me/ride.fit' })
      await track('desktop_track_opened', {})
      await track('desktop_import_failed', { source: 'drop', format: 'gpx' })
    })
    await expect.poll(sentNames).toEqual(['desktop_analytics_consent_granted', 'desktop_export_completed'])
    const events = await sentEvents()
    for (const event of events) {
      for (const key of Object.keys(event.properties)) {
        expect(['format', ...allowedExtras]).toContain(key)
      }
      expect(event.properties).toMatchObject({ surface: 'desktop', $geoip_disable: true, $process_person_profile: false })
    }
    const firstIdentifier = events[0].properties.distinct_id
    expect(typeof firstIdentifier).toBe('string')
    expect(await storedEntries(s)).not.toEqual([])

    await s.page.evaluate(() => window.harness.setConsent('denied'))
    expect(await storedEntries(s)).toEqual([])
    await s.page.evaluate(() => window.harness.track('desktop_export_started', { format: 'gpx' }))
    await s.page.waitForTimeout(700)
    expect(await sentNames()).toEqual(['desktop_analytics_consent_granted', 'desktop_export_completed'])

    // A new grant gives the installation a new identifier.
    await s.page.evaluate(() => window.harness.setConsent('granted'))
    await expect.poll(async () => (await sentEvents()).length).toBe(3)
    expect((await sentEvents())[2].properties.distinct_id).not.toBe(firstIdentifier)
  })

  it('drops an event that waits for the library when consent is withdrawn meanwhile', async () => {
    const backend = new FakeBackend({ files: { 'settings.json': '{"analyticsConsent":"granted"}' } })
    const s = await openHarness(backend)
    await s.page.evaluate(async () => {
      const waiting = window.harness.track('desktop_export_started', { format: 'gpx' })
      await window.harness.setConsent('denied')
      await waiting
    })
    await s.page.waitForTimeout(700)
    expect(await received()).toEqual([])
    expect(await storedEntries(s)).toEqual([])
  })

  it('records the start of the program once per process, also across a reload', async () => {
    const backend = new FakeBackend({
      files: { 'settings.json': '{"analyticsConsent":"granted"}' },
      platform: 'linux',
    })
    session = await openChromium({ backend })
    await session.page.goto(`${inject('pagesUrl')}/`)
    await expect.poll(sentNames).toEqual(['desktop_app_opened'])
    expect((await sentEvents())[0].properties).toMatchObject({ app_version: '1.1.1', platform: 'linux' })
    await session.page.reload()
    await session.page.waitForLoadState('networkidle')
    await session.page.waitForTimeout(700)
    expect(await sentNames()).toEqual(['desktop_app_opened'])
  })

  it('reaches nothing outside the page in the real build, whose project key is empty', async () => {
    const backend = new FakeBackend({ files: { 'settings.json': '{"analyticsConsent":"granted"}' } })
    session = await openChromium({ backend })
    await session.page.goto(`${inject('distUrl')}/`)
    await session.page.waitForLoadState('networkidle')
    await session.page.waitForTimeout(500)
    const distOrigin = new URL(inject('distUrl')).origin
    expect(session.requests.filter((url) => !url.startsWith(distOrigin))).toEqual([])
    expect(libraryRequested(session)).toBe(false)
    expect(await session.page.evaluate(() => getComputedStyle(document.body).backgroundColor)).toBe('rgb(12, 25, 29)')
  })
})
