import type { Page } from 'playwright-core'
import { afterEach, describe, expect, inject, it } from 'vitest'
import type { TrackPointData } from '@/commands/types'
import { FakeBackend } from '@/testing/fake-backend'
import { trackPoint } from '@/testing/track-fixtures'
import { openChromium, type BrowserSession } from './chromium'

let session: BrowserSession | undefined

afterEach(async () => {
  await session?.close()
  session = undefined
})

// West to east, climbing from 100 to 200 m, with a heart rate that rises from 100 to 180 bpm.
function eastward(count: number, values: (n: number) => Partial<TrackPointData> = () => ({})): TrackPointData[] {
  return Array.from({ length: count }, (_, n) =>
    trackPoint(46.5, 7 + n * 0.001, {
      elevation: 100 + (100 * n) / (count - 1),
      heart_rate: Math.round(100 + (80 * n) / (count - 1)),
      ...values(n),
    }),
  )
}

async function openMap(track: TrackPointData[], backend?: FakeBackend) {
  session = await openChromium({ width: 900, height: 700, backend })
  const page = session.page
  await page.goto(`${inject('pagesUrl')}/tests/browser/pages/map.html`)
  await page.waitForFunction(() => 'mapHarness' in window)
  await page.evaluate((list) => window.mapHarness.setTrack(list), track)
  await page.locator('.leaflet-container').waitFor()
  await settled(page)
  return page
}

// Every pending frame drawn, the line included.
async function settled(page: Page) {
  await page.evaluate(() => window.mapHarness.settled())
}

async function pagePoint(page: Page, lat: number, lon: number): Promise<[number, number]> {
  return page.evaluate(([a, b]) => window.mapHarness.pagePoint(a, b), [lat, lon] as const)
}

// The colour of the track line's canvas at a place on the page, as #rrggbb, or null where the
// line leaves the canvas clear.
async function lineColourAt(page: Page, [x, y]: [number, number]): Promise<string | null> {
  return page.evaluate(
    ([px, py]) => {
      const canvas = document.querySelector<HTMLCanvasElement>('.leaflet-cobblestrand-track-line-pane canvas')!
      const box = canvas.getBoundingClientRect()
      const scale = canvas.width / box.width
      const [r, g, b, a] = canvas
        .getContext('2d')!
        .getImageData(Math.floor((px - box.left) * scale), Math.floor((py - box.top) * scale), 1, 1).data
      return a === 0 ? null : `#${[r, g, b].map((c) => c.toString(16).padStart(2, '0')).join('')}`
    },
    [x, y] as const,
  )
}

// Colours as drawn: the line blends between neighbouring points, so a pixel on a point may be a
// step or two of the colour table away from the point's own colour.
function closeColour(expected: string, tolerance = 6) {
  const channels = (hex: string) => [1, 3, 5].map((i) => Number.parseInt(hex.slice(i, i + 2), 16))
  return {
    asymmetricMatch: (actual: unknown) =>
      typeof actual === 'string' &&
      channels(actual).every((value, i) => Math.abs(value - channels(expected)[i]) <= tolerance),
    toString: () => `a colour within ${tolerance} of ${expected}`,
    toAsymmetricMatcher: () => `closeColour(${expected})`,
  }
}

async function hoverState(page: Page) {
  return page.evaluate(() => {
    const { hoverPointIndex, hoverSource } = window.mapHarness.hover.getState()
    return { index: hoverPointIndex, source: hoverSource }
  })
}

async function editorState(page: Page) {
  return page.evaluate(() => {
    const { selectionStart, selectionEnd, isPreviewActive, markedPoints } = window.mapHarness.editor.getState()
    return { start: selectionStart, end: selectionEnd, preview: isPreviewActive, marked: [...markedPoints] }
  })
}

async function setTool(page: Page, tool: string | null) {
  await page.evaluate((id) => window.mapHarness.editor.getState().setActiveTool(id as never), tool)
  await settled(page)
}

async function clickTrackPoint(page: Page, track: TrackPointData[], index: number, offsetY = 0) {
  const [x, y] = await pagePoint(page, track[index].lat, track[index].lon)
  await page.mouse.click(x, y + offsetY)
  await settled(page)
}

describe('the track line in Chromium', () => {
  it('is coloured by the active channel, counting missing values as 0, and recolours from the chips', async () => {
    // Point 60 has no elevation: the range runs from 0 to 200 m.
    const track = eastward(101, (n) => (n === 60 ? { elevation: null } : {}))
    const page = await openMap(track)
    const colourOf = async (index: number) => lineColourAt(page, await pagePoint(page, track[index].lat, track[index].lon))
    // 150 m of 0..200 m, the missing point itself, 200 m.
    expect([await colourOf(50), await colourOf(60), await colourOf(99)]).toEqual([
      closeColour('#f27128'),
      closeColour('#2563eb'),
      closeColour('#ef4544'),
    ])
    expect(await colourOf(0)).not.toBeNull()
    await session!.screenshot('map-line-elevation')

    const chips = page.locator('[data-slot=gradient-channel-picker] button')
    expect(await chips.allInnerTexts()).toEqual(['Elev', 'HR'])
    expect(await chips.nth(1).getAttribute('title')).toBe('Color track by HR')
    await chips.nth(1).click()
    await settled(page)
    // 100 bpm is the low end, 140 the middle.
    expect([await colourOf(1), await colourOf(50)]).toEqual([closeColour('#27c45c'), closeColour('#f59e0b')])
    expect(await chips.nth(1).getAttribute('style')).toContain('background-color: rgb(239, 68, 68)')
    expect(await chips.nth(0).getAttribute('style')).not.toContain('background-color')
    await session!.screenshot('map-line-heart-rate')
  })

  it('draws a flat track in the palette’s middle colour and one without the chosen channel by elevation', async () => {
    // The same positions throughout, so that the view stays as the tracks change.
    const flat = eastward(101, () => ({ elevation: 300, heart_rate: null }))
    const page = await openMap(flat)
    expect(await page.locator('[data-slot=gradient-channel-picker]').count()).toBe(0)
    expect(await lineColourAt(page, await pagePoint(page, flat[25].lat, flat[25].lon))).toBe('#f59e0b')

    // Heart rate chosen on a ride; a walk without it climbs from blue to red all the same, and the
    // ride is drawn by heart rate again.
    const ride = eastward(101, (n) => ({ elevation: 100, heart_rate: n < 50 ? 100 : 180 }))
    await page.evaluate((list) => window.mapHarness.setTrack(list), ride)
    await settled(page)
    await page.locator('[data-slot=gradient-channel-picker] button', { hasText: 'HR' }).click()
    await settled(page)
    const rideColours = async () => [
      await lineColourAt(page, await pagePoint(page, ride[10].lat, ride[10].lon)),
      await lineColourAt(page, await pagePoint(page, ride[90].lat, ride[90].lon)),
    ]
    expect(await rideColours()).toEqual([closeColour('#22c55e'), closeColour('#ef4444')])
    const walk = eastward(101, () => ({ heart_rate: null }))
    await page.evaluate((list) => window.mapHarness.setTrack(list), walk)
    await settled(page)
    expect([
      await lineColourAt(page, await pagePoint(page, walk[1].lat, walk[1].lon)),
      await lineColourAt(page, await pagePoint(page, walk[99].lat, walk[99].lon)),
    ]).toEqual([closeColour('#2563eb'), closeColour('#ef4444')])
    expect(await page.evaluate(() => window.mapHarness.hover.getState().activeGradientChannel)).toBe('heart_rate')
    await page.evaluate((list) => window.mapHarness.setTrack(list), ride)
    await settled(page)
    expect(await rideColours()).toEqual([closeColour('#22c55e'), closeColour('#ef4444')])
    expect(await page.locator('[data-slot=gradient-channel-picker] button', { hasText: 'HR' }).getAttribute('style')).toContain(
      'background-color: rgb(239, 68, 68)',
    )
  })

  it('hovers the nearest point on the band along the line and lets go off it', async () => {
    const track = eastward(101)
    const page = await openMap(track)
    const [x, y] = await pagePoint(page, track[40].lat, track[40].lon)
    await page.mouse.move(x, y + 3)
    expect(await hoverState(page)).toEqual({ index: 40, source: 'map' })
    const tooltip = page.locator('.track-hover-tooltip')
    await tooltip.waitFor()
    expect((await tooltip.innerText()).split('\n')).toEqual([
      expect.stringMatching(/^3\.0\d km$/),
      'Elev: 140 m',
      'HR: 132 bpm',
    ])
    expect(await page.locator('.leaflet-container').evaluate((map) => getComputedStyle(map).cursor)).toBe('pointer')
    await session!.screenshot('map-hover')

    const [nextX] = await pagePoint(page, track[41].lat, track[41].lon)
    await page.mouse.move(nextX, y - 2)
    expect(await hoverState(page)).toEqual({ index: 41, source: 'map' })
    // Outside the 7 px band: the hover ends.
    await page.mouse.move(nextX, y + 5)
    expect(await hoverState(page)).toEqual({ index: null, source: null })
    // The library fades the tooltip out.
    await expect.poll(() => tooltip.count()).toBe(0)
  })

  it('gives a spot recorded twice to the earlier point, by hover and by click', async () => {
    // Out and back along the same road: points 3 and 7 are the same spot.
    const road = [0, 1, 2, 3, 4, 5, 4, 3, 2].map((n) => trackPoint(46.5, 7 + n * 0.01, { elevation: 500 }))
    const page = await openMap(road)
    const [x, y] = await pagePoint(page, road[7].lat, road[7].lon)
    await page.mouse.move(x, y)
    expect(await hoverState(page)).toEqual({ index: 3, source: 'map' })
    await setTool(page, 'split')
    await page.mouse.click(x, y)
    expect((await editorState(page)).start).toBe(3)
  })

  it('shows the tooltip above the hovered point, and below it where the top of the map would cut it off (screenshot)', async () => {
    const track = eastward(30)
    const page = await openMap(track)
    const map = (await page.locator('.leaflet-container').boundingBox())!
    const tooltip = page.locator('.track-hover-tooltip')
    // The tooltip's box and its arrow's tip, against the point's place on the page.
    const placed = async (index: number) => {
      await page.evaluate((i) => window.mapHarness.hover.getState().setHoverPoint(i, 0, 'chart'), index)
      await tooltip.waitFor()
      await settled(page)
      const [, y] = await pagePoint(page, track[index].lat, track[index].lon)
      const box = (await tooltip.boundingBox())!
      return { y, top: box.y, bottom: box.y + box.height }
    }
    const middle = await placed(12)
    expect(middle.bottom).toBeLessThan(middle.y - 10)

    // The point 20 px under the map's top edge, for points of the north of a track.
    await page.evaluate(([lat, lon]) => window.mapHarness.placeAt(lat, lon, 200, 20), [track[20].lat, track[20].lon] as const)
    await settled(page)
    const north = await placed(20)
    expect(north.top).toBeGreaterThan(north.y + 10)
    expect(north.top).toBeGreaterThanOrEqual(map.y)
    expect(await tooltip.innerText()).toMatch(/^\d\.\d\d km\nElev: \d+ m\nHR: \d+ bpm$/)
    expect(
      await tooltip.evaluate((element) => getComputedStyle(element, '::before').borderBottomColor),
    ).toBe(await tooltip.evaluate((element) => getComputedStyle(element).backgroundColor))
    await session!.screenshot('map-hover-tooltip-below')

    // With the map panned down, the same point has room above it again.
    await page.evaluate(([lat, lon]) => window.mapHarness.placeAt(lat, lon, 200, 200), [track[20].lat, track[20].lon] as const)
    await settled(page)
    const panned = await placed(20)
    expect(panned.bottom).toBeLessThan(panned.y - 10)
  })

  it('shows the point hovered in a chart, without taking the hover', async () => {
    const track = eastward(30)
    const page = await openMap(track)
    await page.evaluate(() => window.mapHarness.hover.getState().setHoverPoint(12, 0, 'chart'))
    await expect.poll(() => page.locator('.track-hover-tooltip').innerText()).toContain('Elev: 141 m')
    const marker = page.locator('.leaflet-overlay-pane path[fill="#3b82f6"]')
    const box = (await marker.boundingBox())!
    const [x, y] = await pagePoint(page, track[12].lat, track[12].lon)
    expect([box.x + box.width / 2, box.y + box.height / 2]).toEqual([expect.closeTo(x, 0), expect.closeTo(y, 0)])
    // Hovering elsewhere on the map does not clear the chart's hover.
    await page.mouse.move(100, 100)
    expect(await hoverState(page)).toEqual({ index: 12, source: 'chart' })
    await page.evaluate(() => window.mapHarness.hover.getState().setHoverPoint(99, 0, 'chart'))
    await expect.poll(() => page.locator('.track-hover-tooltip').count()).toBe(0)
  })
})

describe('picking points on the map in Chromium', () => {
  it('picks for each tool through the line, never off it or without a tool', async () => {
    const track = eastward(101)
    const page = await openMap(track)
    await clickTrackPoint(page, track, 30)
    expect(await editorState(page)).toEqual({ start: null, end: null, preview: false, marked: [] })

    await setTool(page, 'trim-start')
    await clickTrackPoint(page, track, 30, 20)
    expect(await editorState(page)).toEqual({ start: null, end: null, preview: false, marked: [] })
    await clickTrackPoint(page, track, 30)
    expect(await editorState(page)).toEqual({ start: 30, end: null, preview: true, marked: [] })
    // The dashed part and the marker lie over the line and let the next pick through.
    await clickTrackPoint(page, track, 20)
    expect((await editorState(page)).start).toBe(20)
    await clickTrackPoint(page, track, 10)
    expect((await editorState(page)).start).toBe(10)
    await session!.screenshot('map-trim-start')
    const dashed = page.locator('.leaflet-overlay-pane path[stroke-dasharray="8 4"]')
    expect(await dashed.count()).toBe(1)

    await setTool(page, 'remove-points')
    await clickTrackPoint(page, track, 50)
    await clickTrackPoint(page, track, 60)
    await clickTrackPoint(page, track, 50)
    expect((await editorState(page)).marked).toEqual([60])
    // A further mark adds its marker and leaves the one there alone; each unmark takes only its own.
    const markers = page.locator('.leaflet-overlay-pane path[stroke="#ef4444"]')
    await expect.poll(() => markers.count()).toBe(1)
    await markers.first().evaluate((marker) => marker.setAttribute('data-first-mark', ''))
    await clickTrackPoint(page, track, 70)
    await clickTrackPoint(page, track, 80)
    await expect.poll(() => markers.count()).toBe(3)
    await clickTrackPoint(page, track, 70)
    expect((await editorState(page)).marked).toEqual([60, 80])
    await expect.poll(() => markers.count()).toBe(2)
    expect(await page.locator('[data-first-mark]').count()).toBe(1)

    await setTool(page, 'crop')
    await clickTrackPoint(page, track, 70)
    expect(await page.locator('.crop-handle').count()).toBe(0)
    await clickTrackPoint(page, track, 20)
    expect(await editorState(page)).toEqual({ start: 20, end: 70, preview: true, marked: [] })
    expect(await page.locator('.crop-handle-start').count()).toBe(1)
    expect(await page.locator('.crop-handle-end').count()).toBe(1)
    await session!.screenshot('map-crop')
    // A third pick starts over: nothing of the crop is drawn until the next.
    await clickTrackPoint(page, track, 40)
    expect(await editorState(page)).toEqual({ start: 40, end: null, preview: false, marked: [] })
    expect(await page.locator('.crop-handle').count()).toBe(0)
    expect(await dashed.count()).toBe(0)
  })

  it('moves the crop ends by dragging their handles, keeping start before end on the track', async () => {
    const track = eastward(101)
    const page = await openMap(track)
    await setTool(page, 'crop')
    await clickTrackPoint(page, track, 20)
    await clickTrackPoint(page, track, 60)
    const drag = async (handle: string, to: number, offsetY = 0) => {
      const box = (await page.locator(handle).boundingBox())!
      const [x, y] = await pagePoint(page, track[to].lat, track[to].lon)
      await page.mouse.move(box.x + box.width / 2, box.y + box.height / 2)
      await page.mouse.down()
      await page.mouse.move(x, y + offsetY, { steps: 8 })
      await page.mouse.up()
      await settled(page)
    }
    await drag('.crop-handle-start', 35, 40)
    expect(await editorState(page)).toMatchObject({ start: 35, end: 60 })
    await drag('.crop-handle-start', 80)
    expect(await editorState(page)).toMatchObject({ start: 59, end: 60 })
    await drag('.crop-handle-end', 10)
    expect(await editorState(page)).toMatchObject({ start: 59, end: 60 })
    await drag('.crop-handle-end', 100, -30)
    expect(await editorState(page)).toMatchObject({ start: 59, end: 100 })
    // Past the last point the handle lands on it, not beyond.
    const [lastX, lastY] = await pagePoint(page, track[100].lat, track[100].lon)
    const end = (await page.locator('.crop-handle-end').boundingBox())!
    expect([end.x + 8, end.y + 8]).toEqual([expect.closeTo(lastX, 0), expect.closeTo(lastY, 0)])
  })
})

function previewPoints(lat: number, count: number): TrackPointData[] {
  return Array.from({ length: count }, (_, n) => trackPoint(lat, 8 + n * 0.002))
}

describe('the map around the track in Chromium', () => {
  it('shows the merge preview’s lines over the track, with toggles that refit the view', async () => {
    const track = eastward(50)
    const page = await openMap(track)
    const preview = {
      primary_points: previewPoints(46.6, 20),
      secondary_points: previewPoints(46.7, 20),
      merged_points: previewPoints(46.65, 30),
      merge_type: 'Overlay',
      overlap_ratio: 0.5,
      primary_channels: [],
      secondary_channels: [],
      merged_channels: [],
    }
    await setTool(page, 'merge')
    await page.evaluate((value) => window.mapHarness.editor.getState().setMergePreview(value as never), preview)
    await settled(page)
    const lines = page.locator('.leaflet-overlay-pane path:not([fill="#3b82f6"])[stroke-linejoin]')
    const strokes = () =>
      page.$$eval('.leaflet-overlay-pane path', (paths) =>
        paths.filter((path) => path.getAttribute('fill') === 'none').map((path) => path.getAttribute('stroke')),
      )
    await expect.poll(strokes).toEqual(['#3b82f6', '#f97316', '#22c55e'])
    expect(await lines.first().evaluate((path) => getComputedStyle(path).pointerEvents)).toBe('none')
    const view = () => page.evaluate(() => window.mapHarness.view())
    // The view shows all three lines, which lie east and north of the track.
    const shown = (await view()).bounds
    expect(shown[2]).toBeGreaterThan(46.7)
    expect(shown[3]).toBeGreaterThan(8.058)
    const toggles = page.locator('[data-slot=merge-layer-toggles]')
    expect(await toggles.innerText()).toBe('Primary\nSecondary\nMerged')
    await session!.screenshot('map-merge-preview')

    await toggles.getByText('Primary').click()
    await toggles.getByText('Secondary').click()
    await settled(page)
    expect(await strokes()).toEqual(['#22c55e'])
    const mergedOnly = (await view()).bounds
    await toggles.getByText('Merged').click()
    await settled(page)
    expect(await strokes()).toEqual([])
    expect((await view()).bounds).toEqual(mergedOnly)

    await toggles.getByText('Secondary').click()
    await settled(page)
    expect(await strokes()).toEqual(['#f97316'])
    const [south, west, north, east] = (await view()).bounds
    expect([south < 46.7, north > 46.7, west < 8, east > 8.038]).toEqual([true, true, true, true])
    // Fitted to the one line: much closer than before.
    expect(north - south).toBeLessThan((shown[2] - shown[0]) / 2)
  })

  it('keeps the base-layer switcher usable during a merge preview, with the layer toggles below it (screenshot)', async () => {
    const page = await openMap(eastward(50))
    await setTool(page, 'merge')
    await page.evaluate(
      (points) =>
        window.mapHarness.editor.getState().setMergePreview({
          primary_points: points,
          secondary_points: points,
          merged_points: points,
          merge_type: 'Overlay',
          overlap_ratio: 1,
          primary_channels: [],
          secondary_channels: [],
          merged_channels: [],
        }),
      previewPoints(46.6, 20),
    )
    await settled(page)
    const switcher = (await page.locator('.leaflet-control-layers').boundingBox())!
    const toggles = (await page.locator('[data-slot=merge-layer-toggles]').boundingBox())!
    expect(toggles.y).toBeGreaterThanOrEqual(switcher.y + switcher.height)
    expect(toggles.x + toggles.width).toBeCloseTo(switcher.x + switcher.width, 0)

    // Opened, the switcher lies over the toggles and takes the pointer.
    await page.locator('.leaflet-control-layers').hover()
    await session!.screenshot('map-merge-preview-switcher')
    await page.getByLabel('Street').check()
    expect(await page.getByLabel('Street').isChecked()).toBe(true)
    // The toggles still answer once it has closed again.
    await page.mouse.move(300, 300)
    await page.locator('[data-slot=merge-layer-toggles]').getByText('Merged').click()
    expect(await page.evaluate(() => window.mapHarness.editor.getState().mergeShowMerged)).toBe(false)
  })

  it('fits, draws and marks only the points with a place on the earth, however far off one lies (screenshot)', async () => {
    const track = eastward(41)
    const page = await openMap(track)
    const view = () => page.evaluate(() => window.mapHarness.view())
    const fitted = await view()
    const colourOf = async (index: number) => lineColourAt(page, await pagePoint(page, track[index].lat, track[index].lon))
    const hoverMarker = page.locator('.leaflet-overlay-pane path[fill="#3b82f6"]')
    const spikeMarkers = page.locator('.leaflet-overlay-pane path[stroke="#ef4444"]')
    const spikeAt = (index: number, lat: number, lon: number) => ({
      point_index: index,
      segment_index: 0,
      local_index: index,
      lat,
      lon,
      distance_from_prev: 1e7,
      distance_from_next: 1e7,
      implied_speed: null,
      severity: 1,
    })
    for (const [what, moved] of [
      ['a longitude of 1e20', { lon: 1e20 }],
      ['a longitude of -1.79e308', { lon: -1.79e308 }],
      ['a latitude of 1e5', { lat: 1e5 }],
      ['no latitude (NaN)', { lat: Number.NaN }],
      ['a longitude past the date line', { lon: 180.5 }],
    ] as const) {
      // A new map, which fits the track as it is made.
      await page.evaluate(() => window.mapHarness.setTrack([]))
      await settled(page)
      const changed = track.map((point, n) => (n === 20 ? { ...point, ...moved } : point))
      await page.evaluate((list) => window.mapHarness.setTrack(list), changed)
      await settled(page)
      const shown = await view()
      expect([shown.zoom, shown.center.lat, shown.center.lng], what).toEqual([
        fitted.zoom,
        expect.closeTo(fitted.center.lat, 4),
        expect.closeTo(fitted.center.lng, 4),
      ])
      // The line runs on from point 19 to point 21.
      expect([await colourOf(19), await colourOf(20), await colourOf(21)], what).not.toContain(null)
      // Only the tiles of that view, a few dozen at most.
      expect(await page.locator('.leaflet-tile-pane img').count(), what).toBeLessThan(60)

      // The point is still the track's: hovered in a chart it has no marker on the map, the
      // points around it have; as a spike candidate it is listed but not drawn.
      await page.evaluate(() => window.mapHarness.hover.getState().setHoverPoint(20, 0, 'chart'))
      await settled(page)
      expect(await hoverMarker.count(), what).toBe(0)
      await page.evaluate(() => window.mapHarness.hover.getState().setHoverPoint(21, 0, 'chart'))
      await expect.poll(() => hoverMarker.count()).toBe(1)
      await page.evaluate(() => window.mapHarness.hover.getState().clearHover())
      await setTool(page, 'spike-detection')
      await page.evaluate(
        (candidates) => window.mapHarness.editor.getState().setSpikeCandidates(candidates),
        [spikeAt(20, changed[20].lat, changed[20].lon), spikeAt(5, track[5].lat, track[5].lon)],
      )
      await settled(page)
      expect(await spikeMarkers.count(), what).toBe(1)
      if (what === 'a longitude of 1e20') await session!.screenshot('map-point-off-the-earth')
      await setTool(page, null)
    }

    // A merge preview's lines and its fit leave such points out as well.
    const off = (points: TrackPointData[]) => points.map((point, n) => (n === 5 ? { ...point, lon: 1e20 } : point))
    await setTool(page, 'merge')
    await page.evaluate(
      (value) => window.mapHarness.editor.getState().setMergePreview(value as never),
      {
        primary_points: off(previewPoints(46.6, 20)),
        secondary_points: off(previewPoints(46.7, 20)),
        merged_points: off(previewPoints(46.65, 30)),
        merge_type: 'Overlay',
        overlap_ratio: 0.5,
        primary_channels: [],
        secondary_channels: [],
        merged_channels: [],
      },
    )
    await settled(page)
    await expect
      .poll(() => page.$$eval('.leaflet-overlay-pane path[fill=none]', (paths) => paths.map((path) => path.getAttribute('stroke'))))
      .toEqual(['#3b82f6', '#f97316', '#22c55e'])
    const [south, west, north, east] = (await view()).bounds
    expect([south > 46, north < 47.5, west > 6.5, east < 8.5]).toEqual([true, true, true, true])
    expect(await page.locator('.leaflet-tile-pane img').count()).toBeLessThan(60)
  })

  it('resets the view to the same fit as the first one, and is disabled without points', async () => {
    const track = eastward(80)
    const page = await openMap(track)
    const view = () => page.evaluate(() => window.mapHarness.view())
    const fitted = await view()
    await page.evaluate(() => window.mapHarness.setView(40, 2, 9))
    const reset = page.getByRole('button', { name: 'Reset view' })
    expect(await reset.getAttribute('title')).toBe('Reset view')
    await reset.click()
    await expect.poll(async () => (await view()).zoom).toBe(fitted.zoom)
    // The same fit, to the pixel that the library rounds a pan to.
    await expect
      .poll(async () => (await view()).center)
      .toEqual({ lat: expect.closeTo(fitted.center.lat, 4), lng: expect.closeTo(fitted.center.lng, 4) })
    // Its clicks neither zoom nor pan the map, and it sits under the zoom control.
    await reset.dblclick()
    expect((await view()).zoom).toBe(fitted.zoom)
    const zoomBox = (await page.locator('.leaflet-control-zoom').boundingBox())!
    const resetBox = (await reset.boundingBox())!
    expect(resetBox.x).toBe(zoomBox.x + 2)
    expect(resetBox.y).toBeGreaterThanOrEqual(zoomBox.y + zoomBox.height)
    expect(resetBox.y).toBeLessThan(zoomBox.y + zoomBox.height + 6)
    expect([resetBox.width, resetBox.height]).toEqual([30, 30])

    await page.evaluate(() => window.mapHarness.setTrack([]))
    await settled(page)
    const disabled = page.getByRole('button', { name: 'Reset view' })
    expect(await disabled.getAttribute('aria-disabled')).toBe('true')
    expect(await disabled.getAttribute('class')).toContain('leaflet-disabled')
    expect(await disabled.evaluate((button) => getComputedStyle(button).cursor)).toBe('default')
  })

  it('switches to the street map and opens attribution links in the desktop’s browser', async () => {
    const backend = new FakeBackend({ commands: {} })
    const tiles = inject('tilesUrl')
    await fetch(`${tiles}/__reset`, { method: 'POST' })
    const page = await openMap(eastward(30), backend)
    const received = async () => (await (await fetch(`${tiles}/__received`)).json()) as string[]
    expect((await received()).every((path) => /^\/terrain\/[abc]\/\d+\/\d+\/\d+\.png$/.test(path))).toBe(true)
    const attribution = page.locator('.leaflet-control-attribution')
    expect(await attribution.innerText()).toContain('Map data: © OpenStreetMap contributors, SRTM | Map style: © OpenTopoMap (CC-BY-SA)')

    await attribution.getByText('OpenTopoMap').click()
    await attribution.getByText('CC-BY-SA').click()
    await expect.poll(() => backend.calls.filter((call) => call.command === 'plugin:opener|open_url').map((call) => call.args.url)).toEqual([
      'https://opentopomap.org/',
      'https://creativecommons.org/licenses/by-sa/3.0/',
    ])
    expect(page.url()).toContain('/tests/browser/pages/map.html')

    await page.locator('.leaflet-control-layers').hover()
    await page.getByLabel('Street').check()
    await expect.poll(async () => (await received()).some((path) => /^\/street\/\d+\/\d+\/\d+\.png$/.test(path))).toBe(true)
    await expect.poll(() => attribution.innerText()).toContain('© OpenStreetMap contributors')
    expect(await attribution.innerText()).not.toContain('OpenTopoMap')
    await session!.screenshot('map-street')
  })

  it('names its base layers in the language chosen at once, keeping the one shown', async () => {
    const page = await openMap(eastward(30))
    await page.locator('.leaflet-control-layers').hover()
    await page.getByLabel('Street').check()
    const entries = () =>
      page.$$eval('.leaflet-control-layers-base label', (labels) =>
        labels.map((label) => `${label.textContent!.trim()}${label.querySelector<HTMLInputElement>('input')!.checked ? ' (shown)' : ''}`),
      )
    for (const [language, names] of [
      ['de', ['Gelände', 'Straße (shown)']],
      ['fr', ['Relief', 'Rues (shown)']],
      ['es', ['Relieve', 'Calles (shown)']],
      ['en', ['Terrain', 'Street (shown)']],
    ] as const) {
      await page.evaluate((code) => window.mapHarness.i18n.changeLanguage(code), language)
      await expect.poll(entries).toEqual(names)
    }
    // Still the street map, and still switchable.
    expect(await page.locator('.leaflet-tile-pane .leaflet-layer').count()).toBe(1)
    expect(await page.locator('.leaflet-tile-pane img').first().getAttribute('src')).toMatch(/\/street\//)
    await page.getByLabel('Terrain').check()
    await expect.poll(() => page.locator('.leaflet-tile-pane img').first().getAttribute('src')).toMatch(/\/terrain\//)
  })

  it('makes a new map when the track starts elsewhere, and only refits when the start stays', async () => {
    const track = eastward(60)
    const page = await openMap(track)
    const view = () => page.evaluate(() => window.mapHarness.view())
    await page.locator('.leaflet-control-layers').hover()
    await page.getByLabel('Street').check()
    const before = await view()

    // Trimmed at the end: the same map, fitted to the shorter track.
    await page.evaluate((list) => window.mapHarness.setTrack(list), track.slice(0, 20))
    await settled(page)
    const trimmedEnd = await view()
    expect(trimmedEnd.mapCount).toBe(before.mapCount)
    expect(trimmedEnd.zoom).toBeGreaterThan(before.zoom)
    // Every fetch of the points draws on the same canvas.
    expect(await page.locator('.leaflet-cobblestrand-track-line-pane canvas').count()).toBe(1)
    expect(await page.getByLabel('Street').isChecked()).toBe(true)

    // The view moved while a redraw was asked for the next frame: the line is drawn at once and
    // not again in that frame. Counted once the refit above has come to rest: on a busy machine its
    // animation may end later and draw the line once more.
    const lineDraws = () => page.evaluate(() => window.mapHarness.lineDraws())
    await expect
      .poll(async () => {
        const before = await lineDraws()
        await page.waitForTimeout(500)
        return (await lineDraws()) === before
      })
      .toBe(true)
    const draws = await lineDraws()
    await page.evaluate(() => window.mapHarness.redrawLineAndMove())
    await settled(page)
    await settled(page)
    expect(await lineDraws()).toBe(draws + 1)

    // Trimmed at the start: a new map on Terrain.
    await page.evaluate((list) => window.mapHarness.setTrack(list), track.slice(5, 20))
    await settled(page)
    expect((await view()).mapCount).toBe(before.mapCount + 1)
    expect(await page.getByLabel('Terrain').isChecked()).toBe(true)
  })
})
