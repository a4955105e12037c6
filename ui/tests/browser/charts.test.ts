import { afterAll, beforeAll, describe, expect, inject, it } from 'vitest'
import { openChromium, type BrowserSession } from './chromium'

let session: BrowserSession

beforeAll(async () => {
  session = await openChromium({ width: 1100, height: 1000 })
})

afterAll(async () => {
  await session?.close()
})

const page = () => session.page

async function openCharts() {
  await page().goto(`${inject('pagesUrl')}/tests/browser/pages/charts.html`)
  await page().waitForFunction(() => 'chartsHarness' in window)
}

// The vertices of a chart's curve (the ends of its straight or curved pieces), in pixels of its
// chart box.
function curveOf(key: string) {
  return page().evaluate((channel) => {
    const d = document.querySelector(`[data-chart-channel="${channel}"] .recharts-area-curve`)!.getAttribute('d')!
    return [...d.matchAll(/[MLC]([-\d.,e]+)/g)].map((match) => {
      const numbers = match[1].split(',').map(Number)
      return { x: numbers[numbers.length - 2], y: numbers[numbers.length - 1] }
    })
  }, key)
}

// Where a chart's plot lies on the page, from its axes as drawn.
function plotOf(key: string) {
  return page().evaluate((channel) => {
    const card = document.querySelector(`[data-chart-channel="${channel}"]`)!
    const box = card.querySelector('[data-slot=chart-box]')!.getBoundingClientRect()
    const xAxis = card.querySelector('.recharts-xAxis .recharts-cartesian-axis-line')!
    const yAxis = card.querySelector('.recharts-yAxis .recharts-cartesian-axis-line')!
    const left = Number(xAxis.getAttribute('x1'))
    const right = Number(xAxis.getAttribute('x2'))
    return { pageLeft: box.left, pageTop: box.top, left, right, top: Number(yAxis.getAttribute('y1')), bottom: Number(yAxis.getAttribute('y2')) }
  }, key)
}

const hover = () =>
  page().evaluate(() => {
    const { hoverPointIndex, hoverDistance, hoverSource } = window.chartsHarness.hover.getState()
    return { hoverPointIndex, hoverDistance, hoverSource }
  })

describe('track charts in Chromium', () => {
  it('size tick labels as the page lays them out', async () => {
    await openCharts()
    const sizes = await page().evaluate(() => window.chartsHarness.labelSizes(['0.0', '12.3', '105.8', '-400', '1600', '0.001', '1111.1']))
    for (const size of sizes) {
      expect(size.width, size.text).toBeCloseTo(size.laidOutWidth, 1)
      expect(size.height, size.text).toBe(size.laidOutHeight)
    }
  })

  it('draw a long ride’s six charts from their envelopes, its spike and its gap as they are (screenshot)', async () => {
    await openCharts()
    const count = 100_000
    await page().evaluate(
      (n) => window.chartsHarness.showSynthetic(n, { heartRateGap: [20_000, 30_000], spike: { at: 54_321, elevation: 900 } }),
      count,
    )
    expect(await page().locator('[data-chart-channel]').evaluateAll((cards) => cards.map((card) => card.getAttribute('data-chart-channel')))).toEqual([
      'elevation',
      'heartRate',
      'power',
      'cadence',
      'speed',
      'temperature',
    ])
    const plot = await plotOf('elevation')
    const x = (index: number) => plot.left + ((plot.right - plot.left) * index) / (count - 1)

    // At most four vertices a pixel column, spanning the whole plot.
    const elevation = await curveOf('elevation')
    expect(elevation.length).toBeLessThanOrEqual(4 * (plot.right - plot.left))
    expect(elevation[0].x).toBeCloseTo(plot.left, 0)
    expect(elevation[elevation.length - 1].x).toBeCloseTo(plot.right, 0)
    // The one point at 900 m is the curve's highest vertex, at its own position, up at 900 m.
    const ticks = await page().locator('[data-chart-channel=elevation] .recharts-yAxis .recharts-cartesian-axis-tick-value').allTextContents()
    expect(ticks).toEqual(['0', '250', '500', '750', '1000'])
    const top = elevation.reduce((highest, vertex) => (vertex.y < highest.y ? vertex : highest))
    expect(top.x).toBeCloseTo(x(54_321), 0)
    expect(top.y).toBeCloseTo(plot.bottom - ((plot.bottom - plot.top) * 900) / 1000, 0)

    // The heart rate's gap is one straight join from the last point before it to the first after.
    const heartRate = await curveOf('heartRate')
    const widest = heartRate.slice(1).reduce(
      (best, vertex, i) => (vertex.x - heartRate[i].x > best.to - best.from ? { from: heartRate[i].x, to: vertex.x } : best),
      { from: 0, to: 0 },
    )
    expect(widest.from).toBeCloseTo(x(19_999), 0)
    expect(widest.to).toBeCloseTo(x(30_001), 0)

    // Ticks of the point's distance, the first and the last point's always among them.
    const labels = await page().locator('[data-chart-channel=speed] .recharts-xAxis .recharts-cartesian-axis-tick-value').allTextContents()
    const end = await page().evaluate((n) => window.chartsHarness.distanceOf(n - 1)!, count)
    expect(labels[0]).toBe('0.0')
    expect(labels[labels.length - 1]).toBe((end / 1000).toFixed(1))
    expect(labels.length).toBeGreaterThan(10)
    expect(await page().locator('[data-chart-channel=speed] [data-slot=chart-statistics]').textContent()).toMatch(/^Avg: \d+\.\d km\/h \| Max: \d+\.\d km\/h$/)
    await session.screenshot('charts-long-ride')
  })

  it('cut the envelope again to the new width when the window is resized', async () => {
    await openCharts()
    await page().evaluate(() => window.chartsHarness.showSynthetic(50_000, { spike: { at: 31_000, elevation: 900 } }))
    await page().setViewportSize({ width: 700, height: 1000 })
    await expect.poll(async () => (await plotOf('elevation')).right).toBeLessThan(700)
    const plot = await plotOf('elevation')
    await expect.poll(async () => (await curveOf('elevation')).at(-1)!.x).toBeCloseTo(plot.right, 0)
    const elevation = await curveOf('elevation')
    expect(elevation.length).toBeLessThanOrEqual(4 * (plot.right - plot.left))
    const top = elevation.reduce((highest, vertex) => (vertex.y < highest.y ? vertex : highest))
    expect(top.x).toBeCloseTo(plot.left + ((plot.right - plot.left) * 31_000) / 49_999, 0)
    await page().setViewportSize({ width: 1100, height: 1000 })
  })

  it('pass the point under the pointer to the store, mark it in every chart without drawing them again, and clear it on leaving (screenshot)', async () => {
    await openCharts()
    const count = 100_000
    await page().evaluate((n) => window.chartsHarness.showSynthetic(n), count)
    // Any change inside the charts' own drawings from here on is counted.
    await page().evaluate(() => {
      const observer = new MutationObserver((records) => {
        ;(window as unknown as { chartChanges: number }).chartChanges += records.length
      })
      ;(window as unknown as { chartChanges: number }).chartChanges = 0
      for (const surface of document.querySelectorAll('[data-chart-channel] svg.recharts-surface')) {
        observer.observe(surface, { subtree: true, childList: true, attributes: true, characterData: true })
      }
    })
    const power = await plotOf('power')
    const index = 61_234
    const pageX = power.pageLeft + power.left + ((power.right - power.left) * index) / (count - 1)
    await page().mouse.move(pageX - 30, power.pageTop + 60)
    await page().mouse.move(pageX, power.pageTop + 60)
    // The point under the pointer is the nearest position to it: within half a pixel's points.
    const perPixel = (count - 1) / (power.right - power.left)
    await expect.poll(async () => Math.abs((await hover()).hoverPointIndex! - index)).toBeLessThanOrEqual(perPixel / 2 + 1)
    const hovered = await hover()
    const distance = await page().evaluate((i) => window.chartsHarness.distanceOf(i)!, hovered.hoverPointIndex!)
    expect(hovered).toEqual({ hoverPointIndex: hovered.hoverPointIndex, hoverDistance: distance, hoverSource: 'chart' })

    // Every chart shows the cursor at that point and a readout of the same distance.
    const marks = await page().evaluate(() =>
      [...document.querySelectorAll('[data-chart-channel]')].map((card) => ({
        source: card.querySelector('[data-slot=chart-hover-mark]')?.getAttribute('data-source'),
        x: Number(card.querySelector('[data-slot=chart-hover-mark] line')?.getAttribute('x1')),
        km: card.querySelector('[data-slot=chart-readout] p')?.textContent,
      })),
    )
    expect(new Set(marks.map((mark) => mark.source))).toEqual(new Set(['chart']))
    expect(new Set(marks.map((mark) => mark.km))).toEqual(new Set([`${(distance / 1000).toFixed(1)} km`]))
    for (const mark of marks) expect(mark.x + power.pageLeft).toBeCloseTo(pageX, 0)
    await session.screenshot('charts-hover-from-chart')

    // Up into the space above the charts.
    await page().mouse.move(pageX, 20)
    await expect.poll(hover).toEqual({ hoverPointIndex: null, hoverDistance: null, hoverSource: null })
    expect(await page().evaluate(() => (window as unknown as { chartChanges: number }).chartChanges)).toBe(0)
  })

  it('mark the map’s hovered point on the curve of every chart, at that point’s own vertex (screenshot)', async () => {
    await openCharts()
    // Few enough points that every one is a vertex of the curves.
    await page().evaluate(() => window.chartsHarness.showSynthetic(300))
    await page().evaluate(() => window.chartsHarness.hover.getState().setHoverPoint(123, 600, 'map'))
    for (const key of ['elevation', 'heartRate', 'power', 'cadence', 'speed', 'temperature']) {
      const vertex = (await curveOf(key))[123]
      const dot = await page()
        .locator(`[data-chart-channel="${key}"] [data-slot=chart-hover-mark][data-source=map] circle`)
        .evaluate((circle) => ({ x: Number(circle.getAttribute('cx')), y: Number(circle.getAttribute('cy')) }))
      expect(dot.x, key).toBeCloseTo(vertex.x, 0)
      expect(dot.y, key).toBeCloseTo(vertex.y, 0)
    }
    expect(await page().locator('[data-slot=chart-readout]').count()).toBe(0)
    await session.screenshot('charts-hover-from-map')
  })

  it('pick points with a click for the active tool and mark them at their vertices (screenshots)', async () => {
    await openCharts()
    await page().evaluate(() => window.chartsHarness.showSynthetic(300))
    const plot = await plotOf('elevation')
    const pageX = (index: number) => plot.pageLeft + plot.left + ((plot.right - plot.left) * index) / 299
    const y = plot.pageTop + 80

    await page().mouse.click(pageX(50), y)
    expect(await page().evaluate(() => window.chartsHarness.editor.getState().selectionStart)).toBeNull()

    await page().evaluate(() => window.chartsHarness.editor.getState().setActiveTool('crop'))
    await page().mouse.click(pageX(200), y)
    await page().mouse.click(pageX(80), y)
    expect(
      await page().evaluate(() => {
        const { selectionStart, selectionEnd, isPreviewActive } = window.chartsHarness.editor.getState()
        return { selectionStart, selectionEnd, isPreviewActive }
      }),
    ).toEqual({ selectionStart: 80, selectionEnd: 200, isPreviewActive: true })
    const band = await page()
      .locator('[data-chart-channel=power] [data-mark=band]')
      .evaluate((rect) => ({ x: Number(rect.getAttribute('x')), width: Number(rect.getAttribute('width')) }))
    const power = await curveOf('power')
    expect(band.x).toBeCloseTo(power[80].x, 0)
    expect(band.x + band.width).toBeCloseTo(power[200].x, 0)
    await session.screenshot('charts-crop')

    await page().evaluate(() => window.chartsHarness.editor.getState().setActiveTool('remove-points'))
    for (const index of [30, 31, 150, 31]) await page().mouse.click(pageX(index), y)
    expect(await page().evaluate(() => [...window.chartsHarness.editor.getState().markedPoints].sort((a, b) => a - b))).toEqual([30, 150])
    const dots = await page()
      .locator('[data-chart-channel=heartRate] [data-mark=marked]')
      .evaluateAll((circles) => circles.map((circle) => ({ x: Number(circle.getAttribute('cx')), y: Number(circle.getAttribute('cy')) })))
    const heartRate = await curveOf('heartRate')
    expect(dots.map((dot) => [Math.round(dot.x), Math.round(dot.y)])).toEqual(
      [heartRate[30], heartRate[150]].map((vertex) => [Math.round(vertex.x), Math.round(vertex.y)]),
    )
    await session.screenshot('charts-marked-points')
  })

  it.each([
    ['wide labels: below sea level, high up, strong and fast', { elevation: [-400, 1600], heart_rate: [60, 200], power: [0, 1900], cadence: [0, 120], speed: [0, 30], temperature: [-25, 5] }],
    ['one-digit labels', { elevation: [1, 8], heart_rate: [3, 9], power: [0, 9], cadence: [1, 5], speed: [0, 2], temperature: [1, 9] }],
    ['decimal labels', { elevation: [0.02, 0.07], heart_rate: [0.1, 0.4], power: [0.5, 0.9], cadence: [0.01, 0.03], speed: [0.001, 0.004], temperature: [-0.3, 0.1] }],
  ] as const)('keep the unit caption of each value axis clear of its tick labels: %s (screenshot)', async (_, ranges) => {
    await openCharts()
    await page().evaluate((spans) => {
      const harness = window.chartsHarness
      const points = harness.syntheticTrack(200).map((point, n) => {
        const at = (field: keyof typeof spans) => spans[field][0] + ((spans[field][1] - spans[field][0]) * n) / 199
        return { ...point, elevation: at('elevation'), heart_rate: at('heart_rate'), power: at('power'), cadence: at('cadence'), speed: at('speed'), temperature: at('temperature') }
      })
      return harness.showTrack(points)
    }, ranges)
    const overlaps = await page().evaluate(() =>
      [...document.querySelectorAll('[data-chart-channel]')].map((card) => {
        const box = card.getBoundingClientRect()
        const caption = card.querySelector('.recharts-yAxis .recharts-label')!.getBoundingClientRect()
        const labels = [...card.querySelectorAll('.recharts-yAxis .recharts-cartesian-axis-tick-value')].map((label) => ({
          text: label.textContent,
          rect: label.getBoundingClientRect(),
        }))
        const crossed = labels.filter(
          ({ rect }) => rect.left < caption.right && caption.left < rect.right && rect.top < caption.bottom && caption.top < rect.bottom,
        )
        const inside = caption.left >= box.left && caption.right <= box.right && caption.top >= box.top && caption.bottom <= box.bottom
        return `${card.getAttribute('data-chart-channel')}: ${inside ? 'inside' : 'outside'} the card, over ${JSON.stringify(crossed.map(({ text }) => text))}`
      }),
    )
    await session.screenshot(`charts-unit-captions-${ranges.elevation.join('-')}`)
    expect(overlaps).toEqual(['elevation', 'heartRate', 'power', 'cadence', 'speed', 'temperature'].map((key) => `${key}: inside the card, over []`))
  })

  it('compare a merge preview’s two sides from 0 km, with a readout of both (screenshot)', async () => {
    await openCharts()
    await page().evaluate(() => {
      const harness = window.chartsHarness
      const primary = harness.syntheticTrack(3000)
      // The second device recorded later, elsewhere, and without heart rate.
      const secondary = harness
        .syntheticTrack(2500)
        .map((point) => ({ ...point, lat: point.lat + 0.5, heart_rate: null, elevation: (point.elevation ?? 0) + 30 }))
      harness.editor.setState({
        activeTool: 'merge',
        mergePreview: {
          primary_points: primary,
          secondary_points: secondary,
          merged_points: [],
          merge_type: 'Overlay',
          overlap_ratio: 0.8,
          primary_channels: [],
          secondary_channels: [],
          merged_channels: [],
        },
      })
    })
    const cards = page().locator('[data-comparison-channel]')
    await cards.first().waitFor()
    expect(await cards.locator('p.mb-2').allTextContents()).toEqual([
      'Elevation (m)',
      'Heart Rate (bpm)',
      'Power (W)',
      'Cadence (rpm)',
      'Speed (km/h)',
      'Temperature (°C)',
    ])
    const starts = await page()
      .locator('[data-comparison-channel=elevation] .recharts-line-curve')
      .evaluateAll((lines) => lines.map((line) => Number(/^M([\d.]+),/.exec(line.getAttribute('d')!)![1])))
    expect(starts).toEqual([45, 45])
    const readout = page().locator('[data-comparison-channel=heart_rate] [data-slot=chart-readout] p')
    const heartRateBox = (await page().locator('[data-comparison-channel=heart_rate] [data-slot=chart-hover-layer]').boundingBox())!
    await page().mouse.move(heartRateBox.x + 300, heartRateBox.y + 60)
    await expect.poll(() => readout.allTextContents()).toHaveLength(3)
    const [title, primaryValue, secondaryValue] = await readout.allTextContents()
    expect(title).toMatch(/^\d+\.\d\d km$/)
    expect(primaryValue).toMatch(/^\d+\.\d bpm$/)
    expect(secondaryValue).toBe('-')
    await session.screenshot('charts-merge-comparison')
  })
})
