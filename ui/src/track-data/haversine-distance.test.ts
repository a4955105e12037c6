import { describe, expect, it } from 'vitest'
import { haversineDistance } from '@/track-data/haversine-distance'

// One degree of arc on a sphere of 6,371 km; the back end's 6,371,008.8 m would give 111195.08.
const ONE_DEGREE = 111194.927

describe('haversineDistance', () => {
  it.each([
    ['the same position', [48.1, 11.5, 48.1, 11.5], 0],
    ['one degree along a meridian', [46, 7, 47, 7], ONE_DEGREE],
    ['one degree along the equator', [0, 10, 0, 11], ONE_DEGREE],
    ['across the date line', [0, 179.5, 0, -179.5], ONE_DEGREE],
    ['half the globe', [0, 0, 0, 180], Math.PI * 6371e3],
    // Rounding takes the haversine of these just past 1.
    ['half the globe, between nearly opposite points', [34.852, 5.092, -34.852, -174.908], Math.PI * 6371e3],
  ])('over %s', (_, [lat1, lon1, lat2, lon2], metres) => {
    expect(haversineDistance(lat1, lon1, lat2, lon2)).toBeCloseTo(metres, 2)
    expect(haversineDistance(lat2, lon2, lat1, lon1)).toBeCloseTo(metres, 2)
  })

  it('shrinks a degree of longitude away from the equator', () => {
    expect(haversineDistance(60, 10, 60, 11)).toBeCloseTo(ONE_DEGREE / 2, -1)
  })
})
