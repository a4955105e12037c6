export const SUPPORTED_LANGUAGES = ['en', 'de', 'fr', 'es'] as const

export type LanguageCode = (typeof SUPPORTED_LANGUAGES)[number]

export const FALLBACK_LANGUAGE: LanguageCode = 'en'

// Each language by its own name, the same in every interface language, sorted by code.
export const LANGUAGE_NAMES: ReadonlyArray<{ code: LanguageCode; name: string }> = [
  { code: 'de', name: 'Deutsch' },
  { code: 'en', name: 'English' },
  { code: 'es', name: 'Español' },
  { code: 'fr', name: 'Français' },
]

export function isSupportedLanguage(value: unknown): value is LanguageCode {
  return typeof value === 'string' && (SUPPORTED_LANGUAGES as readonly string[]).includes(value)
}
