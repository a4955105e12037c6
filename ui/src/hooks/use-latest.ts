import { useLayoutEffect, useRef } from 'react'

// A ref that holds the value of the last committed render, for callbacks of listeners, timers and
// effects that must call the caller's latest function without being set up again when it changes.
// It is written when the render is committed (before any effect of the same component runs), so a
// render that React throws away leaves it as it was.
export function useLatest<T>(value: T) {
  const ref = useRef(value)
  useLayoutEffect(() => {
    ref.current = value
  })
  return ref
}
