import { readFileSync } from 'node:fs'
import { join } from 'node:path'
import { afterEach, describe, expect, inject, it } from 'vitest'
import type { TrackPointData, TrackSummary } from '@/commands/types'
import { FakeBackend, ok } from '@/testing/fake-backend'
import { openChromium, type BrowserSession } from './chromium'

let session: BrowserSession | undefined

afterEach(async () => {
  await session?.close()
  session = undefined
})

const RESOURCES = '/opt/cobblestrand'

// The points of the demo track that ships with the program, as the back end would send them.
function demoTrackPoints(): TrackPointData[] {
  const gpx = readFileSync(join(import.meta.dirname, '..', '..', '..', 'resources', 'demo-track.gpx'), 'utf8')
  return [...gpx.matchAll(/<trkpt lat="([-\d.]+)" lon="([-\d.]+)">(.*?)<\/trkpt>/g)].map(([, lat, lon, body]) => {
    const number = (tag: string) => {
      const match = new RegExp(`<(?:gpxtpx:)?${tag}>([^<]*)<`).exec(body)
      return match ? Number(match[1]) : null
    }
    return {
      lat: Number(lat),
      lon: Number(lon),
      elevation: number('ele'),
      heart_rate: number('hr'),
      cadence: number('cad'),
      power: null,
      speed: null,
      temperature: null,
      timestamp: /<time>([^<]*)</.exec(body)?.[1] ?? null,
    }
  })
}

const points = demoTrackPoints()

let imports = 0
const demoSummary = (): TrackSummary => ({
  id: `track_${++imports}`,
  name: 'Demo ride',
  activity_type: 'Ride',
  start_time: '2025-06-14T07:30:00Z',
  duration_seconds: 1795,
  distance_meters: 18_341,
  point_count: points.length,
  segment_count: 1,
  has_heart_rate: true,
  has_power: false,
  has_cadence: true,
  has_elevation: true,
  has_temperature: false,
  has_speed: false,
  source_path: `${RESOURCES}/resources/demo-track.gpx`,
  skipped_fit_records: 0,
})

// The front end at its first start, over a back end that holds the demo track.
async function openFirstStart() {
  const backend = new FakeBackend({
    commands: {
      'plugin:path|resolve_directory': () => ok(RESOURCES),
      import_file: () => ok(demoSummary()),
      get_track_data: () => ok(points),
      get_undo_redo_state: () =>
        ok({ can_undo: false, can_redo: false, undo_description: null, redo_description: null }),
      close_file: () => ok(null),
    },
  })
  session = await openChromium({ backend, width: 1280, height: 800 })
  const page = session.page
  await page.goto(`${inject('pagesUrl')}/`)
  await page.getByRole('dialog', { name: 'Welcome to Cobblestrand' }).waitFor()
  return { backend, page }
}

type Page = Awaited<ReturnType<typeof openFirstStart>>['page']

// What the tour shows: the popover's title, progress and buttons, and what it highlights.
function tourState(page: Page) {
  return page.evaluate(() => {
    const popover = document.querySelector<HTMLElement>('.driver-popover')
    if (!popover) return null
    const button = (name: string) => popover.querySelector<HTMLElement>(`.driver-popover-${name}-btn`)
    const shown = (element: HTMLElement | null) => element !== null && element.offsetParent !== null
    const active = document.querySelector('.driver-active-element')
    return {
      title: popover.querySelector('.driver-popover-title')?.textContent,
      progress: popover.querySelector('.driver-popover-progress-text')?.textContent,
      next: shown(button('next')) ? button('next')!.textContent : null,
      previous: shown(button('prev'))
        ? `${button('prev')!.textContent}${button('prev')!.classList.contains('driver-popover-btn-disabled') ? ' (disabled)' : ''}`
        : null,
      close: shown(button('close')),
      highlighted: active?.getAttribute('data-tour') ?? active?.getAttribute('data-tour-tool') ?? active?.id ?? null,
    }
  })
}

// Nothing of the tour library left: no overlay, popover or stand-in element, no classes.
const leftovers = (page: Page) =>
  page.evaluate(() => [
    ...[...document.querySelectorAll('.driver-overlay, .driver-popover, #driver-dummy-element')].map((e) => e.className || e.id),
    ...[...document.body.classList, ...document.documentElement.classList].filter((name) => name.startsWith('driver-')),
    ...[...document.querySelectorAll('.driver-active-element, .driver-no-interaction')].map(() => 'highlight'),
  ])

async function waitForStep(page: Page, title: string) {
  await expect.poll(async () => (await tourState(page))?.title).toBe(title)
  // The popover moves in over the library's animation; its place is final once it stands still.
  await expect
    .poll(() =>
      page.evaluate(
        () =>
          new Promise<string>((resolve) => {
            const where = () => JSON.stringify(document.querySelector('.driver-popover')?.getBoundingClientRect())
            const before = where()
            setTimeout(() => resolve(before === where() ? 'still' : 'moving'), 300)
          }),
      ),
    )
    .toBe('still')
}

const popoverBox = (page: Page) => page.locator('.driver-popover').boundingBox()

// The library ignores a key or a button pressed while a step is still moving in, which a busy
// machine can stretch past the popover's standing still; like a user, the test presses again until
// the tour has moved on. A press taken shows its step's title before the move ends, so a repeated
// press never skips a step.
async function advance(press: () => Promise<unknown>, movedOn: () => Promise<boolean>) {
  for (let attempt = 0; attempt < 20; attempt += 1) {
    await press().catch(() => undefined)
    try {
      await expect.poll(movedOn, { timeout: 1000 }).toBe(true)
      return
    } catch {
      // Not taken; press again.
    }
  }
  throw new Error('the tour did not move on')
}

const toStep = (page: Page, key: 'Next' | 'ArrowRight', title: string) =>
  advance(
    () => (key === 'Next' ? page.getByRole('button', { name: 'Next' }).click({ timeout: 2000 }) : page.keyboard.press(key)),
    async () => (await tourState(page))?.title === title,
  )

describe('the guided tour in Chromium', () => {
  it('walks from the welcome card through six steps on the demo track to the end card', async () => {
    const { backend, page } = await openFirstStart()
    await session!.screenshot('tour-0-welcome')
    await page.getByRole('button', { name: 'Start Tour' }).click()

    await waitForStep(page, 'Your Track on the Map')
    expect(await tourState(page)).toEqual({
      title: 'Your Track on the Map',
      progress: '1 / 6',
      next: 'Next',
      previous: 'Back (disabled)',
      close: true,
      highlighted: 'map-area',
    })
    expect(backend.calls.filter((call) => call.command === 'import_file').map((call) => call.args)).toEqual([
      { path: `${RESOURCES}/resources/demo-track.gpx` },
    ])
    // The theme's popover: its card colour, with the primary colour on Next.
    expect(
      await page.evaluate(() => {
        const popover = document.querySelector('.driver-popover')!
        return [
          getComputedStyle(popover).backgroundColor,
          getComputedStyle(popover.querySelector('.driver-popover-next-btn')!).backgroundColor,
          getComputedStyle(popover.querySelector('.driver-popover-prev-btn')!).backgroundColor,
        ]
      }),
    ).toEqual(['rgb(20, 37, 41)', 'rgb(77, 203, 178)', 'rgba(0, 0, 0, 0)'])
    await session!.screenshot('tour-1-map')

    await toStep(page, 'Next', 'Data Charts')
    await waitForStep(page, 'Data Charts')
    expect(await tourState(page)).toMatchObject({ progress: '2 / 6', previous: 'Back', highlighted: 'charts-area' })
    await session!.screenshot('tour-2-charts')

    await toStep(page, 'ArrowRight', 'Editing Tools')
    await waitForStep(page, 'Editing Tools')
    expect(await tourState(page)).toMatchObject({ progress: '3 / 6', highlighted: 'editing-toolbar' })
    await session!.screenshot('tour-3-toolbar')

    await toStep(page, 'Next', 'Try It: Detect GPS Spikes')
    await waitForStep(page, 'Try It: Detect GPS Spikes')
    expect(await tourState(page)).toEqual({
      title: 'Try It: Detect GPS Spikes',
      progress: '4 / 6',
      next: null,
      previous: 'Back',
      close: true,
      highlighted: 'spike-detection',
    })
    await session!.screenshot('tour-4-spike')
    // Had the key moved on, the tool would no longer be highlighted and its click would end the tour.
    await page.keyboard.press('ArrowRight')

    // The highlighted tool takes the click; the tour moves on once its panel is open.
    await page.getByRole('button', { name: 'Detect GPS spikes', exact: true }).click()
    await waitForStep(page, 'Export Your Track')
    expect(await tourState(page)).toMatchObject({ progress: '5 / 6', highlighted: 'export-button' })
    expect(await page.getByText('GPS Spike Detection').count()).toBe(1)
    await session!.screenshot('tour-5-export')

    await toStep(page, 'Next', "You're All Set!")
    await waitForStep(page, "You're All Set!")
    expect(await tourState(page)).toMatchObject({ progress: '6 / 6', next: 'Done', highlighted: 'driver-dummy-element' })
    // In the middle of the window.
    const box = (await popoverBox(page))!
    expect(Math.abs(box.x + box.width / 2 - 640)).toBeLessThan(2)
    expect(Math.abs(box.y + box.height / 2 - 400)).toBeLessThan(2)
    await session!.screenshot('tour-6-finish')

    await advance(
      () => page.getByRole('button', { name: 'Done' }).click({ timeout: 2000 }),
      async () => (await page.getByRole('dialog', { name: 'Tour Complete!' }).count()) === 1,
    )
    expect(await leftovers(page)).toEqual([])
    // The tour puts the tool away.
    expect(await page.getByText('GPS Spike Detection').count()).toBe(0)
    await session!.screenshot('tour-7-end-card')
    await page.getByRole('button', { name: 'Start Fresh' }).click()
    await page.getByText('Drop GPX or FIT files here').waitFor()
    expect(backend.calls.filter((call) => call.command === 'close_file').map((call) => call.args)).toEqual([
      { trackId: `track_${imports}` },
    ])
    // Six steps, each awaited until it stands still: a busy machine stretches that well past a
    // minute.
  }, 180_000)

  it.each([
    ['Escape', (page: Page) => page.keyboard.press('Escape')],
    ['a click on the dimmed sidebar', (page: Page) => page.mouse.click(100, 400)],
    ['the close button', (page: Page) => page.locator('.driver-popover-close-btn').click()],
  ])('ends with the end card on %s, also as soon as the tour shows', async (_, end) => {
    const { page } = await openFirstStart()
    await page.getByRole('button', { name: 'Start Tour' }).click()
    // While the library still moves the first step in, it ends a tour without telling it has.
    await expect.poll(async () => (await tourState(page))?.title).toBe('Your Track on the Map')
    await end(page)
    await page.getByRole('dialog', { name: 'Tour Complete!' }).waitFor()
    expect(await leftovers(page)).toEqual([])
    await page.getByRole('button', { name: 'Keep Demo Data' }).click()
    await expect.poll(() => page.getByRole('dialog').count()).toBe(0)
    expect(await page.getByRole('heading', { name: 'Demo ride' }).count()).toBe(1)
  })

  it('is called off by F1 on the toolbar step: the help sheet opens, the demo track stays, no end card', async () => {
    const { backend, page } = await openFirstStart()
    await page.getByRole('button', { name: 'Start Tour' }).click()
    await waitForStep(page, 'Your Track on the Map')
    await toStep(page, 'ArrowRight', 'Data Charts')
    await waitForStep(page, 'Data Charts')
    await toStep(page, 'ArrowRight', 'Editing Tools')
    await waitForStep(page, 'Editing Tools')
    await page.keyboard.press('F1')
    await page.getByRole('dialog', { name: 'Help & Tools Guide' }).waitFor()
    await expect.poll(() => leftovers(page)).toEqual([])
    expect(await page.getByRole('dialog', { name: 'Tour Complete!' }).count()).toBe(0)
    expect(backend.calls.filter((call) => call.command === 'close_file')).toEqual([])
    await page.keyboard.press('Escape')
    await expect.poll(() => page.getByRole('dialog').count()).toBe(0)
    // Every part of the page takes clicks again.
    await page.getByRole('button', { name: 'Crop section', exact: true }).click()
    expect(await page.getByRole('button', { name: 'Crop section', exact: true }).getAttribute('aria-pressed')).toBe('true')
  })
})
