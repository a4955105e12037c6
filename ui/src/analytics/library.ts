// The analytics library: how it is started for this program, and how it is torn down so that
// nothing it queued is sent and nothing it stored remains.

export const PERSISTENCE_NAME = 'cobblestrand_desktop_analytics'
export const CONSENT_PERSISTENCE_NAME = 'cobblestrand_desktop_sdk_consent'

const LIBRARY_STORAGE_PREFIX = `ph_${PERSISTENCE_NAME}`

export interface CapturedEvent {
  event: string
  properties: Record<string, unknown>
  [field: string]: unknown
}

export type SendingFilter = (event: CapturedEvent | null) => CapturedEvent | null

// The part of the library's instance that the program uses.
export interface AnalyticsLibrary {
  init(token: string, config: Record<string, unknown>): unknown
  capture(event: string, properties: Record<string, unknown>): unknown
  opt_in_capturing(options: { captureEventName: false }): void
  opt_out_capturing(): void
  set_config(config: Record<string, unknown>): void
  reset(resetDeviceId: boolean): void
  clear_opt_in_out_capturing(): void
  shutdown(): unknown
  sessionManager?: { destroy(): void }
  pageViewManager?: { destroy(): void }
  persistence?: { clear(): void }
  sessionPersistence?: { clear(): void }
  __request_queue?: unknown[]
  __loaded: boolean
}

export type AnalyticsLibraryClass = new () => AnalyticsLibrary

export function loadAnalyticsLibrary(): Promise<AnalyticsLibraryClass> {
  return import('posthog-js').then((module) => module.PostHog as unknown as AnalyticsLibraryClass)
}

export function libraryConfig(
  hosts: { apiHost: string; uiHost: string },
  beforeSend: SendingFilter,
): Record<string, unknown> {
  return {
    api_host: hosts.apiHost,
    ui_host: hosts.uiHost,
    autocapture: false,
    capture_pageview: false,
    capture_pageleave: false,
    capture_exceptions: false,
    capture_dead_clicks: false,
    rageclick: false,
    capture_heatmaps: false,
    capture_performance: false,
    disable_session_recording: true,
    disable_surveys: true,
    disable_conversations: true,
    disable_product_tours: true,
    disable_web_experiments: true,
    disable_external_dependency_loading: true,
    disableDeviceModel: true,
    advanced_disable_flags: true,
    person_profiles: 'never',
    persistence: 'localStorage',
    persistence_name: PERSISTENCE_NAME,
    cross_subdomain_cookie: false,
    save_referrer: false,
    save_campaign_params: false,
    disable_capture_url_hashes: true,
    opt_out_capturing_by_default: true,
    opt_out_persistence_by_default: true,
    consent_persistence_name: CONSENT_PERSISTENCE_NAME,
    request_batching: false,
    on_request_error: () => {},
    before_send: beforeSend,
  }
}

function attempt(step: () => unknown): void {
  try {
    const result = step()
    if (result instanceof Promise) result.catch(() => undefined)
  } catch {
    // Each step is tried on its own; a failing one does not keep the others from running.
  }
}

type Queue = Record<string, unknown> & { unload(): void }

// The library keeps its send queue and its retry queue under names that its build shortens, so
// they are found by what they do.
function libraryQueues(library: AnalyticsLibrary): Queue[] {
  return Object.values(library).filter(
    (value): value is Queue =>
      typeof value === 'object' &&
      value !== null &&
      typeof (value as Queue).unload === 'function' &&
      (typeof (value as Queue).enqueue === 'function' ||
        typeof (value as Queue).retriableRequest === 'function'),
  )
}

// Empties a queue without sending what it holds, makes further queuing do nothing, unloads it.
function discardQueue(queue: Queue): void {
  for (const value of Object.values(queue)) {
    if (Array.isArray(value)) value.length = 0
  }
  if (typeof queue.enqueue === 'function') queue.enqueue = () => {}
  if (typeof queue.retriableRequest === 'function') queue.retriableRequest = () => {}
  queue.unload()
}

export function tearDownLibrary(library: AnalyticsLibrary): void {
  attempt(() => library.opt_out_capturing())
  attempt(() => {
    for (const queue of libraryQueues(library)) attempt(() => discardQueue(queue))
    library.__request_queue = []
  })
  attempt(() => library.set_config({ disable_persistence: true }))
  attempt(() => library.reset(true))
  attempt(() => library.sessionManager?.destroy())
  attempt(() => library.pageViewManager?.destroy())
  attempt(() => {
    window.sessionStorage.removeItem(`${LIBRARY_STORAGE_PREFIX}_window_id`)
    window.sessionStorage.removeItem(`${LIBRARY_STORAGE_PREFIX}_primary_window_exists`)
  })
  attempt(() => library.persistence?.clear())
  attempt(() => library.sessionPersistence?.clear())
  attempt(() => library.clear_opt_in_out_capturing())
  attempt(() => library.shutdown())
  attempt(() => {
    library.__loaded = false
  })
}

function isLibraryEntry(name: string): boolean {
  return (
    name === CONSENT_PERSISTENCE_NAME ||
    name === LIBRARY_STORAGE_PREFIX ||
    name.startsWith(`${LIBRARY_STORAGE_PREFIX}_`)
  )
}

// Removes the library's identifiers and state from local and session storage.
export function removeLibraryStorage(storages: ReadonlyArray<() => Storage>): void {
  for (const storageOf of storages) {
    try {
      const storage = storageOf()
      const names: string[] = []
      for (let index = 0; index < storage.length; index++) {
        const name = storage.key(index)
        if (name !== null && isLibraryEntry(name)) names.push(name)
      }
      for (const name of names) storage.removeItem(name)
    } catch {
      // A storage that cannot be cleaned does not keep the other from being cleaned.
    }
  }
}

export const browserStorages: ReadonlyArray<() => Storage> = [
  () => window.localStorage,
  () => window.sessionStorage,
]
