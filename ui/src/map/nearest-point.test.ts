import { describe, expect, it } from 'vitest'
import { NearestPointIndex } from '@/map/nearest-point'
import { isPlaceable } from '@/track-data/earth-position'

// The rule itself: the smallest squared distance in degrees, a later point winning only when
// strictly nearer, among the points with a place on the earth.
function linearNearest(lat: Float64Array, lon: Float64Array, qLat: number, qLon: number): number {
  let best = -1
  let bestDistance = Infinity
  for (let i = 0; i < lat.length; i++) {
    if (!isPlaceable(lat[i], lon[i])) continue
    const distance = (lat[i] - qLat) ** 2 + (lon[i] - qLon) ** 2
    if (distance < bestDistance) {
      bestDistance = distance
      best = i
    }
  }
  return best
}

// A deterministic sequence, so that a failure can be replayed.
function random(seed: number) {
  let state = seed
  return () => {
    state = (state * 1664525 + 1013904223) % 2 ** 32
    return state / 2 ** 32
  }
}

function track(list: Array<[number, number]>) {
  return {
    lat: Float64Array.from(list, ([lat]) => lat),
    lon: Float64Array.from(list, ([, lon]) => lon),
  }
}

describe('NearestPointIndex', () => {
  it('gives ties to the lowest index, as for two recordings of the same spot', () => {
    // Quarters of a degree: the squared distances compare exactly.
    const { lat, lon } = track([
      [46.25, 7],
      [46.75, 7],
      [46.5, 7.25],
      [46.75, 7],
      [46.25, 7],
    ])
    const index = new NearestPointIndex(lat, lon)
    expect(index.nearest(46.75, 7)).toBe(1)
    // Equally far from points 0, 1 and 2.
    expect(index.nearest(46.5, 7)).toBe(0)
    expect(index.nearest(46.5, 7.125)).toBe(2)
  })

  it('answers -1 without points, or without one that has a place, and the only point for a track of one', () => {
    expect(new NearestPointIndex(new Float64Array(0), new Float64Array(0)).nearest(1, 2)).toBe(-1)
    const off = track([
      [1e5, 7],
      [46, 1e20],
      [Number.NaN, 7],
    ])
    expect(new NearestPointIndex(off.lat, off.lon).nearest(46, 7)).toBe(-1)
    const one = track([[46, 7]])
    expect(new NearestPointIndex(one.lat, one.lon).nearest(-30, 100)).toBe(0)
  })

  const next = random(7)
  const shapes: Record<string, Array<[number, number]>> = {
    // A ride with a stop where hundreds of points pile up, and back along the same road.
    'a ride out and back with a long stop': Array.from({ length: 3000 }, (_, n) => {
      const along = n < 1000 ? n : n < 1800 ? 1000 : 2800 - n
      return [46 + along * 1e-4, 7 + Math.round(Math.sin(along / 50) * 1e4) / 1e6]
    }),
    'a line along a meridian': Array.from({ length: 2000 }, (_, n) => [46 + n * 1e-5, 7]),
    'every point on one spot': Array.from({ length: 500 }, () => [46.5, 7.5]),
    // One far spike stretches the box so that nearly all points share a cell.
    'a cluster with one spike far away': Array.from({ length: 2000 }, (_, n) =>
      n === 1000 ? [50, 12] : [46 + next() * 1e-3, 7 + next() * 1e-3],
    ),
    // Points off the earth, as a file may hold them, would stretch the grid past any use.
    'a ride with points far off the earth': Array.from({ length: 2000 }, (_, n): [number, number] => {
      const off: Record<number, [number, number]> = {
        0: [Number.NaN, 7],
        300: [46, 1e20],
        301: [46, -1.79e308],
        900: [1e5, 7],
        1999: [46, 181],
      }
      return off[n] ?? [46 + n * 1e-5, 7 + Math.sin(n / 40) * 1e-3]
    }),
    'points on a coarse lattice, full of ties': Array.from({ length: 2500 }, () => [
      46 + Math.floor(next() * 20) * 0.01,
      7 + Math.floor(next() * 20) * 0.01,
    ]),
  }

  it.each(Object.entries(shapes))('finds what a pass over all points finds: %s', (_, list) => {
    const { lat, lon } = track(list)
    const index = new NearestPointIndex(lat, lon)
    const queries: Array<[number, number]> = [
      // On points, between them, near and far outside the track.
      ...list.filter((_, n) => n % 97 === 0),
      ...Array.from({ length: 300 }, (): [number, number] => [45.9 + next() * 0.4, 6.9 + next() * 0.4]),
      [46.1, 7.1],
      [0, 0],
      [80, -170],
    ]
    for (const [qLat, qLon] of queries) {
      expect(index.nearest(qLat, qLon), `${qLat}, ${qLon}`).toBe(linearNearest(lat, lon, qLat, qLon))
    }
  })
})
