import { memo, useCallback, useEffect, useMemo, useRef, useState, type RefObject } from 'react'
import { useTranslation } from 'react-i18next'
import { Area, AreaChart, Label, XAxis, YAxis } from 'recharts'
import {
  AXIS_COLOUR,
  AXIS_TICK,
  CAPTION_COLOUR,
  CHART_MARGIN,
  createGeometryStore,
  GeometryProbe,
  type GeometryStore,
  plotWidthOf,
  useElementWidth,
  Y_AXIS_WIDTH,
} from '@/charts/chart-frame'
import { chartKeyOfGradientChannel, chooseCharts, type ChartChannel } from '@/charts/chart-channels'
import { createChartHoverHandler, type ChartHoverHandler } from '@/charts/chart-hover'
import { envelopeRows, indexColumns } from '@/charts/envelope'
import { indexTicks } from '@/charts/plot-geometry'
import { channelStatistics, formatChartValue, formatKilometres } from '@/charts/statistics'
import { EditingLayer, HoverLayer } from '@/charts/track-chart-layers'
import type { TrackSummary } from '@/commands/types'
import { useTrackHoverStore } from '@/stores/track-hover-store'
import type { TrackDataPoint } from '@/track-data/track-data-point'

export interface ChartRow {
  // The point's global index, which is its position on the horizontal axis.
  x: number
  // The value in the chart's unit.
  y: number
}

// The rows a chart draws at this plot width, in the chart's unit: km/h is applied to these few
// rows, not to a copy of the track.
export function chartRows(points: readonly TrackDataPoint[], chart: ChartChannel, plotWidth: number): ChartRow[] {
  const { key, scale } = chart
  const picked = envelopeRows(points.length, plotWidth, indexColumns(points.length, plotWidth), (row) => points[row][key])
  return picked.map((row) => ({ x: row, y: points[row][key]! * scale }))
}

// The chart itself; drawn again only when its rows, ticks or size change.
const TrackAreaChart = memo(function TrackAreaChart({
  chart,
  points,
  rows,
  ticks,
  width,
  geometryStore,
}: {
  chart: ChartChannel
  points: readonly TrackDataPoint[]
  rows: ChartRow[]
  ticks: number[]
  width: number
  geometryStore: GeometryStore
}) {
  const formatTick = useCallback((index: number) => formatKilometres(points[index]?.distance), [points])
  const domain = useMemo(() => [0, Math.max(1, points.length - 1)], [points.length])
  return (
    <AreaChart width={width} height={chart.height} data={rows} margin={CHART_MARGIN} accessibilityLayer={false}>
      <defs>
        <linearGradient id={chart.gradientId} x1="0" y1="0" x2="0" y2="1">
          <stop offset="5%" stopColor={chart.colour} stopOpacity={0.8} />
          <stop offset="95%" stopColor={chart.colour} stopOpacity={0.1} />
        </linearGradient>
      </defs>
      <XAxis
        dataKey="x"
        type="number"
        domain={domain}
        allowDataOverflow
        ticks={ticks}
        interval="preserveStartEnd"
        tickFormatter={formatTick}
        stroke={AXIS_COLOUR}
        tick={AXIS_TICK}
      >
        {chart.key === 'elevation' && (
          <Label value="km" position="insideBottomRight" offset={-5} fontSize={11} fill={CAPTION_COLOUR} />
        )}
      </XAxis>
      <YAxis width={Y_AXIS_WIDTH} stroke={AXIS_COLOUR} tick={AXIS_TICK}>
        <Label
          value={chart.unit}
          angle={-90}
          position="insideLeft"
          offset={10}
          fontSize={11}
          fill={CAPTION_COLOUR}
          style={{ textAnchor: 'middle' }}
        />
      </YAxis>
      <Area
        type="monotone"
        dataKey="y"
        stroke={chart.colour}
        strokeWidth={2}
        fill={`url(#${chart.gradientId})`}
        dot={false}
        activeDot={false}
        connectNulls
        isAnimationActive={false}
      />
      <GeometryProbe store={geometryStore} />
    </AreaChart>
  )
})

const TrackChartCard = memo(function TrackChartCard({
  chart,
  title,
  points,
  hover,
}: {
  chart: ChartChannel
  title: string
  points: readonly TrackDataPoint[]
  hover: ChartHoverHandler
}) {
  const { t } = useTranslation()
  const statistics = useMemo(() => channelStatistics(points, chart), [points, chart])
  const [boxRef, width] = useElementWidth<HTMLDivElement>()
  const columns = width === 0 ? 0 : plotWidthOf(width)
  const rows = useMemo(() => (columns === 0 ? [] : chartRows(points, chart, columns)), [points, chart, columns])
  const ticks = useMemo(() => indexTicks(points.length, columns), [points.length, columns])
  const [geometryStore] = useState(createGeometryStore)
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
        {width > 0 && (
          <>
            <TrackAreaChart
              chart={chart}
              points={points}
              rows={rows}
              ticks={ticks}
              width={width}
              geometryStore={geometryStore}
            />
            <EditingLayer chart={chart} points={points} geometryStore={geometryStore} />
            <HoverLayer chart={chart} points={points} geometryStore={geometryStore} hover={hover} />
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

const NO_POINTS: readonly TrackDataPoint[] = []

// The track's channels over its points, one chart each, with hover shared with the map.
function TrackCharts({ points, summary }: { points: readonly TrackDataPoint[] | null; summary: TrackSummary }) {
  const { t } = useTranslation()
  const container = useRef<HTMLDivElement>(null)
  useScrollToChannel(container)
  const rows = points ?? NO_POINTS
  const charts = useMemo(() => chooseCharts(rows, summary), [rows, summary])
  const hover = useMemo(() => createChartHoverHandler(rows), [rows])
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
