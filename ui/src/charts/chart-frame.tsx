import { useLayoutEffect, useRef, useState, useSyncExternalStore } from 'react'
import { usePlotArea, useXAxisScale, useYAxisScale } from 'recharts'
import { sameGeometry, type PlotGeometry } from '@/charts/plot-geometry'

// Chart margins and the vertical axis width, as every chart of the charts area has them.
export const CHART_MARGIN = { top: 5, right: 10, left: 0, bottom: 0 }
export const Y_AXIS_WIDTH = 45
export const AXIS_COLOUR = '#666'
export const CAPTION_COLOUR = '#888'
export const AXIS_TICK = { fontSize: 11, fill: AXIS_COLOUR }

// The width of the plot area of a chart box this wide, before the library has laid it out: the
// envelope of the rows is cut to it.
export function plotWidthOf(boxWidth: number): number {
  return Math.max(1, Math.floor(boxWidth - CHART_MARGIN.left - CHART_MARGIN.right - Y_AXIS_WIDTH))
}

// The width of an element in whole pixels, measured before the first paint and again whenever it
// changes.
export function useElementWidth<E extends HTMLElement>() {
  const ref = useRef<E>(null)
  const [width, setWidth] = useState(0)
  useLayoutEffect(() => {
    const element = ref.current
    if (element === null) return
    setWidth(Math.floor(element.getBoundingClientRect().width))
    const observer = new ResizeObserver((entries) => {
      const entry = entries[entries.length - 1]
      if (entry) setWidth(Math.floor(entry.contentRect.width))
    })
    observer.observe(element)
    return () => observer.disconnect()
  }, [])
  return [ref, width] as const
}

// A chart's geometry, handed from inside the chart library to the layers over it without
// drawing the chart again.
export interface GeometryStore {
  get(): PlotGeometry | null
  set(next: PlotGeometry): void
  subscribe(listener: () => void): () => void
}

export function createGeometryStore(): GeometryStore {
  let value: PlotGeometry | null = null
  const listeners = new Set<() => void>()
  return {
    get: () => value,
    set(next) {
      if (sameGeometry(value, next)) return
      value = next
      for (const listener of listeners) listener()
    },
    subscribe(listener) {
      listeners.add(listener)
      return () => listeners.delete(listener)
    },
  }
}

export function useGeometry(store: GeometryStore): PlotGeometry | null {
  return useSyncExternalStore(store.subscribe, store.get, store.get)
}

// Rendered inside a chart: passes the plot area and the axes' scales as the library laid them out.
export function GeometryProbe({ store }: { store: GeometryStore }) {
  const plot = usePlotArea()
  const x = useXAxisScale()
  const y = useYAxisScale()
  useLayoutEffect(() => {
    if (plot === undefined || x === undefined || y === undefined) return
    const x0 = x(0)
    const x1 = x(1)
    const y0 = y(0)
    const y1 = y(1)
    if (x0 === undefined || x1 === undefined || y0 === undefined || y1 === undefined) return
    store.set({
      left: plot.x,
      top: plot.y,
      width: plot.width,
      height: plot.height,
      xOrigin: x0,
      xPerUnit: x1 - x0,
      yOrigin: y0,
      yPerUnit: y1 - y0,
    })
  }, [plot, x, y, store])
  return null
}
