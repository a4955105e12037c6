// The rows a curve is drawn through. A pixel column of the plot can show no more than its lowest
// and highest value and how the line enters and leaves it, so per column the first, lowest,
// highest and last value (in row order) draw the same picture as every row of it: spikes stay,
// gaps stay, and the cost follows the width of the chart instead of the length of the track.
// Where the rows fit, at most about two per column, every row is kept.

// Rows per pixel column up to which every row is drawn.
const ROWS_PER_COLUMN_DRAWN_WHOLE = 2

// The rows to draw, ascending: the indices of rows that have a value. `columnOf` must not decrease
// with the row index; rows without a value (null or not finite) are skipped, so the curve joins
// across them as it would through all rows.
export function envelopeRows(
  count: number,
  columns: number,
  columnOf: (row: number) => number,
  valueOf: (row: number) => number | null,
): number[] {
  const rows: number[] = []
  if (count <= ROWS_PER_COLUMN_DRAWN_WHOLE * columns) {
    for (let row = 0; row < count; row++) {
      const value = valueOf(row)
      if (value !== null && Number.isFinite(value)) rows.push(row)
    }
    return rows
  }
  let column = Number.NaN
  let first = -1
  let last = -1
  let lowest = -1
  let highest = -1
  let lowestValue = 0
  let highestValue = 0
  const flush = () => {
    rows.push(first)
    const [early, late] = lowest < highest ? [lowest, highest] : [highest, lowest]
    if (early !== rows[rows.length - 1]) rows.push(early)
    if (late !== rows[rows.length - 1]) rows.push(late)
    if (last !== rows[rows.length - 1]) rows.push(last)
  }
  for (let row = 0; row < count; row++) {
    const value = valueOf(row)
    if (value === null || !Number.isFinite(value)) continue
    const at = columnOf(row)
    if (at !== column) {
      if (first >= 0) flush()
      column = at
      first = last = lowest = highest = row
      lowestValue = highestValue = value
      continue
    }
    last = row
    if (value < lowestValue) {
      lowestValue = value
      lowest = row
    } else if (value > highestValue) {
      highestValue = value
      highest = row
    }
  }
  if (first >= 0) flush()
  return rows
}

// The pixel column of a row on an axis with one evenly spaced position per row, the first row at
// the left edge and the last at the right.
export function indexColumns(count: number, columns: number): (row: number) => number {
  const perRow = columns / Math.max(1, count - 1)
  const lastColumn = columns - 1
  return (row) => Math.min(lastColumn, Math.floor(row * perRow))
}
