import type { i18n as I18n } from 'i18next'
import { toast } from 'sonner'
import { FALLBACK_LANGUAGE, isSupportedLanguage, type LanguageCode } from '@/i18n/languages'
import { osLocale } from '@/os/os-plugin'
import { openStore as openSharedStore, type OpenStore } from '@/settings/key-value-store'
import { LANGUAGE_KEY, SETTINGS_FILE } from '@/settings/settings-files'

interface LanguageSources {
  openStore: OpenStore
  locale: () => Promise<unknown>
}

const defaultSources: LanguageSources = { openStore: openSharedStore, locale: osLocale }

async function storedLanguage(openStore: OpenStore): Promise<LanguageCode | null> {
  try {
    const value = await (await openStore(SETTINGS_FILE)).get(LANGUAGE_KEY)
    return isSupportedLanguage(value) ? value : null
  } catch {
    return null
  }
}

// The language of a locale such as "de-AT": the part before the first hyphen, compared exactly.
export function languageOfLocale(locale: unknown): LanguageCode | null {
  if (typeof locale !== 'string' || locale === '') return null
  const language = locale.split('-', 1)[0]
  return isSupportedLanguage(language) ? language : null
}

async function systemLanguage(locale: () => Promise<unknown>): Promise<LanguageCode | null> {
  try {
    return languageOfLocale(await locale())
  } catch {
    return null
  }
}

// The interface language at start: the stored choice, else the system's language, else English.
// Nothing is written back; an unusable stored value stays in the file as it is.
export async function chooseStartLanguage(
  i18n: I18n,
  sources: LanguageSources = defaultSources,
): Promise<LanguageCode> {
  // Both are asked at once: the first screen waits for this, and each answer takes a round trip
  // through the shell.
  const [stored, system] = await Promise.all([
    storedLanguage(sources.openStore),
    systemLanguage(sources.locale),
  ])
  const chosen = stored ?? system ?? FALLBACK_LANGUAGE
  try {
    await i18n.changeLanguage(chosen)
    return chosen
  } catch {
    await i18n.changeLanguage(FALLBACK_LANGUAGE)
    return FALLBACK_LANGUAGE
  }
}

// Switches the interface at once, then stores the choice; when storing fails the new language
// still holds until the program closes, and the user is told it was not kept, in the language
// they read when they chose: the new one may have been picked by mistake.
export async function changeInterfaceLanguage(
  i18n: I18n,
  code: LanguageCode,
  openStore: OpenStore = openSharedStore,
): Promise<void> {
  const textBeforeTheChoice = i18n.getFixedT(i18n.language)
  await i18n.changeLanguage(code)
  try {
    const store = await openStore(SETTINGS_FILE)
    await store.set(LANGUAGE_KEY, code)
    await store.save()
  } catch {
    toast.error(textBeforeTheChoice('settings.language.errors.persist_failed'))
  }
}
