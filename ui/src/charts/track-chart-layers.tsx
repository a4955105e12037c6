import { useLayoutEffect, useMemo, useRef, useState, type CSSProperties, type MouseEvent, type ReactNode } from 'react'
import { shownValue, type ChartChannel } from '@/charts/chart-channels'
import type { ChartHoverHandler } from '@/charts/chart-hover'
import { editingMarks, type DotKind } from '@/charts/editing-marks'
import { indexUnderPointer, pixelX, pixelY, type PlotGeometry } from '@/charts/plot-geometry'
import { formatChartValue, formatKilometres } from '@/charts/statistics'
import { useEditorStore } from '@/stores/editor-store'
import { pickPoint } from '@/stores/pick-point'
import { useTrackHoverStore } from '@/stores/track-hover-store'
import type { TrackDataPoint } from '@/track-data/track-data-point'
import type { TrackPoints } from '@/track-data/track-points'

// The layers over a track chart. They subscribe to the stores themselves, so that neither a
// pointer move nor a pick draws the chart underneath again.

const DOT_STYLES: Record<DotKind, { fill: string; fillOpacity?: number; stroke: string; strokeWidth?: number }> = {
  marked: { fill: '#ef4444', stroke: '#fff', strokeWidth: 1 },
  spike: { fill: '#ef4444', fillOpacity: 0.9, stroke: '#dc2626' },
  'excluded-spike': { fill: '#6b7280', fillOpacity: 0.4, stroke: '#6b7280' },
}

const REMOVED = '#ef4444'
const SPLIT = '#eab308'

// The active tool's marks, at the exact points they concern.
export function EditingLayer({
  chart,
  points,
  geometry,
}: {
  chart: ChartChannel
  points: TrackPoints
  geometry: PlotGeometry
}) {
  const activeTool = useEditorStore((state) => state.activeTool)
  const selectionStart = useEditorStore((state) => state.selectionStart)
  const selectionEnd = useEditorStore((state) => state.selectionEnd)
  const isPreviewActive = useEditorStore((state) => state.isPreviewActive)
  const markedPoints = useEditorStore((state) => state.markedPoints)
  const spikeCandidates = useEditorStore((state) => state.spikeCandidates)
  const spikesExcluded = useEditorStore((state) => state.spikesExcluded)
  const marks = useMemo(
    () =>
      editingMarks(
        { activeTool, selectionStart, selectionEnd, isPreviewActive, markedPoints, spikeCandidates, spikesExcluded },
        points,
        chart,
      ),
    [activeTool, selectionStart, selectionEnd, isPreviewActive, markedPoints, spikeCandidates, spikesExcluded, points, chart],
  )
  if (marks.band === null && marks.splitAt === null && marks.dots.length === 0) return null
  const bottom = geometry.top + geometry.height
  return (
    <svg data-slot="chart-editing-layer" className="pointer-events-none absolute inset-0 h-full w-full overflow-visible">
      {marks.band && (
        <rect
          data-mark="band"
          x={pixelX(geometry, marks.band.from)}
          y={geometry.top}
          width={pixelX(geometry, marks.band.to) - pixelX(geometry, marks.band.from)}
          height={geometry.height}
          fill={REMOVED}
          fillOpacity={0.15}
          stroke={REMOVED}
          strokeOpacity={0.4}
        />
      )}
      {marks.splitAt !== null && (
        <line
          data-mark="split"
          x1={pixelX(geometry, marks.splitAt)}
          x2={pixelX(geometry, marks.splitAt)}
          y1={geometry.top}
          y2={bottom}
          stroke={SPLIT}
          strokeWidth={2}
          strokeDasharray="5 3"
        />
      )}
      {marks.dots.map((dot) => (
        <circle
          key={dot.index}
          data-mark={dot.kind}
          data-index={dot.index}
          cx={pixelX(geometry, dot.index)}
          cy={pixelY(geometry, dot.value)}
          r={4}
          {...DOT_STYLES[dot.kind]}
        />
      ))}
    </svg>
  )
}

// The synchronised cursor and readout, the map's hover mark, and the pointer: moves go to the
// shared hover handler, clicks to the active tool. It lies over the whole chart, so the chart
// library never sees the pointer and has nothing to redraw for it. The chart under the pointer
// draws the point under it at once; the other charts follow the store, which the handler writes
// at most once per interval.
export function HoverLayer({
  chart,
  points,
  geometry,
  hover,
}: {
  chart: ChartChannel
  points: TrackPoints
  geometry: PlotGeometry
  hover: ChartHoverHandler
}) {
  const storeIndex = useTrackHoverStore((state) => state.hoverPointIndex)
  const source = useTrackHoverStore((state) => state.hoverSource)
  // Kept with the points it indexes: new points leave nothing under the pointer until it moves.
  const [under, setUnder] = useState<{ points: TrackPoints; index: number } | null>(null)
  const pointerIndex = under !== null && under.points === points ? under.index : null

  const pointUnder = (event: MouseEvent<HTMLDivElement>) => {
    const box = event.currentTarget.getBoundingClientRect()
    return indexUnderPointer(geometry, points.length, event.clientX - box.left, event.clientY - box.top)
  }

  const index = pointerIndex ?? storeIndex
  const fromMap = pointerIndex === null && source === 'map'
  return (
    <div
      data-slot="chart-hover-layer"
      className="absolute inset-0 will-change-transform"
      onPointerMove={(event) => {
        const picked = pointUnder(event)
        if (picked !== null)
          setUnder((current) => (current?.points === points && current.index === picked ? current : { points, index: picked }))
        hover.move(picked)
      }}
      onPointerLeave={() => {
        setUnder(null)
        hover.leave()
      }}
      onClick={(event) => {
        if (useEditorStore.getState().activeTool === null) return
        const picked = pointUnder(event)
        if (picked !== null) pickPoint(picked)
      }}
    >
      {index !== null && index >= 0 && index < points.length && (pointerIndex !== null || source !== null) && (
        <HoverMark geometry={geometry} chart={chart} point={points.point(index)!} index={index} fromMap={fromMap} />
      )}
    </div>
  )
}

function HoverMark({
  geometry,
  chart,
  point,
  index,
  fromMap,
}: {
  geometry: PlotGeometry
  chart: ChartChannel
  point: TrackDataPoint
  index: number
  fromMap: boolean
}) {
  const x = pixelX(geometry, index)
  const value = shownValue(point, chart)
  const y = value === null ? null : pixelY(geometry, value)
  return (
    <>
      <svg
        data-slot="chart-hover-mark"
        data-source={fromMap ? 'map' : 'chart'}
        className="pointer-events-none absolute inset-0 h-full w-full overflow-visible"
      >
        {fromMap ? (
          <line
            x1={x}
            x2={x}
            y1={geometry.top}
            y2={geometry.top + geometry.height}
            stroke="#fff"
            strokeOpacity={0.5}
            strokeDasharray="3 3"
          />
        ) : (
          <line x1={x} x2={x} y1={geometry.top} y2={geometry.top + geometry.height} stroke="#ccc" strokeWidth={1} />
        )}
        {y !== null &&
          (fromMap ? (
            <circle cx={x} cy={y} r={4} fill="#fff" stroke={chart.colour} />
          ) : (
            <circle cx={x} cy={y} r={4} fill={chart.colour} stroke="#fff" strokeWidth={2} />
          ))}
      </svg>
      {!fromMap && value !== null && (
        <Readout geometry={geometry} x={x}>
          <p className="text-xs text-muted-foreground">{formatKilometres(point.distance)} km</p>
          <p className="text-sm font-medium">
            {formatChartValue(value, chart.decimals)} {chart.unit}
          </p>
        </Readout>
      )}
    </>
  )
}

// Beside the cursor, on the side where it fits inside the chart.
export function Readout({
  geometry,
  x,
  className = 'bg-popover border rounded-md px-3 py-2 shadow-md',
  style,
  children,
}: {
  geometry: PlotGeometry
  x: number
  className?: string
  style?: CSSProperties
  children: ReactNode
}) {
  const ref = useRef<HTMLDivElement>(null)
  useLayoutEffect(() => {
    const box = ref.current
    const parent = box?.parentElement
    if (!box || !parent) return
    const width = box.offsetWidth
    const fitsRight = x + 10 + width <= parent.clientWidth
    box.style.left = `${fitsRight ? x + 10 : Math.max(0, x - 10 - width)}px`
  })
  return (
    <div
      ref={ref}
      data-slot="chart-readout"
      className={`pointer-events-none absolute whitespace-nowrap ${className}`}
      style={{ left: x + 10, top: geometry.top + 10, ...style }}
    >
      {children}
    </div>
  )
}
