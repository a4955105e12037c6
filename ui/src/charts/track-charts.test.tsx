import { act, fireEvent, render, screen } from '@testing-library/react'
import { I18nextProvider } from 'react-i18next'
import { Curve } from 'recharts'
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { plotBox, plotGeometry } from '@/charts/chart-frame'
import { pixelX, pixelY } from '@/charts/plot-geometry'
import TrackCharts from '@/charts/track-charts'
import type { TrackPointData, TrackSummary } from '@/commands/types'
import { createI18n } from '@/i18n/i18n'
import { useEditorStore } from '@/stores/editor-store'
import { useTrackHoverStore } from '@/stores/track-hover-store'
import { trackPoints, trackSummary, shownTrackPoints } from '@/testing/track-fixtures'

// Counts the curves the chart library draws, to tell whether a chart was drawn again.
vi.mock('recharts', async (importOriginal) => {
  const library = await importOriginal<typeof import('recharts')>()
  return { ...library, Curve: vi.fn(library.Curve) }
})

const BOX_WIDTH = 655

// jsdom lays nothing out: each chart box is 655 px wide, everything else sits at the origin.
beforeEach(() => {
  vi.spyOn(HTMLElement.prototype, 'getBoundingClientRect').mockImplementation(function (this: HTMLElement) {
    const width = this.dataset.slot === 'chart-box' ? BOX_WIDTH : 0
    return { x: 0, y: 0, left: 0, top: 0, width, height: 0, right: width, bottom: 0, toJSON: () => ({}) }
  })
  // Every reading of the clock is 100 ms after the last: no pointer move falls within the interval.
  let clock = 1000
  vi.spyOn(performance, 'now').mockImplementation(() => (clock += 100))
})

afterEach(() => {
  vi.mocked(Curve).mockClear()
})

// 50 points climbing a metre each from 500 m, with heart rate 100, missing, 151, then 120.
function ride(overrides: (point: TrackPointData, index: number) => Partial<TrackPointData> = () => ({})) {
  return shownTrackPoints(
    trackPoints(50).map((point, index) => ({
      ...point,
      heart_rate: index === 0 ? 100 : index === 1 ? null : index === 2 ? 151 : 120,
      ...overrides(point, index),
    })),
  )
}

function show(points = ride(), summary: Partial<TrackSummary> = { has_heart_rate: true }) {
  const i18n = createI18n()
  const view = render(
    <I18nextProvider i18n={i18n}>
      <div data-tour="charts-area">
        <TrackCharts points={points} summary={trackSummary(summary)} />
      </div>
    </I18nextProvider>,
  )
  return { ...view, i18n, points }
}

const card = (key: string) => document.querySelector<HTMLElement>(`[data-chart-channel="${key}"]`)!
const layerOf = (key: string) => card(key).querySelector<HTMLElement>('[data-slot=chart-hover-layer]')!
const chartCards = () => [...document.querySelectorAll<HTMLElement>('[data-chart-channel]')]

// Where a chart draws point `index` of `count` and a value in its range.
function place(height: number, count: number, domain: [number, number]) {
  const geometry = plotGeometry(plotBox(BOX_WIDTH, height), [0, count - 1], domain)
  return { x: (index: number) => pixelX(geometry, index), y: (value: number) => pixelY(geometry, value), geometry }
}
// 50 points: elevations 500 to 549 in a range of 0 to 600, heart rates in 0 to 160.
const elevationPlace = place(200, 50, [0, 600])
const heartRatePlace = place(160, 50, [0, 160])

function pointerAt(element: HTMLElement, type: 'pointermove' | 'click', x: number, y = 60) {
  act(() => {
    element.dispatchEvent(new MouseEvent(type, { clientX: x, clientY: y, bubbles: true }))
  })
}

describe('the track charts', () => {
  it('show nothing without points', () => {
    const { container } = show(shownTrackPoints([]))
    expect(container.querySelector('[data-tour=charts-area]')!.childElementCount).toBe(0)
  })

  it('show a card per chart with its dot, label and statistics, elevation 200 px and the others 160 px', () => {
    show()
    expect(chartCards().map((element) => element.dataset.chartChannel)).toEqual(['elevation', 'heartRate'])
    const heartRate = card('heartRate')
    expect(heartRate.className).toBe('p-4 rounded-lg border bg-card')
    expect(heartRate.querySelector('.rounded-full')!.getAttribute('style')).toContain('background-color: rgb(239, 68, 68)')
    expect(heartRate.querySelector('.text-sm.font-medium')!.textContent).toBe('Heart Rate')
    expect(heartRate.querySelector('[data-slot=chart-statistics]')!.textContent).toBe('Avg: 120 bpm | Max: 151 bpm')
    expect(chartCards().map((element) => element.querySelector<HTMLElement>('[data-slot=chart-box]')!.style.height)).toEqual([
      '200px',
      '160px',
    ])
  })

  it('state the statistics of the values there are, "--" without any', () => {
    const points = ride((_, index) => ({ heart_rate: index === 0 ? 100 : index === 2 ? 151 : null, speed: index === 0 ? 10 : null }))
    show(points, { has_heart_rate: true, has_speed: true, has_power: true })
    expect(card('heartRate').querySelector('[data-slot=chart-statistics]')!.textContent).toBe('Avg: 126 bpm | Max: 151 bpm')
    expect(card('speed').querySelector('[data-slot=chart-statistics]')!.textContent).toBe('Avg: 36.0 km/h | Max: 36.0 km/h')
    expect(card('power').querySelector('[data-slot=chart-statistics]')!.textContent).toBe('Avg: -- W | Max: -- W')
  })

  it('follow the language', async () => {
    const { i18n } = show()
    await act(() => i18n.changeLanguage('de'))
    expect(card('elevation').querySelector('.text-sm.font-medium')!.textContent).toBe('Höhe')
    expect(card('heartRate').querySelector('[data-slot=chart-statistics]')!.textContent).toBe('Ø: 120 bpm | Max.: 151 bpm')
  })

  it('draw the axes with distance ticks in km, the unit captions and "km" under the elevation chart only', () => {
    show()
    const ticks = [...card('elevation').querySelectorAll('.recharts-xAxis .recharts-cartesian-axis-tick-value')]
    expect(ticks[0].textContent).toBe('0.0')
    expect(ticks[ticks.length - 1].textContent).toBe('5.4')
    const captions = (key: string) => [...card(key).querySelectorAll('.recharts-label')].map((label) => label.textContent)
    expect(captions('elevation')).toEqual(['km', 'm'])
    expect(captions('heartRate')).toEqual(['bpm'])
  })
})

describe('hover on the track charts', () => {
  it('passes the point under the pointer to the hover store and clears it on leaving', () => {
    const { points } = show()
    pointerAt(layerOf('heartRate'), 'pointermove', heartRatePlace.x(20) + 2)
    expect(useTrackHoverStore.getState()).toMatchObject({ hoverPointIndex: 20, hoverDistance: points.point(20)!.distance, hoverSource: 'chart' })

    // Over the vertical axis no point is under the pointer: the hover stays.
    pointerAt(layerOf('heartRate'), 'pointermove', 20)
    expect(useTrackHoverStore.getState().hoverPointIndex).toBe(20)

    fireEvent.pointerLeave(layerOf('heartRate'))
    expect(useTrackHoverStore.getState()).toMatchObject({ hoverPointIndex: null, hoverDistance: null, hoverSource: null })
  })

  it('shows the cursor and the readout in every chart for a chart hover, without a box where the point has no value', () => {
    show()
    pointerAt(layerOf('elevation'), 'pointermove', elevationPlace.x(2))
    const readout = (key: string) => card(key).querySelector('[data-slot=chart-readout]')?.textContent ?? null
    expect(readout('elevation')).toBe('0.2 km502 m')
    expect(readout('heartRate')).toBe('0.2 km151 bpm')
    for (const key of ['elevation', 'heartRate']) {
      expect(card(key).querySelector('[data-slot=chart-hover-mark]')!.getAttribute('data-source')).toBe('chart')
    }

    pointerAt(layerOf('elevation'), 'pointermove', elevationPlace.x(1))
    expect(readout('heartRate')).toBeNull()
    expect(readout('elevation')).toBe('0.1 km501 m')
  })

  it('marks the map’s hovered point on every chart with a dashed line and a dot at its value', () => {
    show()
    act(() => useTrackHoverStore.getState().setHoverPoint(30, 3000, 'map'))
    const elevationMark = card('elevation').querySelector('[data-slot=chart-hover-mark]')!
    expect(elevationMark.getAttribute('data-source')).toBe('map')
    const line = elevationMark.querySelector('line')!
    expect(Number(line.getAttribute('x1'))).toBeCloseTo(elevationPlace.x(30), 6)
    expect(line.getAttribute('stroke-dasharray')).toBe('3 3')
    const dot = elevationMark.querySelector('circle')!
    expect([Number(dot.getAttribute('cx')), Number(dot.getAttribute('cy'))]).toEqual([elevationPlace.x(30), elevationPlace.y(530)])
    expect([dot.getAttribute('fill'), dot.getAttribute('stroke'), dot.getAttribute('r')]).toEqual(['#fff', '#3b82f6', '4'])
    expect(document.querySelector('[data-slot=chart-readout]')).toBeNull()

    act(() => useTrackHoverStore.getState().setHoverPoint(1, 100, 'map'))
    expect(card('heartRate').querySelector('[data-slot=chart-hover-mark] line')).not.toBeNull()
    expect(card('heartRate').querySelector('[data-slot=chart-hover-mark] circle')).toBeNull()

    act(() => useTrackHoverStore.getState().setHoverPoint(50, 5000, 'map'))
    expect(document.querySelector('[data-slot=chart-hover-mark]')).toBeNull()
  })

  it('draws the point under the pointer on its own chart at once, and on the others once the store has it', () => {
    const { points } = show()
    const km = (index: number) => `${(points.point(index)!.distance / 1000).toFixed(1)} km`
    vi.useFakeTimers()
    try {
      const readout = (key: string) => card(key).querySelector('[data-slot=chart-readout] p')?.textContent ?? null
      pointerAt(layerOf('elevation'), 'pointermove', elevationPlace.x(10))
      // Within the store's interval: the chart under the pointer follows it, the other waits.
      pointerAt(layerOf('elevation'), 'pointermove', elevationPlace.x(30))
      expect([readout('elevation'), readout('heartRate')]).toEqual([km(30), km(10)])
      expect(Number(card('elevation').querySelector('[data-slot=chart-hover-mark] line')!.getAttribute('x1'))).toBeCloseTo(
        elevationPlace.x(30),
        6,
      )
      act(() => vi.advanceTimersByTime(16))
      expect([readout('elevation'), readout('heartRate')]).toEqual([km(30), km(30)])
      expect(useTrackHoverStore.getState().hoverPointIndex).toBe(30)
    } finally {
      vi.useRealTimers()
    }
  })

  it('shows no hover on new points until the pointer moves, and then the point under it', () => {
    const { rerender, i18n } = show()
    pointerAt(layerOf('elevation'), 'pointermove', elevationPlace.x(40))
    expect(document.querySelectorAll('[data-slot=chart-readout]')).toHaveLength(2)

    // The same track with its first 10 points trimmed away, the pointer resting where it was.
    const trimmed = shownTrackPoints(trackPoints(50).slice(10).map((point) => ({ ...point, heart_rate: 130 })))
    rerender(
      <I18nextProvider i18n={i18n}>
        <div data-tour="charts-area">
          <TrackCharts points={trimmed} summary={trackSummary({ has_heart_rate: true })} />
        </div>
      </I18nextProvider>,
    )
    expect(useTrackHoverStore.getState()).toMatchObject({ hoverPointIndex: null, hoverSource: null })
    expect(document.querySelector('[data-slot=chart-hover-mark]')).toBeNull()
    expect(document.querySelector('[data-slot=chart-readout]')).toBeNull()

    const trimmedPlace = place(200, 40, [0, 600])
    pointerAt(layerOf('elevation'), 'pointermove', trimmedPlace.x(30))
    expect(card('elevation').querySelector('[data-slot=chart-readout]')!.textContent).toBe(
      `${(trimmed.point(30)!.distance / 1000).toFixed(1)} km540 m`,
    )
    expect(useTrackHoverStore.getState().hoverPointIndex).toBe(30)
  })

  it('takes its hover back when the charts leave the screen', () => {
    const { unmount } = show()
    pointerAt(layerOf('heartRate'), 'pointermove', heartRatePlace.x(20))
    unmount()
    expect(useTrackHoverStore.getState()).toMatchObject({ hoverPointIndex: null, hoverSource: null })
  })

  it('never draws the charts again for a hover', () => {
    show()
    const drawn = vi.mocked(Curve).mock.calls.length
    expect(drawn).toBeGreaterThan(0)
    for (const index of [3, 9, 27, 44]) pointerAt(layerOf('elevation'), 'pointermove', elevationPlace.x(index))
    act(() => useTrackHoverStore.getState().setHoverPoint(12, 1200, 'map'))
    fireEvent.pointerLeave(layerOf('elevation'))
    expect(vi.mocked(Curve).mock.calls.length).toBe(drawn)
  })
})

describe('picks and editing marks on the track charts', () => {
  it('passes a click to the active tool, and does nothing without one', () => {
    show()
    pointerAt(layerOf('heartRate'), 'click', heartRatePlace.x(40))
    expect(useEditorStore.getState().selectionStart).toBeNull()

    act(() => useEditorStore.getState().setActiveTool('crop'))
    pointerAt(layerOf('heartRate'), 'click', heartRatePlace.x(40))
    pointerAt(layerOf('elevation'), 'click', elevationPlace.x(10))
    expect(useEditorStore.getState()).toMatchObject({ selectionStart: 10, selectionEnd: 40, isPreviewActive: true })
  })

  it('shades what a trim removes, on every chart, from the first point to the picked one', () => {
    show()
    act(() => useEditorStore.setState({ activeTool: 'trim-start', selectionStart: 40, isPreviewActive: true }))
    for (const [key, placed] of [['elevation', elevationPlace], ['heartRate', heartRatePlace]] as const) {
      const band = card(key).querySelector('[data-mark=band]')!
      expect(Number(band.getAttribute('x'))).toBe(placed.x(0))
      expect(Number(band.getAttribute('width'))).toBeCloseTo(placed.x(40) - placed.x(0), 6)
      expect(Number(band.getAttribute('y'))).toBe(placed.geometry.top)
      expect(Number(band.getAttribute('height'))).toBe(placed.geometry.height)
    }
  })

  it('marks points at their own positions, also two points at the same place', () => {
    // Points 5 and 6 stand at the same place: one distance, two positions.
    const points = ride((point, index) => (index === 6 ? { lat: point.lat - 0.001 } : {}))
    expect(points.point(6)!.distance).toBe(points.point(5)!.distance)
    show(points)
    act(() => useEditorStore.setState({ activeTool: 'remove-points', markedPoints: new Set([5, 6]) }))
    const dots = [...card('elevation').querySelectorAll('[data-mark=marked]')]
    expect(dots.map((dot) => Number(dot.getAttribute('cx')))).toEqual([elevationPlace.x(5), elevationPlace.x(6)])
    expect(dots.map((dot) => Number(dot.getAttribute('cy')))).toEqual([elevationPlace.y(505), elevationPlace.y(506)])
    // Heart rate of point 5 and 6 is 120.
    expect(card('heartRate').querySelectorAll('[data-mark=marked]')).toHaveLength(2)
  })

  it('draws the split line at the picked point and spike dots in their two kinds', () => {
    show()
    act(() => useEditorStore.setState({ activeTool: 'split', selectionStart: 25, isPreviewActive: true }))
    const line = card('elevation').querySelector('[data-mark=split]')!
    expect(Number(line.getAttribute('x1'))).toBeCloseTo(elevationPlace.x(25), 6)
    expect([line.getAttribute('stroke'), line.getAttribute('stroke-dasharray')]).toEqual(['#eab308', '5 3'])

    act(() =>
      useEditorStore.setState({
        activeTool: 'spike-detection',
        spikeCandidates: [{ point_index: 1 }, { point_index: 2 }, { point_index: 3 }].map((spike) => ({
          ...spike,
          segment_index: 0,
          local_index: spike.point_index,
          lat: 0,
          lon: 0,
          distance_from_prev: 0,
          distance_from_next: 0,
          implied_speed: null,
          severity: 1,
        })),
        spikesExcluded: new Set([3]),
      }),
    )
    expect([...card('heartRate').querySelectorAll('circle[data-mark]')].map((dot) => [dot.getAttribute('data-index'), dot.getAttribute('data-mark')])).toEqual([
      ['2', 'spike'],
      ['3', 'excluded-spike'],
    ])
  })
})

describe('scrolling the charts area to a channel', () => {
  it('brings the chart of the map’s new channel to the top of the charts area, but not the first one', () => {
    show(ride(), { has_heart_rate: true, has_power: true })
    const area = document.querySelector<HTMLElement>('[data-tour=charts-area]')!
    const scrollTo = vi.fn()
    area.scrollTo = scrollTo as typeof area.scrollTo
    area.scrollTop = 100
    vi.mocked(HTMLElement.prototype.getBoundingClientRect).mockImplementation(function (this: HTMLElement) {
      const top = this === area ? 50 : this.dataset.chartChannel === 'power' ? 420 : 0
      return { x: 0, y: top, left: 0, top, width: 0, height: 0, right: 0, bottom: top, toJSON: () => ({}) }
    })
    area.style.borderTopWidth = '1px'

    act(() => useTrackHoverStore.getState().setActiveGradientChannel('power'))
    expect(scrollTo).toHaveBeenCalledExactlyOnceWith({ top: 100 + 420 - 50 - 1, behavior: 'smooth' })

    // No cadence chart: nothing moves.
    act(() => useTrackHoverStore.getState().setActiveGradientChannel('cadence'))
    expect(scrollTo).toHaveBeenCalledTimes(1)
  })

  it('does not scroll when the charts appear', () => {
    useTrackHoverStore.getState().setActiveGradientChannel('heart_rate')
    const scrollTo = vi.fn()
    HTMLElement.prototype.scrollTo = scrollTo
    try {
      show()
      expect(screen.getByText('Heart Rate')).toBeTruthy()
      expect(scrollTo).not.toHaveBeenCalled()
    } finally {
      delete (HTMLElement.prototype as Partial<HTMLElement>).scrollTo
    }
  })
})
