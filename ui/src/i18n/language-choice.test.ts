import { toast } from 'sonner'
import { describe, expect, it, vi } from 'vitest'
import { createI18n } from '@/i18n/i18n'
import { changeInterfaceLanguage, chooseStartLanguage } from '@/i18n/language-choice'
import type { LanguageCode } from '@/i18n/languages'
import { openStore } from '@/settings/key-value-store'
import { installFakeBackend, type FakeBackendOptions } from '@/testing/fake-backend'

const settingsWith = (json: object) => ({ 'settings.json': JSON.stringify(json) })

describe('language at start', () => {
  it.each<[string, FakeBackendOptions, string]>([
    ['the stored language before the locale', { files: settingsWith({ language: 'fr' }), locale: 'de-DE' }, 'fr'],
    ['the locale language before the hyphen', { locale: 'de-AT' }, 'de'],
    ['English for a locale of another language', { locale: 'pt-BR' }, 'en'],
    ['English without a locale', { locale: null }, 'en'],
    ['English for an empty locale', { locale: '' }, 'en'],
    ['the locale for a stored upper-case code', { files: settingsWith({ language: 'DE' }), locale: 'es-ES' }, 'es'],
    ['the locale for a stored locale', { files: settingsWith({ language: 'de-DE' }), locale: 'fr-CA' }, 'fr'],
    ['the locale for a stored number', { files: settingsWith({ language: 7 }), locale: 'es' }, 'es'],
    ['English for an upper-case locale', { locale: 'DE-DE' }, 'en'],
    ['the locale for a settings file that is not JSON', { files: { 'settings.json': '{"language": "fr"' }, locale: 'de-CH' }, 'de'],
    ['the locale when the store cannot be opened', { files: settingsWith({ language: 'fr' }), locale: 'es-MX', storeFails: () => true }, 'es'],
  ])('chooses %s', async (_, options, expected) => {
    const backend = installFakeBackend(options)
    const before = new Map(backend.files)
    const i18n = createI18n()
    await expect(chooseStartLanguage(i18n)).resolves.toBe(expected)
    expect(i18n.language).toBe(expected)
    expect(backend.files).toEqual(before)
  })

  it('chooses English when asking for the locale fails', async () => {
    installFakeBackend({ commands: { 'plugin:os|locale': () => ({ kind: 'broken', message: 'gone' }) } })
    const i18n = createI18n()
    await expect(chooseStartLanguage(i18n)).resolves.toBe('en')
  })
})

describe('changing the language', () => {
  it('switches at once and stores only the language beside the other settings', async () => {
    const backend = installFakeBackend({ files: settingsWith({ analyticsConsent: 'granted', theme: 'x' }) })
    const i18n = createI18n()
    const change = changeInterfaceLanguage(i18n, 'es')
    expect(i18n.language).toBe('es')
    await change
    expect(backend.fileJson('settings.json')).toEqual({ analyticsConsent: 'granted', theme: 'x', language: 'es' })
  })

  it('replaces unreadable settings content with the language alone', async () => {
    const backend = installFakeBackend({ files: { 'settings.json': 'not json at all' } })
    await changeInterfaceLanguage(createI18n(), 'de')
    expect(backend.fileJson('settings.json')).toEqual({ language: 'de' })
  })

  it.each<[LanguageCode, LanguageCode, string]>([
    ['en', 'de', "Couldn't save your language preference. The change applies for this session only."],
    ['de', 'fr', 'Deine Sprachauswahl konnte nicht gespeichert werden. Die Änderung gilt nur für diese Sitzung.'],
    ['fr', 'es', 'Impossible d’enregistrer votre langue. Le changement ne s’applique qu’à cette session.'],
    ['es', 'en', 'No se pudo guardar tu preferencia de idioma. El cambio solo se aplica en esta sesión.'],
  ])('from %s to %s, unstored: the new language stays and the notice is worded in the old one', async (from, to, notice) => {
    installFakeBackend({ storeFails: (operation) => operation === 'save' })
    const error = vi.spyOn(toast, 'error')
    const i18n = createI18n()
    await i18n.changeLanguage(from)
    await changeInterfaceLanguage(i18n, to)
    expect(i18n.language).toBe(to)
    expect(error.mock.calls).toEqual([[notice]])
  })

  it('is read back at the next start', async () => {
    const backend = installFakeBackend({ locale: 'en-GB' })
    await changeInterfaceLanguage(createI18n(), 'fr', openStore)
    installFakeBackend({ files: Object.fromEntries(backend.files), locale: 'en-GB' })
    await expect(chooseStartLanguage(createI18n())).resolves.toBe('fr')
  })
})
