import { useLayoutEffect, type RefObject } from 'react'

// The height of the statistics, the toolbar and the panel under them as last shown. While the
// shown track's points are fetched again, their placeholder keeps that height, so that the map
// below keeps its place and size until the new points are drawn; resizing the map costs a frame
// of its own, which the points' arrival then shares.
let remembered: number | null = null

export function useRememberUpperBlockHeight(ref: RefObject<HTMLElement | null>): void {
  useLayoutEffect(() => {
    const element = ref.current
    if (element === null) return
    // Measured only as the block leaves the page (the placeholder takes its place in the same
    // commit), while the page still stands mostly as the last frame showed it; measuring at every
    // commit made the page lay itself out again halfway through drawing the new points. A block
    // that has no height (not laid out) says nothing of the next one's.
    return () => {
      const height = element.getBoundingClientRect().height
      if (height > 0) remembered = height
    }
  }, [ref])
}

// Gives the element the remembered height before it is painted.
export function useKeepUpperBlockHeight(ref: RefObject<HTMLElement | null>): void {
  useLayoutEffect(() => {
    if (ref.current !== null && remembered !== null) ref.current.style.height = `${remembered}px`
  }, [ref])
}
