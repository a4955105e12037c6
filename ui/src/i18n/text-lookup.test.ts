import { describe, expect, it } from 'vitest'
import { createI18n } from '@/i18n/i18n'

const textIn = (language: string, key: string, values?: Record<string, unknown>) => {
  const i18n = createI18n()
  void i18n.changeLanguage(language)
  return String(i18n.t(key as never, values as never))
}

describe('text lookup', () => {
  it.each([
    ['French counts 0 as one', 'fr', 0, '0 point supprimé'],
    ['English counts 0 as other', 'en', 0, 'Removed 0 points'],
    ['German counts 0 as other', 'de', 0, '0 Punkte entfernt'],
    ['Spanish counts 1 as one', 'es', 1, '1 punto eliminado'],
    ['French millions fall back to the English other form', 'fr', 1000000, 'Removed 1000000 points'],
    ['Spanish millions fall back to the English other form', 'es', 2000000, 'Removed 2000000 points'],
    ['numbers are inserted as plain digits', 'de', 1234, '1234 Punkte entfernt'],
  ])('%s', (_, language, count, expected) => {
    expect(textIn(language, 'editing.toasts.points_removed', { count })).toBe(expected)
  })

  it('uses a single text for every count where there is no plural pair', () => {
    expect(textIn('en', 'storage.migration_done', { count: 1 })).toBe(
      'Restored 1 settings. Save your work and restart to apply them.',
    )
    expect(textIn('de', 'editing.selection_stats.remove_first', { count: 1 })).toBe(
      'Erste 1 Punkte entfernen',
    )
  })

  it('inserts values without escaping, and shows an unknown key as itself', () => {
    expect(textIn('en', 'editing.toolbar.undo_with', { action: 'Edit <name> & "date"' })).toBe(
      'Undo: Edit <name> & "date"',
    )
    expect(textIn('fr', 'editing.toolbar.undo_with', { action: 'Rogner' })).toBe('Annuler : Rogner')
    expect(textIn('es', 'no.such.key')).toBe('no.such.key')
  })
})
