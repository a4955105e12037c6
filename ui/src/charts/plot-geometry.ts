// Where a chart's plot area lies inside its box and how data values map to pixels there, as the
// chart library drew it. The hover and editing layers over a chart draw with it, so that a mark
// stands where the library would have put it, without asking the library to draw again.

export interface PlotGeometry {
  // The plot area, in pixels from the chart box's top left corner.
  left: number
  top: number
  width: number
  height: number
  // Both axes are linear: pixel = origin + perUnit × value.
  xOrigin: number
  xPerUnit: number
  yOrigin: number
  yPerUnit: number
}

export function sameGeometry(a: PlotGeometry | null, b: PlotGeometry | null): boolean {
  if (a === null || b === null) return a === b
  // Object.is: a chart without values has NaN for its vertical scale.
  return (Object.keys(a) as Array<keyof PlotGeometry>).every((key) => Object.is(a[key], b[key]))
}

export const pixelX = (geometry: PlotGeometry, value: number) => geometry.xOrigin + geometry.xPerUnit * value
export const pixelY = (geometry: PlotGeometry, value: number) => geometry.yOrigin + geometry.yPerUnit * value

// Curve points in pixels to a tenth, finer than the eye and the antialiasing can tell: a path of
// thousands of points is then written, parsed and kept in a fraction of the text.
export function curvePoints(geometry: PlotGeometry, rows: ReadonlyArray<{ x: number; y: number }>) {
  return rows.map((row) => ({
    x: Math.round(pixelX(geometry, row.x) * 10) / 10,
    y: Math.round(pixelY(geometry, row.y) * 10) / 10,
  }))
}

// The horizontal axis value under a pointer, or null when the pointer is outside the plot area
// (over the axes or the margins), where no point is under it.
export function valueUnderPointer(geometry: PlotGeometry, x: number, y: number): number | null {
  if (x < geometry.left || x > geometry.left + geometry.width) return null
  if (y < geometry.top || y > geometry.top + geometry.height) return null
  if (geometry.xPerUnit === 0) return null
  return (x - geometry.xOrigin) / geometry.xPerUnit
}

// The point under a pointer on an axis with one position per point.
export function indexUnderPointer(geometry: PlotGeometry, count: number, x: number, y: number): number | null {
  const value = valueUnderPointer(geometry, x, y)
  if (value === null || count === 0) return null
  return Math.min(count - 1, Math.max(0, Math.round(value)))
}

// About this many pixels between two labelled ticks before the library thins them further.
const TICK_SPACING = 50

// Ticks of an axis with one position per point: evenly spaced points, the first and the last
// always among them.
export function indexTicks(count: number, plotWidth: number): number[] {
  const last = count - 1
  if (last <= 0) return [0]
  const step = Math.max(1, Math.ceil(last / Math.max(1, Math.floor(plotWidth / TICK_SPACING))))
  const ticks: number[] = []
  for (let index = 0; index < last; index += step) ticks.push(index)
  ticks.push(last)
  return ticks
}
