import L from 'leaflet'
import { describe, expect, it } from 'vitest'
import { chipChannels, shownChannel } from '@/map/channel-chips'
import { droppedCropEnd, droppedCropStart } from '@/map/crop-drop'
import { hoverTooltipLines } from '@/map/hover-tooltip'
import { mapKey } from '@/map/map-view'
import { boundsOf, thinToPixel, TrackGeometry, worldX, worldY } from '@/map/track-geometry'
import { shownTrackPoints, trackPoint, trackPoints } from '@/testing/track-fixtures'
import type { GradientChannelId } from '@/track-data/channels'
import { isPlaceable } from '@/track-data/earth-position'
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

describe('the channel the line is drawn by', () => {
  const ride = TrackPoints.of(toTrackDataPoints(trackPoints(3)).map((point) => ({ ...point, heartRate: 140, cadence: 85 })))
  const walk = TrackPoints.of(toTrackDataPoints(trackPoints(3)))
  const bare = TrackPoints.of(toTrackDataPoints(trackPoints(3)).map((point) => ({ ...point, elevation: null, power: 200 })))
  it.each([
    ['the chosen one where the track has it', ride, 'heart_rate', 'heart_rate'],
    ['elevation where the track lacks the chosen one', walk, 'heart_rate', 'elevation'],
    ['elevation where the track has only that', walk, 'elevation', 'elevation'],
    ['elevation, flat, on a track with neither', bare, 'cadence', 'elevation'],
    ['the chosen one on a track without elevation', bare, 'power', 'power'],
  ] as const)('is %s', (_, points, chosen: GradientChannelId, shown) => {
    expect(shownChannel(points, chosen)).toBe(shown)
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

describe('points without a place on the earth', () => {
  it.each([
    [46.5, 7.25, true],
    [90, 180, true],
    [-90, -180, true],
    [90.000001, 7, false],
    [46, -180.000001, false],
    [1e5, 7, false],
    [46, 1e20, false],
    [46, -1.79e308, false],
    [Number.NaN, 7, false],
    [46, Number.POSITIVE_INFINITY, false],
    [null, 7, false],
  ])('%s, %s has a place: %s', (lat, lon, placeable) => {
    expect(isPlaceable(lat, lon)).toBe(placeable)
  })

  // Ten points eastwards, with the given ones moved off the earth.
  function trackWith(moved: Record<number, { lat?: number; lon?: number }>) {
    const list = Array.from({ length: 10 }, (_, n) => trackPoint(46 + n * 0.001, 7 + n * 0.001, { elevation: 500 }))
    for (const [index, position] of Object.entries(moved)) Object.assign(list[Number(index)], position)
    return new TrackGeometry(shownTrackPoints(list))
  }

  it.each([
    ['one far east', { 4: { lon: 1e20 } }, 0, 9],
    ['one at the most negative number', { 4: { lon: -1.79e308 } }, 0, 9],
    ['one far north', { 4: { lat: 1e5 } }, 0, 9],
    ['the first two and the last', { 0: { lat: Number.NaN }, 1: { lon: 181 }, 9: { lat: -1e9 } }, 2, 8],
  ] as const)('are left out of the bounds and the line: %s', (_, moved, first, last) => {
    const geometry = trackWith(moved)
    const off = Object.keys(moved).map(Number)
    expect(geometry.count).toBe(10)
    expect(geometry.placedCount).toBe(10 - off.length)
    expect([geometry.firstPlaced, geometry.lastPlaced]).toEqual([first, last])
    expect(geometry.bounds()).toEqual([
      [46 + first * 0.001, 7 + first * 0.001],
      [46 + last * 0.001, 7 + last * 0.001],
    ])
    const { minX, maxX, minY, maxY } = geometry.worldBounds
    expect([minX, maxX, minY, maxY]).toEqual([
      worldX(7 + first * 0.001),
      worldX(7 + last * 0.001),
      worldY(46 + last * 0.001),
      worldY(46 + first * 0.001),
    ])
    // However far in, the line keeps every point with a place, from the first to the last of them.
    const line = Array.from(geometry.thinnedAt(18).kept)
    expect(line).toEqual(Array.from({ length: 10 }, (_, n) => n).filter((n) => !off.includes(n)))
    expect(geometry.latLngs(0, 9)).toHaveLength(10 - off.length)
    for (const index of off) expect(geometry.isPlaced(index)).toBe(false)
    // Found by none of the positions around them.
    expect(geometry.nearest(46.004, 7.004)).toBe(off.includes(4) ? 3 : 4)
  })

  it('leave a track with none that has a place without bounds, line or nearest point', () => {
    const geometry = trackWith(Object.fromEntries(Array.from({ length: 10 }, (_, n) => [n, { lat: 1e5 }])))
    expect([geometry.placedCount, geometry.firstPlaced, geometry.lastPlaced]).toEqual([0, -1, -1])
    expect(geometry.bounds()).toBeNull()
    expect(geometry.thinnedAt(10).kept).toHaveLength(0)
    expect(geometry.nearest(46, 7)).toBe(-1)
    expect(boundsOf([Number.NaN, 1e5], [7, 7], 0, 1)).toBeNull()
  })

  it.each([
    ['none off: every point a pixel apart', [0, 1, 2, 3], [0, 1, 2, 3]],
    ['the ends off: the first and the last with a place stay', [Number.NaN, 0, 0.25, 1, Number.NaN], [1, 3]],
    ['one with a place', [Number.NaN, 5, Number.NaN], [1]],
    ['none with a place', [Number.NaN, Number.NaN], []],
  ])('thin to a pixel: %s', (_, xs, kept) => {
    const x = Float64Array.from(xs)
    expect(Array.from(thinToPixel(x, new Float64Array(x.length), 1))).toEqual(kept)
  })
})
