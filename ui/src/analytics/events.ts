import { appConfig } from '@/config/app-config'

// The operations that `runOperation` records, in their list order.
export const OPERATION_IDS = [
  'merge',
  'trim',
  'crop',
  'split',
  'remove_points',
  'remove_spikes',
  'detect_spikes',
  'update_metadata',
  'shift_timestamps',
  'undo',
  'redo',
  'undo_merge',
  'undo_split',
] as const

export type OperationId = (typeof OPERATION_IDS)[number]

const importSource = ['dialog', 'drop'] as const
const importFormat = ['gpx', 'fit', 'unknown', 'mixed'] as const
const exportFormat = ['gpx', 'fit', 'unknown'] as const

// Every event that may leave the program, with each of its properties and the values allowed.
// Every listed property is required; no other property is accepted.
const EVENTS = {
  desktop_analytics_consent_granted: {},
  desktop_app_opened: {
    app_version: [appConfig.version],
    platform: ['macos', 'windows', 'linux', 'other'],
  },
  desktop_import_started: { source: importSource, format: importFormat },
  desktop_import_completed: { source: importSource, format: importFormat },
  desktop_import_failed: {
    source: importSource,
    format: importFormat,
    reason: ['dialog_failed', 'command_failed', 'invoke_failed'],
  },
  desktop_import_cancelled: { source: importSource, format: importFormat, reason: ['user_cancelled'] },
  desktop_operation_completed: { operation: OPERATION_IDS },
  desktop_operation_failed: { operation: OPERATION_IDS, reason: ['command_failed', 'invoke_failed'] },
  desktop_export_started: { format: exportFormat },
  desktop_export_completed: { format: exportFormat },
  desktop_export_failed: {
    format: exportFormat,
    reason: ['dialog_failed', 'command_failed', 'invoke_failed'],
  },
  desktop_export_cancelled: { format: exportFormat, reason: ['user_cancelled'] },
} as const satisfies Record<string, Record<string, readonly string[]>>

type Events = typeof EVENTS

export type AnalyticsEvent = keyof Events

export type EventProperties<E extends AnalyticsEvent> = {
  -readonly [P in keyof Events[E]]: Events[E][P] extends readonly (infer V)[] ? V : never
}

export type ValidatedProperties = Record<string, string>

function isAnalyticsEvent(name: unknown): name is AnalyticsEvent {
  return typeof name === 'string' && Object.hasOwn(EVENTS, name)
}

// The event's listed properties when the event is valid, else null (the event is dropped).
// Strictly, an unlisted property invalidates the event; leniently (for what the analytics library
// is about to send, with properties of its own) unlisted properties are only left behind.
export function validateEvent(
  name: unknown,
  properties: unknown,
  mode: 'strict' | 'lenient',
): ValidatedProperties | null {
  if (!isAnalyticsEvent(name)) return null
  const given = properties ?? {}
  if (typeof given !== 'object' || Array.isArray(given)) return null
  const allowed: Record<string, readonly string[]> = EVENTS[name]
  const record = given as Record<string, unknown>
  if (mode === 'strict' && Object.keys(record).some((key) => !Object.hasOwn(allowed, key))) {
    return null
  }
  const validated: ValidatedProperties = {}
  for (const [key, values] of Object.entries(allowed)) {
    const value = Object.hasOwn(record, key) ? record[key] : undefined
    if (typeof value !== 'string' || !values.includes(value)) return null
    validated[key] = value
  }
  return validated
}
