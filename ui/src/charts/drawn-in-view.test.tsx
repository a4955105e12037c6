import { act, render } from '@testing-library/react'
import { useRef } from 'react'
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { chartPlaces, useDrawnInView, type ChartPlaces } from '@/charts/drawn-in-view'

// The charts area's view is 300 px tall; a box stands at the top its data-top gives, 160 px tall.
const VIEW_HEIGHT = 300
const BOX_HEIGHT = 160

const observers: Array<{ callback: IntersectionObserverCallback; targets: Element[]; options?: IntersectionObserverInit }> = []

class FakeIntersectionObserver {
  private readonly entry: (typeof observers)[number]
  constructor(callback: IntersectionObserverCallback, options?: IntersectionObserverInit) {
    this.entry = { callback, targets: [], options }
    observers.push(this.entry)
  }
  observe(target: Element) {
    this.entry.targets.push(target)
  }
  disconnect() {
    this.entry.targets = []
  }
}

function intersect(target: Element) {
  for (const { callback, targets } of observers) {
    if (!targets.includes(target)) continue
    const entry = { target, isIntersecting: true } as unknown as IntersectionObserverEntry
    callback([entry], {} as IntersectionObserver)
  }
}

beforeEach(() => {
  observers.length = 0
  vi.stubGlobal('IntersectionObserver', FakeIntersectionObserver)
  vi.spyOn(HTMLElement.prototype, 'getBoundingClientRect').mockImplementation(function (this: HTMLElement) {
    const top = this.dataset.tour === 'charts-area' ? 0 : Number(this.dataset.top ?? 0)
    const height = this.dataset.tour === 'charts-area' ? VIEW_HEIGHT : BOX_HEIGHT
    return { x: 0, y: top, left: 0, top, width: 100, height, right: 100, bottom: top + height, toJSON: () => ({}) }
  })
})

afterEach(() => {
  vi.unstubAllGlobals()
  vi.restoreAllMocks()
})

// Each render of a box notes whether it was drawn, in order.
const renders: Array<[string, boolean]> = []

function Box({ name, top, places }: { name: string; top: number; places: ChartPlaces }) {
  const box = useRef<HTMLDivElement>(null)
  const drawn = useDrawnInView(box, name, places)
  renders.push([name, drawn])
  return <div ref={box} data-name={name} data-top={top} data-drawn={String(drawn)} />
}

function showBoxes(boxes: Array<[string, number]>, places = chartPlaces(), inArea = true) {
  renders.length = 0
  const list = boxes.map(([name, top]) => <Box key={name} name={name} top={top} places={places} />)
  return render(inArea ? <div data-tour="charts-area">{list}</div> : <div>{list}</div>)
}

const drawnOf = (name: string) => document.querySelector<HTMLElement>(`[data-name="${name}"]`)!.dataset.drawn

describe('useDrawnInView', () => {
  it('draws the boxes within reach of the view at once and the others as they come into it', () => {
    showBoxes([
      ['in view', 0],
      ['reaching into it', 200],
      ['just below it', VIEW_HEIGHT + 40],
      ['far below', 900],
    ])
    expect(drawnOf('in view')).toBe('true')
    expect(drawnOf('reaching into it')).toBe('true')
    expect(drawnOf('just below it')).toBe('true')
    expect(drawnOf('far below')).toBe('false')

    const far = document.querySelector('[data-name="far below"]')!
    act(() => intersect(far))
    expect(drawnOf('far below')).toBe('true')
    // Once drawn, a box stays drawn: the observer is done with it.
    expect(observers.every(({ targets }) => !targets.includes(far))).toBe(true)
  })

  it('draws everything outside a charts area, and where the engine has no intersection observer', () => {
    showBoxes([['far below', 900]], chartPlaces(), false)
    expect(drawnOf('far below')).toBe('true')
    vi.unstubAllGlobals()
    vi.stubGlobal('IntersectionObserver', undefined)
    showBoxes([['also far below', 900]])
    expect(drawnOf('also far below')).toBe('true')
  })

  it('starts the boxes made anew drawn where they stood in view, in their first render', () => {
    const places = chartPlaces()
    showBoxes([
      ['first', 0],
      ['last', 900],
    ], places).unmount()
    showBoxes([
      ['first', 0],
      ['last', 900],
    ], places)
    expect(renders.find(([name]) => name === 'first')).toEqual(['first', true])
    expect(renders.find(([name]) => name === 'last')).toEqual(['last', false])
    expect(drawnOf('last')).toBe('false')
  })
})
