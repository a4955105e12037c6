import L from 'leaflet'
import { describe, expect, it } from 'vitest'
import { chipChannels } from '@/map/channel-chips'
import { droppedCropEnd, droppedCropStart } from '@/map/crop-drop'
import { hoverTooltipLines } from '@/map/hover-tooltip'
import { mapKey } from '@/map/map-view'
import { thinToPixel, worldX, worldY } from '@/map/track-geometry'
import { trackPoints } from '@/testing/track-fixtures'
import { toTrackDataPoints, type TrackDataPoint } from '@/track-data/track-data-point'
import { TrackPoints } from '@/track-data/track-points'

function dataPoint(values: Partial<TrackDataPoint>): TrackDataPoint {
  return {
    index: 0,
    lat: 46,
    lon: 7,
    distance: 0,
    elevation: null,
    heartRate: null,
    power: null,
    cadence: null,
    speed: null,
    temperature: null,
    ...values,
  }
}

describe('the crop handles’ drop rule', () => {
  // A track of 10 points.
  it.each([
    ['start dropped before the end', 'start', 3, { start: 1, end: 7 }, 3],
    ['start dropped past the end stops one before it', 'start', 9, { start: 1, end: 7 }, 6],
    ['end dropped past the start stops one after it', 'end', 0, { start: 4, end: 7 }, 5],
    ['end dropped after the start', 'end', 8, { start: 4, end: 7 }, 8],
    ['start without an end is measured against the last point', 'start', 9, { start: 1, end: null }, 8],
    ['end without a start is measured against the first point', 'end', 0, { start: null, end: 7 }, 1],
    // The rule alone would give -1 and 10 here, both off the track.
    ['start against an end at the first point stays on the track', 'start', 0, { start: 0, end: 0 }, 0],
    ['end against a start at the last point stays on the track', 'end', 9, { start: 9, end: 9 }, 9],
  ] as const)('%s', (_, handle, nearest, selection, expected) => {
    const dropped =
      handle === 'start'
        ? droppedCropStart(nearest, selection.end, 10)
        : droppedCropEnd(nearest, selection.start, 10)
    expect(dropped).toBe(expected)
  })
})

describe('the channel chips', () => {
  it.each([
    ['elevation only: no choice, no chips', {}, []],
    ['in chip order, whatever the track has', { speed: 5, heartRate: 140, temperature: 20 }, ['elevation', 'heart_rate', 'speed', 'temperature']],
    ['one point with a value is enough', { power: 250, onlyFirst: true }, ['elevation', 'power']],
  ] as const)('%s', (_, values, chips) => {
    const { onlyFirst, ...channels } = { onlyFirst: false, ...values }
    const points = toTrackDataPoints(trackPoints(3)).map((point, n) => (onlyFirst && n > 0 ? point : { ...point, ...channels }))
    expect(chipChannels(TrackPoints.of(points))).toEqual(chips)
  })

  it('shows none for a track with a single channel other than elevation', () => {
    const points = toTrackDataPoints(trackPoints(2)).map((point) => ({ ...point, elevation: null, cadence: 80 }))
    expect(chipChannels(TrackPoints.of(points))).toEqual([])
  })
})

describe('the hover tooltip', () => {
  it('has a line per present channel in its order, temperature never', () => {
    const point = dataPoint({
      distance: 12_345,
      elevation: 512.6,
      heartRate: 142,
      power: 230,
      cadence: 88,
      speed: 8.25,
      temperature: 21,
    })
    expect(hoverTooltipLines(point)).toEqual([
      '12.35 km',
      'Elev: 513 m',
      'HR: 142 bpm',
      'Power: 230 W',
      'Cad: 88 rpm',
      'Speed: 29.7 km/h',
    ])
  })

  it('keeps only the distance for a point without values, and shows zeros that are there', () => {
    expect(hoverTooltipLines(dataPoint({ distance: 0 }))).toEqual(['0.00 km'])
    expect(hoverTooltipLines(dataPoint({ distance: 999, power: 0, speed: 0 }))).toEqual([
      '1.00 km',
      'Power: 0 W',
      'Speed: 0.0 km/h',
    ])
  })
})

describe('the map key', () => {
  it.each([
    ['the first point to 4 decimals', [{ lat: 46.123449, lon: -7.5 }], 'map-46.1234--7.5000'],
    ['no points', [], 'map-empty'],
  ] as const)('is made of %s', (_, points, key) => {
    expect(mapKey(TrackPoints.of(points.map((position) => dataPoint(position))))).toBe(key)
  })

  it('stays when a trim moves the start less than the 4 decimals show', () => {
    const before = [dataPoint({ lat: 46.12341, lon: 7.00001 }), dataPoint({ lat: 46.2, lon: 7.1 })]
    const after = [dataPoint({ lat: 46.12344, lon: 7.00004 }), dataPoint({ lat: 46.2, lon: 7.1 })]
    const key = (points: TrackDataPoint[]) => mapKey(TrackPoints.of(points))
    expect(key(after)).toBe(key(before))
    expect(key(before.slice(1))).not.toBe(key(before))
  })
})

describe('the track line’s geometry', () => {
  it.each([
    [46.5, 7.25],
    [-33.9, 151.2],
    [89, -179.9],
    [0, 0],
  ])('projects %s, %s where the map does', (lat, lon) => {
    const point = L.CRS.EPSG3857.latLngToPoint(L.latLng(lat, lon), 0)
    expect(worldX(lon)).toBeCloseTo(point.x, 9)
    expect(worldY(lat)).toBeCloseTo(point.y, 9)
  })

  it('keeps the ends and one point per pixel of the way', () => {
    // Points a quarter pixel apart along x, then one far off.
    const x = Float64Array.from([0, 0.25, 0.5, 0.75, 1, 1.25, 1.5, 1.75, 2, 2.1, 10])
    const y = new Float64Array(x.length)
    expect(Array.from(thinToPixel(x, y, 1))).toEqual([0, 4, 8, 10])
    expect(Array.from(thinToPixel(x.slice(0, 2), y.slice(0, 2), 1))).toEqual([0, 1])
  })
})
