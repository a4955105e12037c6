import type { TFunction } from 'i18next'

export const ACTIVITY_TYPES = [
  'Ride',
  'Run',
  'Hike',
  'Walk',
  'Virtual Ride',
  'E-Bike Ride',
  'Swim',
  'Ski',
  'Other',
] as const

export type ActivityType = (typeof ACTIVITY_TYPES)[number]

export function isActivityType(value: unknown): value is ActivityType {
  return ACTIVITY_TYPES.includes(value as ActivityType)
}

// A known type shows its catalogue text; anything else, also no type, shows "Unknown".
export function activityTypeLabel(type: string | null | undefined, t: TFunction): string {
  return isActivityType(type) ? t(`metadata.activity_types.${type}`) : t('stats.unknown')
}
