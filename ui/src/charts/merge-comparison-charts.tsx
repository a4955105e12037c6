import { memo, useMemo, useState } from 'react'
import { useTranslation } from 'react-i18next'
import { Curve, DefaultLegendContent, Surface, type LegendPayload } from 'recharts'
import { CHART_MARGIN, ChartAxes, pixelColumns, plotBox, plotGeometry, unitCaption, useElementWidth } from '@/charts/chart-frame'
import {
  comparisonChannels,
  comparisonSide,
  nearestRow,
  type ComparisonChannel,
  type ComparisonSide,
} from '@/charts/comparison-series'
import { envelopeRows } from '@/charts/envelope'
import { curvePoints, pixelX, pixelY, valueUnderPointer, type PlotGeometry } from '@/charts/plot-geometry'
import { Readout } from '@/charts/track-chart-layers'
import { automaticDistanceAxis, automaticValueAxis, type ValueAxis } from '@/charts/value-axis'
import { useEditorStore } from '@/stores/editor-store'
import { MERGE_COLOURS } from '@/track-data/channels'

const HEIGHT = 140

interface Sides {
  primary: ComparisonSide
  secondary: ComparisonSide
  // The longer side's length: both start at 0 on one distance axis.
  length: number
}

interface Row {
  x: number
  y: number
}

// A side's rows at this plot width, by pixel column of distance.
export function comparisonRows(side: ComparisonSide, channel: ComparisonChannel, length: number, columns: number): Row[] {
  const { distance } = side
  const values = side.values[channel.field]
  const perMetre = length > 0 ? columns / length : 0
  const lastColumn = columns - 1
  const picked = envelopeRows(
    distance.length,
    columns,
    (row) => Math.min(lastColumn, Math.floor(distance[row] * perMetre)),
    (row) => values[row],
  )
  return picked.map((row) => ({ x: distance[row], y: values[row] }))
}

const formatDistanceTick = (metres: number) => (metres / 1000).toFixed(1)

const LEGEND_HEIGHT = 24

const ComparisonLineChart = memo(function ComparisonLineChart({
  channel,
  primary,
  secondary,
  primaryLabel,
  secondaryLabel,
  width,
  geometry,
  xTicks,
  valueAxis,
}: {
  channel: ComparisonChannel
  primary: Row[]
  secondary: Row[]
  primaryLabel: string
  secondaryLabel: string
  width: number
  geometry: PlotGeometry
  xTicks: number[]
  valueAxis: ValueAxis | null
}) {
  const legend: LegendPayload[] = [
    { value: primaryLabel, type: 'line', color: MERGE_COLOURS.primary },
    { value: secondaryLabel, type: 'line', color: MERGE_COLOURS.secondary },
  ]
  return (
    <>
      <div
        className="recharts-legend-wrapper"
        style={{
          position: 'absolute',
          left: CHART_MARGIN.left,
          top: CHART_MARGIN.top,
          width: width - CHART_MARGIN.left - CHART_MARGIN.right,
          height: LEGEND_HEIGHT,
          fontSize: 11,
        }}
      >
        <DefaultLegendContent payload={legend} iconType="line" layout="horizontal" align="center" verticalAlign="top" />
      </div>
      <Surface width={width} height={HEIGHT} className="overflow-visible">
        {valueAxis !== null && (
          <>
            <Curve
              type="linear"
              layout="horizontal"
              points={curvePoints(geometry, primary)}
              stroke={MERGE_COLOURS.primary}
              strokeWidth={2}
              fill="none"
              className="recharts-line-curve"
              data-side="primary"
            />
            <Curve
              type="linear"
              layout="horizontal"
              points={curvePoints(geometry, secondary)}
              stroke={MERGE_COLOURS.secondary}
              strokeWidth={2}
              strokeDasharray="5 5"
              fill="none"
              className="recharts-line-curve"
              data-side="secondary"
            />
          </>
        )}
        <ChartAxes
          width={width}
          height={HEIGHT}
          geometry={geometry}
          xTicks={xTicks}
          formatXTick={formatDistanceTick}
          xInterval="preserveStartEnd"
          yTicks={valueAxis?.ticks ?? []}
          yLabel={unitCaption(channel.unit)}
        />
      </Surface>
    </>
  )
})

const SIDES = [
  { side: 'primary', colour: MERGE_COLOURS.primary },
  { side: 'secondary', colour: MERGE_COLOURS.secondary },
] as const

// The cursor and the readout of both sides at the distance under the pointer. Its state is its
// own: the comparison is not shared with the map.
function ComparisonHoverLayer({
  channel,
  sides,
  geometry,
}: {
  channel: ComparisonChannel
  sides: Sides
  geometry: PlotGeometry
}) {
  const [distance, setDistance] = useState<number | null>(null)
  const readings =
    distance === null
      ? []
      : SIDES.map(({ side, colour }) => {
          const row = nearestRow(sides[side], distance)
          const value = row === null ? Number.NaN : sides[side].values[channel.field][row]
          return { side, colour, row, value: Number.isFinite(value) ? value : null }
        })
  const x = distance === null ? 0 : pixelX(geometry, distance)
  return (
    <div
      data-slot="chart-hover-layer"
      className="absolute inset-0"
      onPointerMove={(event) => {
        const box = event.currentTarget.getBoundingClientRect()
        const under = valueUnderPointer(geometry, event.clientX - box.left, event.clientY - box.top)
        if (under !== null) setDistance(Math.max(0, under))
      }}
      onPointerLeave={() => setDistance(null)}
    >
      {distance !== null && (
        <>
          <svg className="pointer-events-none absolute inset-0 h-full w-full overflow-visible">
            <line x1={x} x2={x} y1={geometry.top} y2={geometry.top + geometry.height} stroke="#ccc" strokeWidth={1} />
            {readings.map(
              ({ side, colour, row, value }) =>
                row !== null &&
                value !== null && (
                  <circle
                    key={side}
                    cx={pixelX(geometry, sides[side].distance[row])}
                    cy={pixelY(geometry, value)}
                    r={4}
                    fill={colour}
                    stroke="#fff"
                    strokeWidth={2}
                  />
                ),
            )}
          </svg>
          <Readout
            geometry={geometry}
            x={x}
            className=""
            style={{
              backgroundColor: 'var(--color-card)',
              border: '1px solid var(--color-border)',
              borderRadius: 6,
              fontSize: 12,
              padding: 10,
            }}
          >
            <p>{(distance / 1000).toFixed(2)} km</p>
            {readings.map(({ side, colour, value }) => (
              <p key={side} data-side={side} style={{ color: colour, paddingTop: 4 }}>
                {value === null ? '-' : `${value.toFixed(1)} ${channel.unit}`}
              </p>
            ))}
          </Readout>
        </>
      )}
    </div>
  )
}

const ComparisonCard = memo(function ComparisonCard({
  channel,
  sides,
  title,
  primaryLabel,
  secondaryLabel,
}: {
  channel: ComparisonChannel
  sides: Sides
  title: string
  primaryLabel: string
  secondaryLabel: string
}) {
  const [boxRef, width] = useElementWidth<HTMLDivElement>()
  const box = useMemo(() => plotBox(width, HEIGHT, LEGEND_HEIGHT), [width])
  const columns = width === 0 ? 0 : pixelColumns(box.width)
  const rows = useMemo(
    () =>
      columns === 0
        ? null
        : {
            primary: comparisonRows(sides.primary, channel, sides.length, columns),
            secondary: comparisonRows(sides.secondary, channel, sides.length, columns),
          },
    [sides, channel, columns],
  )
  const xAxis = useMemo(() => automaticDistanceAxis(sides.length), [sides.length])
  const valueAxis = useMemo(
    () => (rows === null ? null : automaticValueAxis([...rows.primary, ...rows.secondary].map((row) => row.y))),
    [rows],
  )
  const geometry = useMemo(() => plotGeometry(box, xAxis.domain, valueAxis?.domain ?? null), [box, xAxis, valueAxis])
  return (
    <div className="p-4 rounded-lg border bg-card" data-comparison-channel={channel.field}>
      <p className="text-xs font-medium text-muted-foreground mb-2">{`${title} (${channel.unit})`}</p>
      <div ref={boxRef} data-slot="chart-box" className="relative" style={{ height: HEIGHT }}>
        {rows !== null && (
          <>
            <ComparisonLineChart
              channel={channel}
              primary={rows.primary}
              secondary={rows.secondary}
              primaryLabel={primaryLabel}
              secondaryLabel={secondaryLabel}
              width={width}
              geometry={geometry}
              xTicks={xAxis.ticks}
              valueAxis={valueAxis}
            />
            <ComparisonHoverLayer channel={channel} sides={sides} geometry={geometry} />
          </>
        )}
      </div>
    </div>
  )
})

// The channels of a merge preview's two inputs over distance, each from its own start. Loaded on
// demand.
function MergeComparisonCharts() {
  const { t } = useTranslation()
  const preview = useEditorStore((state) => state.mergePreview)
  const sides = useMemo<Sides | null>(() => {
    if (preview === null) return null
    const primary = comparisonSide(preview.primary_points)
    const secondary = comparisonSide(preview.secondary_points)
    const end = (side: ComparisonSide) => (side.distance.length === 0 ? 0 : side.distance[side.distance.length - 1])
    return { primary, secondary, length: Math.max(end(primary), end(secondary)) }
  }, [preview])
  const channels = useMemo(() => (preview === null ? [] : comparisonChannels(preview)), [preview])
  if (sides === null || channels.length === 0) return null
  return (
    <div className="space-y-4">
      {channels.map((channel) => (
        <ComparisonCard
          key={channel.field}
          channel={channel}
          sides={sides}
          title={t(channel.titleKey)}
          primaryLabel={t('merge.primary_label')}
          secondaryLabel={t('merge.secondary_label')}
        />
      ))}
    </div>
  )
}

export default memo(MergeComparisonCharts)
