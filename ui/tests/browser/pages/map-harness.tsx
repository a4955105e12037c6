// The map row as the workspace lays it out, with the tests driving its stores and its track, and
// reaching the map itself to turn track positions into places on the screen.
import '@/styles/index.css'
import L from 'leaflet'
import { lazy, Suspense, useLayoutEffect, useState } from 'react'
import { createRoot } from 'react-dom/client'
import { I18nextProvider } from 'react-i18next'
import type { TrackPointData } from '@/commands/types'
import { i18n } from '@/i18n/i18n'
import { GradientLine } from '@/map/gradient-line'
import { useEditorStore } from '@/stores/editor-store'
import { useTrackHoverStore } from '@/stores/track-hover-store'
import { shownTrackPoints } from '@/testing/track-fixtures'
import type { TrackPoints } from '@/track-data/track-points'

const TrackMap = lazy(() => import('@/map/track-map'))

const maps: L.Map[] = []
L.Map.addInitHook(function (this: L.Map) {
  maps.push(this)
})

// How often the track line has been drawn on its canvas.
let lineDraws = 0
const drawLine = GradientLine.prototype._updatePath
GradientLine.prototype._updatePath = function (this: GradientLine) {
  lineDraws += 1
  drawLine.call(this)
}

function currentMap(): L.Map {
  const map = maps.filter((candidate) => document.body.contains(candidate.getContainer())).at(-1)
  if (!map) throw new Error('no map on the page')
  return map
}

let show: (points: TrackPoints) => void = () => undefined

function Harness() {
  const [points, setPoints] = useState<TrackPoints | null>(null)
  useLayoutEffect(() => {
    show = setPoints
  }, [])
  return (
    <div className="flex h-svh flex-col">
      <div data-tour="map-area" className="relative isolate flex min-h-0 flex-[3]">
        <div className="min-w-0 flex-1">
          {points && (
            <Suspense fallback={null}>
              <TrackMap points={points} />
            </Suspense>
          )}
        </div>
      </div>
      <div data-testid="below-map" className="flex-[1] border-t" />
    </div>
  )
}

const harness = {
  setTrack(list: TrackPointData[]) {
    show(shownTrackPoints(list))
  },
  lineDraws: () => lineDraws,
  // Asks the line to be drawn anew in the next frame, then moves the view in the same task, as a
  // refit of the points of an edit does while the line is being replaced.
  redrawLineAndMove() {
    const map = currentMap()
    map.eachLayer((layer) => {
      if (layer instanceof GradientLine) layer.redraw()
    })
    map.fire('moveend')
  },
  editor: useEditorStore,
  hover: useTrackHoverStore,
  i18n,
  // The page position of a track position on the current map.
  pagePoint(lat: number, lon: number): [number, number] {
    const map = currentMap()
    const point = map.latLngToContainerPoint([lat, lon])
    const box = map.getContainer().getBoundingClientRect()
    return [box.left + point.x, box.top + point.y]
  },
  view() {
    const map = currentMap()
    const bounds = map.getBounds()
    return {
      zoom: map.getZoom(),
      center: map.getCenter(),
      bounds: [bounds.getSouth(), bounds.getWest(), bounds.getNorth(), bounds.getEast()],
      mapCount: maps.length,
    }
  },
  setView(lat: number, lon: number, zoom: number) {
    currentMap().setView([lat, lon], zoom, { animate: false })
  },
  // Pans the map until the track position stands at this place of the map's box.
  placeAt(lat: number, lon: number, x: number, y: number) {
    const map = currentMap()
    const point = map.latLngToContainerPoint([lat, lon])
    map.panBy([point.x - x, point.y - y], { animate: false })
  },
  // Resolves once the map has settled (no animation, every pending frame drawn).
  settled(): Promise<void> {
    return new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(() => resolve())))
  },
}

declare global {
  interface Window {
    mapHarness: typeof harness
  }
}
window.mapHarness = harness

createRoot(document.getElementById('root')!).render(
  <I18nextProvider i18n={i18n}>
    <Harness />
  </I18nextProvider>,
)
