// The three settings files, their keys and the rules by which a stored value counts. Values that
// break the rules are read as absent and never repaired in the file.

export const SETTINGS_FILE = 'settings.json'
export const ONBOARDING_FILE = 'onboarding.json'
export const RECENT_FILES_FILE = 'recent-files.json'

export const LANGUAGE_KEY = 'language'
export const ANALYTICS_CONSENT_KEY = 'analyticsConsent'
export const ONBOARDING_COMPLETED_KEY = 'completed'
export const RECENT_FILES_KEY = 'recent'

export const MAX_RECENT_FILES = 10

export interface RecentFileEntry {
  path: string
  name: string
  // UTC, ISO 8601 with milliseconds and "Z".
  lastOpened: string
}

function isRecentFileEntry(value: unknown): value is RecentFileEntry {
  if (typeof value !== 'object' || value === null || Array.isArray(value)) return false
  const entry = value as Record<string, unknown>
  return (
    typeof entry.path === 'string' &&
    typeof entry.name === 'string' &&
    typeof entry.lastOpened === 'string'
  )
}

// The usable entries of a stored `recent` value, in order; other members of an entry stay in it.
export function recentFilesFrom(value: unknown): RecentFileEntry[] {
  if (!Array.isArray(value)) return []
  return value.filter(isRecentFileEntry).slice(0, MAX_RECENT_FILES)
}

// The list after importing `entry`: it comes first, an older entry with the same path goes.
export function withRecentFile(list: readonly RecentFileEntry[], entry: RecentFileEntry): RecentFileEntry[] {
  return [entry, ...list.filter((existing) => existing.path !== entry.path)].slice(0, MAX_RECENT_FILES)
}

// Any value that is not empty (false, null, 0, empty text, absent) counts as done.
export function onboardingCompletedFrom(value: unknown): boolean {
  return Boolean(value)
}
