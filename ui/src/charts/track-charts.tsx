import { memo, useCallback, useEffect, useLayoutEffect, useMemo, useRef, type RefObject } from 'react'
import { useTranslation } from 'react-i18next'
import { Curve, Label, Surface } from 'recharts'
import { CAPTION_COLOUR, ChartAxes, pixelColumns, plotBox, plotGeometry, unitCaption, useElementWidth } from '@/charts/chart-frame'
import { chartKeyOfGradientChannel, chooseCharts, type ChartChannel } from '@/charts/chart-channels'
import { createChartHoverHandler, type ChartHoverHandler } from '@/charts/chart-hover'
import { chartPlaces, useDrawnInView } from '@/charts/drawn-in-view'
import { envelopeRows, indexColumns } from '@/charts/envelope'
import { curvePoints, indexTicks, pixelY, type PlotGeometry } from '@/charts/plot-geometry'
import { channelStatistics, formatChartValue, formatKilometres } from '@/charts/statistics'
import { automaticValueAxis, type ValueAxis } from '@/charts/value-axis'
import { EditingLayer, HoverLayer } from '@/charts/track-chart-layers'
import type { TrackSummary } from '@/commands/types'
import { useTrackHoverStore } from '@/stores/track-hover-store'
import { NO_POINTS, type TrackPoints } from '@/track-data/track-points'

export interface ChartRow {
  // The point's global index, which is its position on the horizontal axis.
  x: number
  // The value in the chart's unit.
  y: number
}

// The rows a chart draws over this many pixel columns, in the chart's unit: km/h is applied to
// these few rows, not to a copy of the track.
export function chartRows(points: TrackPoints, chart: ChartChannel, columns: number): ChartRow[] {
  const { key, scale } = chart
  const values = points.columns.channels[key]
  if (values === null) return []
  const picked = envelopeRows(points.length, columns, indexColumns(points.length, columns), (row) => values[row])
  return picked.map((row) => ({ x: row, y: values[row] * scale }))
}

// The curve through the envelope's rows, filled down to the base of the range, as the library's
// area draws it. Where rows stand closer than half a pixel, the monotone curve between two of them
// never leaves the box they span (it has no overshoot), so straight segments draw the same pixels
// at a fraction of the cost.
function AreaCurve({
  chart,
  rows,
  dense,
  geometry,
  base,
}: {
  chart: ChartChannel
  rows: ChartRow[]
  dense: boolean
  geometry: PlotGeometry
  base: number
}) {
  const points = useMemo(() => curvePoints(geometry, rows), [rows, geometry])
  const type = dense ? 'linear' : 'monotone'
  return (
    <g className="recharts-layer recharts-area">
      <Curve
        type={type}
        layout="horizontal"
        points={points}
        baseLine={pixelY(geometry, base)}
        stroke="none"
        fill={`url(#${chart.gradientId})`}
        // The library's area fills at this opacity, over the gradient's own.
        fillOpacity={0.6}
        className="recharts-area-area"
      />
      <Curve
        type={type}
        layout="horizontal"
        points={points}
        stroke={chart.colour}
        strokeWidth={2}
        fill="none"
        className="recharts-area-curve"
      />
    </g>
  )
}

// The chart itself; drawn again only when its rows or size change.
const TrackAreaChart = memo(function TrackAreaChart({
  chart,
  points,
  rows,
  columns,
  valueAxis,
  width,
  geometry,
}: {
  chart: ChartChannel
  points: TrackPoints
  rows: ChartRow[]
  columns: number
  valueAxis: ValueAxis | null
  width: number
  geometry: PlotGeometry
}) {
  const formatTick = useCallback((index: number) => formatKilometres(points.columns.distance[index]), [points])
  const ticks = useMemo(() => indexTicks(points.length, geometry.width), [points.length, geometry.width])
  return (
    <Surface width={width} height={chart.height} className="overflow-visible">
      <defs>
        <linearGradient id={chart.gradientId} x1="0" y1="0" x2="0" y2="1">
          <stop offset="5%" stopColor={chart.colour} stopOpacity={0.8} />
          <stop offset="95%" stopColor={chart.colour} stopOpacity={0.1} />
        </linearGradient>
      </defs>
      {valueAxis !== null && (
        <AreaCurve
          chart={chart}
          rows={rows}
          dense={points.length > 2 * columns}
          geometry={geometry}
          base={valueAxis.base}
        />
      )}
      <ChartAxes
        width={width}
        height={chart.height}
        geometry={geometry}
        xTicks={ticks}
        formatXTick={formatTick}
        xInterval="preserveStartEnd"
        xLabel={
          chart.key === 'elevation' ? (
            <Label value="km" position="insideBottomRight" offset={-5} fontSize={11} fill={CAPTION_COLOUR} />
          ) : undefined
        }
        yTicks={valueAxis?.ticks ?? NO_TICKS}
        yLabel={unitCaption(chart.unit)}
      />
    </Surface>
  )
})

const NO_TICKS: number[] = []

// The charts' boxes are all as wide as the charts area; the next charts start from their width,
// and from the places where they stood.
const CHART_BOX_WIDTH = { width: 0 }
const CHART_PLACES = chartPlaces()

const TrackChartCard = memo(function TrackChartCard({
  chart,
  title,
  points,
  hover,
}: {
  chart: ChartChannel
  title: string
  points: TrackPoints
  hover: ChartHoverHandler
}) {
  const { t } = useTranslation()
  const statistics = useMemo(() => channelStatistics(points, chart), [points, chart])
  const [boxRef, width] = useElementWidth<HTMLDivElement>(CHART_BOX_WIDTH)
  const drawn = useDrawnInView(boxRef, chart.key, CHART_PLACES)
  const box = useMemo(() => plotBox(width, chart.height), [width, chart.height])
  const columns = width === 0 || !drawn ? 0 : pixelColumns(box.width)
  const rows = useMemo(() => (columns === 0 ? [] : chartRows(points, chart, columns)), [points, chart, columns])
  const valueAxis = useMemo(() => automaticValueAxis(rows.map((row) => row.y)), [rows])
  const geometry = useMemo(
    () => plotGeometry(box, [0, Math.max(1, points.length - 1)], valueAxis?.domain ?? null),
    [box, points.length, valueAxis],
  )
  const shown = (value: number | null) => `${formatChartValue(value, chart.decimals)} ${chart.unit}`
  return (
    <div className="p-4 rounded-lg border bg-card" data-chart-channel={chart.key}>
      <div className="flex items-center justify-between px-1 mb-1">
        <div className="flex items-center gap-2">
          <span className="inline-block h-2.5 w-2.5 rounded-full" style={{ backgroundColor: chart.colour }} />
          <span className="text-sm font-medium">{title}</span>
        </div>
        <span data-slot="chart-statistics" className="text-xs text-muted-foreground">
          {`${t('charts.avg')}: ${shown(statistics.average)} | ${t('charts.max')}: ${shown(statistics.maximum)}`}
        </span>
      </div>
      <div ref={boxRef} data-slot="chart-box" className="relative" style={{ height: chart.height }}>
        {width > 0 && drawn && (
          <>
            <TrackAreaChart
              chart={chart}
              points={points}
              rows={rows}
              columns={columns}
              valueAxis={valueAxis}
              width={width}
              geometry={geometry}
            />
            <EditingLayer chart={chart} points={points} geometry={geometry} />
            <HoverLayer chart={chart} points={points} geometry={geometry} hover={hover} />
          </>
        )}
      </div>
    </div>
  )
})

// When the map's line is coloured by another channel, the charts area brings that channel's chart
// to its top; the channel the charts appear with is not scrolled to.
function useScrollToChannel(container: RefObject<HTMLDivElement | null>) {
  useEffect(
    () =>
      useTrackHoverStore.subscribe((state, previous) => {
        if (state.activeGradientChannel === previous.activeGradientChannel) return
        const charts = container.current
        const card = charts?.querySelector(`[data-chart-channel="${chartKeyOfGradientChannel(state.activeGradientChannel)}"]`)
        const area = charts?.closest<HTMLElement>('[data-tour="charts-area"]')
        if (!card || !area) return
        const border = Number.parseFloat(getComputedStyle(area).borderTopWidth) || 0
        area.scrollTo({
          top: area.scrollTop + card.getBoundingClientRect().top - area.getBoundingClientRect().top - border,
          behavior: 'smooth',
        })
      }),
    [container],
  )
}

// The track's channels over its points, one chart each, with hover shared with the map.
function TrackCharts({ points, summary }: { points: TrackPoints | null; summary: TrackSummary }) {
  const { t } = useTranslation()
  const container = useRef<HTMLDivElement>(null)
  useScrollToChannel(container)
  const rows = points ?? NO_POINTS
  const charts = useMemo(() => chooseCharts(rows, summary), [rows, summary])
  const hover = useMemo(() => createChartHoverHandler(rows), [rows])
  // Before the new points are painted, which must not show the old hover.
  useLayoutEffect(() => () => hover.dispose(), [hover])
  if (rows.length === 0) return null
  return (
    <div ref={container} className="space-y-4">
      {charts.map((chart) => (
        <TrackChartCard key={chart.key} chart={chart} title={t(chart.titleKey)} points={rows} hover={hover} />
      ))}
    </div>
  )
}

export default memo(TrackCharts)
