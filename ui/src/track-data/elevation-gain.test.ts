import { describe, expect, it } from 'vitest'
import { computeElevationGain } from '@/track-data/elevation-gain'

const withElevations = (...elevations: Array<number | null>) =>
  elevations.map((elevation) => ({ elevation }))

describe('computeElevationGain', () => {
  it.each([
    ['no list', null, undefined],
    ['a missing list', undefined, undefined],
    ['no points', withElevations(), undefined],
    ['a single point', withElevations(120), undefined],
    ['rises and falls', withElevations(100, 110, 105, 120), 25],
    ['a gap, which counts no step across it', withElevations(100, null, 120, 110, 130), 20],
    ['no elevation at all', withElevations(null, null, null), undefined],
    ['a flat track', withElevations(300, 300, 300), undefined],
    ['only descent', withElevations(300, 250, 200), undefined],
    ['fractions of a metre', withElevations(10, 10.25, 10.5), 0.5],
  ])('with %s', (_, points, gain) => {
    expect(computeElevationGain(points)).toBe(gain)
  })
})
