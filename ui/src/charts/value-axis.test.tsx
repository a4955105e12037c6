import { render } from '@testing-library/react'
import { describe, expect, it } from 'vitest'
import {
  Area,
  AreaChart,
  Line,
  LineChart,
  usePlotArea,
  useXAxisInverseScale,
  useXAxisTicks,
  useYAxisInverseScale,
  useYAxisTicks,
  XAxis,
  YAxis,
} from 'recharts'
import { automaticDistanceAxis, automaticValueAxis } from '@/charts/value-axis'

// What the library's own area chart chooses for these values, with its default vertical axis.
function libraryRange(values: number[]) {
  let seen: { domain: unknown; ticks: unknown } | undefined
  function Probe() {
    const plot = usePlotArea()
    const pixelToValue = useYAxisInverseScale()
    const ticks = useYAxisTicks()
    if (plot && pixelToValue && ticks) {
      const domain = [pixelToValue(plot.y + plot.height), pixelToValue(plot.y)].map((value) => Math.round(Number(value) * 1e9) / 1e9)
      seen = { domain, ticks: ticks.map((tick) => tick.value) }
    }
    return null
  }
  render(
    <AreaChart width={600} height={200} data={values.map((y, x) => ({ x, y }))}>
      <XAxis dataKey="x" type="number" />
      <YAxis />
      <Area dataKey="y" isAnimationActive={false} />
      <Probe />
    </AreaChart>,
  )
  return seen
}

// What the library's line chart chooses for its numeric horizontal axis over these distances.
function libraryDistanceRange(distances: number[]) {
  let seen: { domain: unknown; ticks: unknown } | undefined
  function Probe() {
    const plot = usePlotArea()
    const pixelToValue = useXAxisInverseScale()
    const ticks = useXAxisTicks()
    if (plot && pixelToValue && ticks) {
      const domain = [pixelToValue(plot.x), pixelToValue(plot.x + plot.width)].map((value) => Math.round(Number(value) * 1e6) / 1e6)
      seen = { domain, ticks: ticks.map((tick) => tick.value) }
    }
    return null
  }
  render(
    <LineChart width={600} height={140}>
      <XAxis dataKey="x" type="number" />
      <YAxis />
      <Line data={distances.map((x) => ({ x, y: 1 }))} dataKey="y" isAnimationActive={false} />
      <Probe />
    </LineChart>,
  )
  return seen
}

describe('the automatic value range', () => {
  it.each<[string, number[]]>([
    ['from 0 to nice ticks above the highest value', [412, 498, 455]],
    ['widened to include values below 0', [-3.5, 12]],
    ['all below 0', [-12, -4]],
    ['km/h', [18, 32.4]],
    ['one value', [7]],
    ['small decimals', [0.02, 0.07]],
  ])('is the library area chart’s own: %s', (_, values) => {
    const axis = automaticValueAxis(values)!
    expect({ domain: axis.domain, ticks: axis.ticks }).toEqual(libraryRange(values))
  })

  it('fills an area down to 0, or up to the top of a range all below 0', () => {
    expect(automaticValueAxis([412, 498])!.base).toBe(0)
    expect(automaticValueAxis([-3.5, 12])!.base).toBe(0)
    const below = automaticValueAxis([-12, -4])!
    expect(below.base).toBe(below.domain[1])
  })

  it('has no range without values', () => {
    expect(automaticValueAxis([])).toBeNull()
  })
})

describe('the automatic distance range', () => {
  it.each([12_300, 999, 52_750, 4])('is the library line chart’s own up to %i m', (length) => {
    expect(automaticDistanceAxis(length)).toEqual(libraryDistanceRange([0, length / 3, length]))
  })
})
