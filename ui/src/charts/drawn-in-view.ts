import { useLayoutEffect, useState, type RefObject } from 'react'

// A chart's curve, axes and layers are made once its box comes within this distance of the charts
// area's view, so that a chart scrolled to is ready as it enters; a chart further down costs nothing
// but its title and its empty box until then. The charts of a long track are made anew after every
// edit, and most of them lie below the view.
const DRAWN_AHEAD_PX = 80

const CHARTS_AREA = '[data-tour="charts-area"]'

// Where the charts' boxes stood in the charts area's content when they were last made, and how
// tall its view was: the charts made for the next points start drawn where they stood in view, in
// the same pass as the rest of the workspace, instead of one pass later.
export interface ChartPlaces {
  viewHeight: number
  tops: Map<string, number>
}

export function chartPlaces(): ChartPlaces {
  return { viewHeight: 0, tops: new Map() }
}

// The places outlive the charts that note them.
function notePlace(places: ChartPlaces, key: string, viewHeight: number, top: number) {
  places.viewHeight = viewHeight
  places.tops.set(key, top)
}

// Whether the chart whose box `box` holds is to be drawn: from the first time the box is within
// reach of the charts area's view on. Outside a charts area (or without the engine's intersection
// observer) always.
export function useDrawnInView(box: RefObject<HTMLElement | null>, key: string, places: ChartPlaces): boolean {
  const [drawn, setDrawn] = useState(() => {
    const top = places.tops.get(key)
    return top !== undefined && top < places.viewHeight + DRAWN_AHEAD_PX
  })
  useLayoutEffect(() => {
    const draw = () => setDrawn(true)
    const element = box.current
    const area = element?.closest<HTMLElement>(CHARTS_AREA)
    if (!element || !area || typeof IntersectionObserver === 'undefined') {
      draw()
      return
    }
    const view = area.getBoundingClientRect()
    const place = element.getBoundingClientRect()
    notePlace(places, key, view.height, place.top - view.top + area.scrollTop)
    if (place.top < view.bottom + DRAWN_AHEAD_PX && place.bottom > view.top - DRAWN_AHEAD_PX) {
      draw()
      return
    }
    const observer = new IntersectionObserver(
      (entries) => {
        if (!entries.some((entry) => entry.isIntersecting)) return
        observer.disconnect()
        draw()
      },
      { root: area, rootMargin: `${DRAWN_AHEAD_PX}px 0px` },
    )
    observer.observe(element)
    return () => observer.disconnect()
  }, [box, key, places])
  return drawn
}
