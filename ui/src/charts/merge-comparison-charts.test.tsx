import { act, fireEvent, render } from '@testing-library/react'
import { I18nextProvider } from 'react-i18next'
import { beforeEach, describe, expect, it, vi } from 'vitest'
import { plotBox, plotGeometry } from '@/charts/chart-frame'
import MergeComparisonCharts from '@/charts/merge-comparison-charts'
import { pixelX } from '@/charts/plot-geometry'
import type { MergePreviewResult, TrackPointData } from '@/commands/types'
import { createI18n } from '@/i18n/i18n'
import { useEditorStore } from '@/stores/editor-store'
import { trackPoints } from '@/testing/track-fixtures'
import { haversineDistance } from '@/track-data/haversine-distance'

const BOX_WIDTH = 655

beforeEach(() => {
  vi.spyOn(HTMLElement.prototype, 'getBoundingClientRect').mockImplementation(function (this: HTMLElement) {
    const width = this.dataset.slot === 'chart-box' ? BOX_WIDTH : 0
    return { x: 0, y: 0, left: 0, top: 0, width, height: 0, right: width, bottom: 0, toJSON: () => ({}) }
  })
})

function preview(primary: TrackPointData[], secondary: TrackPointData[]): MergePreviewResult {
  return {
    primary_points: primary,
    secondary_points: secondary,
    merged_points: [],
    merge_type: 'Overlay',
    overlap_ratio: 1,
    primary_channels: ['heart_rate'],
    secondary_channels: [],
    merged_channels: ['heart_rate'],
  }
}

function show(mergePreview: MergePreviewResult | null) {
  useEditorStore.setState({ activeTool: 'merge', mergePreview })
  return render(
    <I18nextProvider i18n={createI18n()}>
      <MergeComparisonCharts />
    </I18nextProvider>,
  )
}

// A primary of 11 points with heart rate; a secondary of 6 points recorded later and 20 km away,
// without heart rate.
const primary = trackPoints(11).map((point, index) => ({ ...point, heart_rate: 130 + index }))
const secondary = trackPoints(6).map((point) => ({ ...point, lat: point.lat + 0.2, elevation: 700 }))
const step = haversineDistance(46, 7, 46.001, 7)

const card = (field: string) => document.querySelector<HTMLElement>(`[data-comparison-channel="${field}"]`)!

describe('the merge comparison charts', () => {
  it.each<[string, MergePreviewResult | null]>([
    ['no preview', null],
    ['no channel on either side', preview(trackPoints(3).map((point) => ({ ...point, elevation: null })), [])],
  ])('show nothing with %s', (_, mergePreview) => {
    const { container } = show(mergePreview)
    expect(container.childElementCount).toBe(0)
  })

  it('chart each channel of either side, headed by its label and unit, with both series in the legend', () => {
    show(preview(primary, secondary))
    const cards = [...document.querySelectorAll<HTMLElement>('[data-comparison-channel]')]
    expect(cards.map((element) => element.querySelector('p')!.textContent)).toEqual(['Elevation (m)', 'Heart Rate (bpm)'])
    expect(cards.every((element) => element.className === 'p-4 rounded-lg border bg-card')).toBe(true)
    expect([...card('heart_rate').querySelectorAll('.recharts-legend-item-text')].map((item) => item.textContent)).toEqual([
      'Primary',
      'Secondary',
    ])
    expect(card('heart_rate').querySelector<HTMLElement>('[data-slot=chart-box]')!.style.height).toBe('140px')
  })

  it('draws a solid primary and a dashed secondary line, only the primary where the secondary has no value', () => {
    show(preview(primary, secondary))
    const lines = (field: string) =>
      [...card(field).querySelectorAll('.recharts-line-curve')].map((line) => [
        line.getAttribute('stroke'),
        line.getAttribute('stroke-dasharray'),
        (line.getAttribute('d') ?? '').length > 0,
      ])
    expect(lines('elevation')).toEqual([
      ['#3b82f6', null, true],
      ['#f97316', '5 5', true],
    ])
    expect(lines('heart_rate').filter(([, , drawn]) => drawn)).toEqual([['#3b82f6', null, true]])
  })

  it('starts both sides at 0 km: the secondary’s first point is drawn at the left edge too', () => {
    show(preview(primary, secondary))
    const starts = [...card('elevation').querySelectorAll('.recharts-line-curve')].map((line) =>
      Number(/^M([\d.]+),/.exec(line.getAttribute('d')!)![1]),
    )
    expect(starts).toEqual([45, 45])
  })

  it('reads both sides at the distance under the pointer, "-" where a side has no value there', () => {
    show(preview(primary, secondary))
    const layer = card('elevation').querySelector<HTMLElement>('[data-slot=chart-hover-layer]')!
    // The distance axis runs from 0 to nice ticks past the primary's 10 steps.
    const ticks = [...card('elevation').querySelectorAll('.recharts-xAxis .recharts-cartesian-axis-tick-value')]
    const end = Number(ticks[ticks.length - 1].textContent) * 1000
    const geometry = plotGeometry(plotBox(BOX_WIDTH, 140, 24), [0, end], [0, 800])
    const at = (distance: number) =>
      act(() => {
        layer.dispatchEvent(new MouseEvent('pointermove', { clientX: pixelX(geometry, distance), clientY: 60, bubbles: true }))
      })
    const readout = () =>
      [...card('elevation').querySelectorAll('[data-slot=chart-readout] p')].map((line) => line.textContent)

    at(2 * step)
    expect(readout()).toEqual([`${((2 * step) / 1000).toFixed(2)} km`, '502.0 m', '700.0 m'])
    // Beyond the secondary's end: only the primary has a value.
    at(8 * step)
    expect(readout()).toEqual([`${((8 * step) / 1000).toFixed(2)} km`, '508.0 m', '-'])

    fireEvent.pointerLeave(layer)
    expect(readout()).toEqual([])
  })
})
