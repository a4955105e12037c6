// The charts area as the workspace lays it out, with the tests driving its stores and its track:
// the track charts, or the merge comparison while the merge tool has a preview.
import '@/styles/index.css'
import { lazy, Suspense, useLayoutEffect, useState } from 'react'
import { createRoot } from 'react-dom/client'
import { I18nextProvider } from 'react-i18next'
import { pageLabelSize } from '@/charts/axis-labels'
import type { TrackPointData, TrackSummary } from '@/commands/types'
import { i18n } from '@/i18n/i18n'
import { useEditorStore } from '@/stores/editor-store'
import { pickPoint } from '@/stores/pick-point'
import { useTrackHoverStore } from '@/stores/track-hover-store'
import { shownTrackPoints } from '@/testing/track-fixtures'
import type { TrackPoints } from '@/track-data/track-points'

const TrackCharts = lazy(() => import('@/charts/track-charts'))
const MergeComparisonCharts = lazy(() => import('@/charts/merge-comparison-charts'))

interface Shown {
  points: TrackPoints
  summary: TrackSummary
}

export interface TrackOptions {
  // Points without a heart rate, as from a strap that lost contact.
  heartRateGap?: [number, number]
  // One elevation far above the rest.
  spike?: { at: number; elevation: number }
  // Every point at the same place as the one before it, from this index on.
  standingFrom?: number
}

// A ride with all six channels, one point a second, about 5 m apart.
function syntheticTrack(count: number, options: TrackOptions = {}): TrackPointData[] {
  const points: TrackPointData[] = new Array(count)
  let lat = 46
  for (let n = 0; n < count; n++) {
    if (options.standingFrom === undefined || n < options.standingFrom) lat += 0.000045
    const wave = Math.sin(n / 700)
    const gap = options.heartRateGap && n >= options.heartRateGap[0] && n <= options.heartRateGap[1]
    points[n] = {
      lat,
      lon: 7 + 0.00002 * Math.sin(n / 300),
      elevation: n === options.spike?.at ? options.spike.elevation : 500 + 80 * wave + 5 * Math.sin(n / 13),
      heart_rate: gap ? null : Math.round(130 + 20 * wave + 5 * Math.sin(n / 31)),
      power: Math.round(200 + 60 * Math.sin(n / 90) + 30 * Math.sin(n / 7)),
      cadence: Math.round(85 + 8 * Math.sin(n / 50)),
      speed: 7 + 2 * Math.sin(n / 400),
      temperature: 18 + 3 * Math.sin(n / 5000),
      timestamp: null,
    }
  }
  return points
}

function summaryOf(points: readonly TrackPointData[]): TrackSummary {
  const has = (field: keyof TrackPointData) => points.some((point) => point[field] !== null)
  return {
    id: 'track_1',
    name: 'Harness ride',
    activity_type: 'Ride',
    start_time: null,
    duration_seconds: null,
    distance_meters: null,
    point_count: points.length,
    segment_count: 1,
    has_heart_rate: has('heart_rate'),
    has_power: has('power'),
    has_cadence: has('cadence'),
    has_elevation: has('elevation'),
    has_temperature: has('temperature'),
    has_speed: has('speed'),
    source_path: null,
    skipped_fit_records: 0,
  }
}

let show: (shown: Shown | null) => void = () => undefined
let current: Shown | null = null

function ChartsArea() {
  const [shown, setShown] = useState<Shown | null>(null)
  useLayoutEffect(() => {
    show = setShown
  }, [])
  const activeTool = useEditorStore((state) => state.activeTool)
  const hasMergePreview = useEditorStore((state) => state.mergePreview !== null)
  return (
    <div className="flex h-svh flex-col">
      <div className="h-[120px] shrink-0 border-b" />
      <div data-tour="charts-area" className="flex min-h-0 flex-1 flex-col gap-4 overflow-y-auto border-t p-4">
        <Suspense fallback={null}>
          {activeTool === 'merge' && hasMergePreview ? (
            <MergeComparisonCharts />
          ) : (
            shown && <TrackCharts points={shown.points} summary={shown.summary} />
          )}
        </Suspense>
      </div>
    </div>
  )
}

const harness = {
  syntheticTrack,
  // Shows a track; resolves with the milliseconds from here to the frame with every chart drawn.
  // The charts below the charts area's view are drawn as they come into it: each is scrolled to
  // in turn, and the area goes back to its top.
  showTrack(points: TrackPointData[], summary: Partial<TrackSummary> = {}): Promise<number> {
    const started = performance.now()
    current = { points: shownTrackPoints(points), summary: { ...summaryOf(points), ...summary } }
    show(current)
    const area = document.querySelector<HTMLElement>('[data-tour="charts-area"]')!
    return new Promise((resolve) => {
      const drawn = () => {
        const cards = [...document.querySelectorAll('[data-chart-channel]')]
        const waiting = cards.find((card) => !card.querySelector('.recharts-area-curve'))
        if (cards.length > 0 && waiting === undefined) {
          area.scrollTop = 0
          requestAnimationFrame(() => resolve(performance.now() - started))
          return
        }
        waiting?.scrollIntoView({ block: 'nearest' })
        requestAnimationFrame(drawn)
      }
      requestAnimationFrame(drawn)
    })
  },
  showSynthetic(count: number, options?: TrackOptions, summary?: Partial<TrackSummary>) {
    return harness.showTrack(syntheticTrack(count, options), summary)
  },
  clear: () => show((current = null)),
  // The cumulative distance of a point of the shown track, in metres.
  distanceOf: (index: number) => current?.points.point(index)?.distance ?? null,
  // Tick labels of 11 px as the charts size them, and as a box of the page lays them out.
  labelSizes(texts: string[]) {
    const size = pageLabelSize(11)
    const box = document.createElement('span')
    box.style.cssText = 'position:absolute;top:-20000px;left:0;white-space:pre;font-size:11px'
    document.body.appendChild(box)
    const sizes = texts.map((text) => {
      box.textContent = text
      const laidOut = box.getBoundingClientRect()
      return { text, width: size.width(text), height: size.height(), laidOutWidth: laidOut.width, laidOutHeight: laidOut.height }
    })
    box.remove()
    return sizes
  },
  hover: useTrackHoverStore,
  editor: useEditorStore,
  pickPoint,
  i18n,
}

declare global {
  interface Window {
    chartsHarness: typeof harness
  }
}

window.chartsHarness = harness

createRoot(document.getElementById('root')!).render(
  <I18nextProvider i18n={i18n}>
    <ChartsArea />
  </I18nextProvider>,
)
