import { describe, expect, it } from 'vitest'
import { envelopeRows, indexColumns } from '@/charts/envelope'

// Rows of a track as values by index, drawn over `columns` pixel columns of one position per row.
function envelope(values: Array<number | null>, columns: number) {
  return envelopeRows(values.length, columns, indexColumns(values.length, columns), (row) => values[row])
}

describe('the envelope of a chart', () => {
  it('keeps every row with a value while at most two rows fall in a pixel column', () => {
    const values = [5, null, 7, 9, null, 4, 3, 8, 2, 6]
    expect(envelope(values, 5)).toEqual([0, 2, 3, 5, 6, 7, 8, 9])
  })

  it('keeps per column the first, lowest, highest and last row, in row order', () => {
    // 30 rows over 3 columns of 10 rows each.
    const values = Array.from({ length: 30 }, () => 10)
    values[0] = 12
    values[3] = 40 // a spike
    values[7] = 1
    values[9] = 11
    values[10] = 10 // a flat column: only its first and last row
    values[25] = 3
    values[17] = 30
    values[12] = 50
    // Column 0: first 0, highest 3, lowest 7, last 9. Column 1: its first is also its lowest, then
    // the highest 12 (not 17), last 19. Column 2: first 20, lowest 25, last 29.
    expect(envelope(values, 3)).toEqual([0, 3, 7, 9, 10, 12, 19, 20, 25, 29])
  })

  it('puts the lowest before the highest when it comes first, and names a repeated extreme once', () => {
    const values = [5, 1, 1, 9, 9, 5, 5, 5, 5, 5, 5, 5]
    expect(envelope(values, 2)).toEqual([0, 1, 3, 5, 6, 11])
  })

  it('leaves out rows without a value, so that a gap joins across and a column of nulls draws nothing', () => {
    const values: Array<number | null> = Array.from({ length: 40 }, (_, row) => row)
    for (let row = 10; row < 30; row++) values[row] = null
    values[10] = Number.NaN
    // Columns of 10 rows: the two middle ones hold no value at all.
    expect(envelope(values, 4)).toEqual([0, 9, 30, 39])
  })

  it('shows a one-point spike among a million rows at its own row', () => {
    const count = 1_000_000
    const values = (row: number) => (row === 654_321 ? 900 : 500 + Math.sin(row / 500))
    const rows = envelopeRows(count, 1000, indexColumns(count, 1000), values)
    expect(rows).toContain(654_321)
    expect(rows.length).toBeLessThanOrEqual(4000)
    expect(rows[0]).toBe(0)
    expect(rows[rows.length - 1]).toBe(count - 1)
  })

  it('spreads the rows evenly over the columns, the first in the first and the last in the last', () => {
    const columnOf = indexColumns(1001, 100)
    expect([0, 10, 11, 500, 999, 1000].map(columnOf)).toEqual([0, 1, 1, 50, 99, 99])
    expect(indexColumns(1, 100)(0)).toBe(0)
  })
})
