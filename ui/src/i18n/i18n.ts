import i18next, { type i18n as I18n } from 'i18next'
import { initReactI18next } from 'react-i18next'
import { de } from '@/i18n/catalogue/de'
import { en } from '@/i18n/catalogue/en'
import { es } from '@/i18n/catalogue/es'
import { fr } from '@/i18n/catalogue/fr'
import { FALLBACK_LANGUAGE, SUPPORTED_LANGUAGES } from '@/i18n/languages'

export const resources = {
  en: { translation: en },
  de: { translation: de },
  fr: { translation: fr },
  es: { translation: es },
} as const

declare module 'i18next' {
  interface CustomTypeOptions {
    defaultNS: 'translation'
    resources: { translation: typeof en }
    returnNull: false
  }
}

// A translation instance with the four catalogues compiled in, English active. Texts are always
// rendered as plain text, so values are inserted without HTML escaping.
export function createI18n(): I18n {
  const instance = i18next.createInstance()
  void instance.use(initReactI18next).init({
    lng: FALLBACK_LANGUAGE,
    fallbackLng: FALLBACK_LANGUAGE,
    supportedLngs: [...SUPPORTED_LANGUAGES],
    resources,
    interpolation: { escapeValue: false },
    returnNull: false,
    initAsync: false,
  })
  return instance
}

// The one instance of the page.
export const i18n = createI18n()
