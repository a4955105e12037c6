import { useEffect, useState } from 'react'

export const NARROW_VIEWPORT_BREAKPOINT = 768

// True while the window is narrower than 768 px. Measured when first mounted and again only when
// the window crosses that width.
export function useNarrowViewport(): boolean {
  const [isNarrow, setIsNarrow] = useState(false)
  useEffect(() => {
    const query = window.matchMedia(`(max-width: ${NARROW_VIEWPORT_BREAKPOINT - 1}px)`)
    const measure = () => setIsNarrow(window.innerWidth < NARROW_VIEWPORT_BREAKPOINT)
    query.addEventListener('change', measure)
    measure()
    return () => query.removeEventListener('change', measure)
  }, [])
  return isNarrow
}
