import { memo, useLayoutEffect, useRef, useState } from 'react'
import { CartesianAxis, Label, type CartesianTickItem, type ImplicitLabelType } from 'recharts'
import { pageLabelSize, shownTicks } from '@/charts/axis-labels'
import type { PlotGeometry } from '@/charts/plot-geometry'

// The charts are put together from the chart library's own axes and shapes, laid out as its
// cartesian charts lay them out by default, without its chart container: that container's state
// machinery costs about as much as all the rest of a track's first drawing together.

export const CHART_MARGIN = { top: 5, right: 10, left: 0, bottom: 0 }
export const Y_AXIS_WIDTH = 45
// The library's default height of a horizontal axis.
export const X_AXIS_HEIGHT = 30
export const AXIS_COLOUR = '#666'
export const CAPTION_COLOUR = '#888'
export const AXIS_TICK = { fontSize: 11, fill: AXIS_COLOUR }

// Room above the plot for the value axis's unit.
export const UNIT_CAPTION_HEIGHT = 16

// The value axis's unit, over its tick labels: beside them, labels as wide as the axis (-550,
// 1600) left it no room.
export function unitCaption(unit: string) {
  return <Label value={unit} position="top" offset={10} fontSize={11} fill={CAPTION_COLOUR} />
}

export interface PlotBox {
  left: number
  top: number
  width: number
  height: number
}

// The plot area of a chart box, below a legend of the given height and the unit caption, which
// shares the row of a centred legend.
export function plotBox(width: number, height: number, legendHeight = 0): PlotBox {
  const left = CHART_MARGIN.left + Y_AXIS_WIDTH
  const top = CHART_MARGIN.top + Math.max(legendHeight, UNIT_CAPTION_HEIGHT)
  return {
    left,
    top,
    width: Math.max(1, width - left - CHART_MARGIN.right),
    height: Math.max(1, height - top - CHART_MARGIN.bottom - X_AXIS_HEIGHT),
  }
}

// The pixel columns of a plot this wide: device pixels, which are what the curve is drawn in.
export function pixelColumns(plotWidth: number): number {
  return Math.max(1, Math.round(plotWidth * (window.devicePixelRatio || 1)))
}

// Both axes linear over the given domains; a vertical domain of null (a chart without values)
// leaves the vertical scale undefined (NaN).
export function plotGeometry(
  box: PlotBox,
  xDomain: readonly [number, number],
  yDomain: readonly [number, number] | null,
): PlotGeometry {
  const xSpan = xDomain[1] - xDomain[0] || 1
  const xPerUnit = box.width / xSpan
  let yOrigin = Number.NaN
  let yPerUnit = Number.NaN
  if (yDomain !== null) {
    const ySpan = yDomain[1] - yDomain[0]
    // A flat range puts its one value in the middle, as a linear scale over an empty span does.
    yPerUnit = ySpan === 0 ? 0 : -box.height / ySpan
    yOrigin = ySpan === 0 ? box.top + box.height / 2 : box.top + box.height - yPerUnit * yDomain[0]
  }
  return { ...box, xOrigin: box.left - xPerUnit * xDomain[0], xPerUnit, yOrigin, yPerUnit }
}

// The memory of a width outlives the elements that measure it.
function rememberWidth(memory: { width: number }, width: number) {
  memory.width = width
}

// The width of an element in whole pixels, measured before the first paint and again whenever it
// changes. With a memory, an element made anew starts from the width that the last one measured,
// so that its first drawing already has its size where that has not changed.
export function useElementWidth<E extends HTMLElement>(memory?: { width: number }) {
  const ref = useRef<E>(null)
  const [width, setWidth] = useState(memory?.width ?? 0)
  useLayoutEffect(() => {
    const element = ref.current
    if (element === null) return
    const measured = (value: number) => {
      if (memory) rememberWidth(memory, value)
      setWidth(value)
    }
    measured(Math.floor(element.getBoundingClientRect().width))
    const observer = new ResizeObserver((entries) => {
      const entry = entries[entries.length - 1]
      if (entry) measured(Math.floor(entry.contentRect.width))
    })
    observer.observe(element)
    return () => observer.disconnect()
  }, [memory])
  return [ref, width] as const
}

export interface AxesProps {
  width: number
  height: number
  geometry: PlotGeometry
  xTicks: readonly number[]
  formatXTick: (value: number) => string
  xInterval: 'preserveStartEnd'
  xLabel?: ImplicitLabelType
  yTicks: readonly number[]
  yLabel: ImplicitLabelType
}

const tickItems = (values: readonly number[], coordinate: (value: number) => number): CartesianTickItem[] =>
  values.map((value, index) => ({ value, coordinate: coordinate(value), offset: 0, index }))

// The horizontal axis under the plot and the vertical axis left of it, with their captions.
export const ChartAxes = memo(function ChartAxes({
  width,
  height,
  geometry,
  xTicks,
  formatXTick,
  xInterval,
  xLabel,
  yTicks,
  yLabel,
}: AxesProps) {
  const viewBox = { x: 0, y: 0, width, height }
  const bottom = geometry.top + geometry.height
  const size = pageLabelSize(AXIS_TICK.fontSize)
  const xShown = shownTicks(
    tickItems(xTicks, (value) => geometry.xOrigin + geometry.xPerUnit * value),
    'bottom',
    viewBox,
    xInterval,
    (tick) => formatXTick(tick.value as number),
    size,
  )
  const yShown = shownTicks(
    tickItems(yTicks, (value) => geometry.yOrigin + geometry.yPerUnit * value),
    'left',
    viewBox,
    'preserveEnd',
    (tick) => String(tick.value),
    size,
  )
  return (
    <>
      <CartesianAxis
        className="recharts-xAxis xAxis"
        orientation="bottom"
        x={geometry.left}
        y={bottom}
        width={geometry.width}
        height={X_AXIS_HEIGHT}
        viewBox={viewBox}
        ticks={xShown}
        interval={0}
        tickFormatter={formatXTick}
        stroke={AXIS_COLOUR}
        tick={AXIS_TICK}
        label={xLabel}
      />
      <CartesianAxis
        className="recharts-yAxis yAxis"
        orientation="left"
        x={CHART_MARGIN.left}
        y={geometry.top}
        width={Y_AXIS_WIDTH}
        height={geometry.height}
        viewBox={viewBox}
        ticks={yShown}
        interval={0}
        stroke={AXIS_COLOUR}
        tick={AXIS_TICK}
        label={yLabel}
      />
    </>
  )
})
