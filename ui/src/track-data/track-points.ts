import { columnsOfRecords, recordAt, type TrackColumns } from '@/track-data/track-columns'
import type { TrackDataPoint } from '@/track-data/track-data-point'

// The points of the shown track, as the map, the charts, the statistics and the tools are given
// them: their columns, which those walk, and the record of any one point, made when it is asked
// for. A long track's records are never all made: a million of them took about half a second and a
// hundred megabytes of the page, for views that read a handful at a time.
export class TrackPoints {
  readonly length: number

  constructor(readonly columns: TrackColumns) {
    this.length = columns.count
  }

  static of(records: readonly TrackDataPoint[]): TrackPoints {
    return new TrackPoints(columnsOfRecords(records))
  }

  // The point's record; undefined beyond the list, as an array's element.
  point(index: number): TrackDataPoint | undefined {
    return Number.isInteger(index) && index >= 0 && index < this.length ? recordAt(this.columns, index) : undefined
  }

  toArray(): TrackDataPoint[] {
    return Array.from({ length: this.length }, (_, index) => recordAt(this.columns, index))
  }
}

export const NO_POINTS = new TrackPoints(columnsOfRecords([]))
