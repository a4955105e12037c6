// jsdom has no layout: these stand in for the window-width media queries and the size observer
// that the UI primitives use.

type Listener = (event: MediaQueryListEvent) => void

interface FakeQuery {
  maxWidth: number
  matches: boolean
  listeners: Set<Listener>
}

const queries: FakeQuery[] = []

function maxWidthOf(media: string): number {
  const match = /max-width:\s*(\d+)px/.exec(media)
  return match ? Number(match[1]) : Number.POSITIVE_INFINITY
}

export function installFakeViewport(width = 1024): void {
  queries.length = 0
  Object.defineProperty(window, 'innerWidth', { configurable: true, writable: true, value: width })
  window.matchMedia = (media: string) => {
    const query: FakeQuery = {
      maxWidth: maxWidthOf(media),
      matches: window.innerWidth <= maxWidthOf(media),
      listeners: new Set(),
    }
    queries.push(query)
    return {
      media,
      get matches() {
        return query.matches
      },
      onchange: null,
      addEventListener: (_: string, listener: Listener) => query.listeners.add(listener),
      removeEventListener: (_: string, listener: Listener) => query.listeners.delete(listener),
      addListener: (listener: Listener) => query.listeners.add(listener),
      removeListener: (listener: Listener) => query.listeners.delete(listener),
      dispatchEvent: () => true,
    } as unknown as MediaQueryList
  }
}

// Resizes the window; queries whose match changes tell their listeners, as a browser does.
export function resizeWindow(width: number): void {
  window.innerWidth = width
  for (const query of queries) {
    const matches = width <= query.maxWidth
    if (matches !== query.matches) {
      query.matches = matches
      for (const listener of query.listeners) listener({ matches } as MediaQueryListEvent)
    }
  }
}

export function installResizeObserver(): void {
  window.ResizeObserver ??= class {
    observe() {}
    unobserve() {}
    disconnect() {}
  }
}
