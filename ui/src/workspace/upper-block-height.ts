import { useLayoutEffect, type RefObject } from 'react'

// The height of the statistics and the toolbar as last shown. While the shown track's points are
// fetched again, their placeholder keeps that height, so that the map below neither moves nor
// changes its size, and does not move back when they return.
let remembered: number | null = null

export const rememberedUpperBlockHeight = (): number | null => remembered

export function useRememberUpperBlockHeight(ref: RefObject<HTMLElement | null>): void {
  useLayoutEffect(() => {
    const element = ref.current
    if (element === null) return
    // A block that has no height (not laid out) says nothing of the next one's.
    const remember = () => {
      const height = element.getBoundingClientRect().height
      if (height > 0) remembered = height
    }
    remember()
    const observer = new ResizeObserver(remember)
    observer.observe(element)
    return () => observer.disconnect()
  }, [ref])
}
