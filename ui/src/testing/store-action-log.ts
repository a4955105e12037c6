// Records, in order, which store actions a view calls, while still running them.
import type { StoreApi } from 'zustand'

export function logStoreActions<S extends object>(
  log: string[],
  store: StoreApi<S>,
  names: ReadonlyArray<keyof S & string>,
): void {
  const state = store.getState()
  const wrapped: Partial<S> = {}
  for (const name of names) {
    const action = state[name] as (...args: unknown[]) => unknown
    wrapped[name] = ((...args: unknown[]) => {
      log.push(name)
      return action(...args)
    }) as S[typeof name]
  }
  store.setState(wrapped)
}
