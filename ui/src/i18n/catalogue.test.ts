import { readdirSync, readFileSync, statSync } from 'node:fs'
import { join } from 'node:path'
import { describe, expect, it } from 'vitest'
import { resources } from '@/i18n/i18n'

type Tree = { readonly [key: string]: string | Tree }

function flatten(tree: Tree, prefix = ''): Map<string, string> {
  const keys = new Map<string, string>()
  for (const [segment, value] of Object.entries(tree)) {
    const key = prefix ? `${prefix}.${segment}` : segment
    if (typeof value === 'string') keys.set(key, value)
    else for (const [inner, text] of flatten(value, key)) keys.set(inner, text)
  }
  return keys
}

const catalogues = Object.fromEntries(
  Object.entries(resources).map(([language, { translation }]) => [language, flatten(translation)]),
)
const english = catalogues.en

const placeholdersOf = (text: string) => [...text.matchAll(/\{\{(\w+)\}\}/g)].map((m) => m[1]).sort()

describe('message catalogue', () => {
  it('has its 246 English keys, each a non-empty text', () => {
    expect(english.size).toBe(246)
    for (const text of english.values()) expect(text.trim()).not.toBe('')
  })

  it.each(['de', 'fr', 'es'])('%s has exactly the English keys, in the same structure', (language) => {
    expect([...catalogues[language].keys()]).toEqual([...english.keys()])
    for (const text of catalogues[language].values()) expect(text.trim()).not.toBe('')
  })

  it.each(['en', 'de', 'fr', 'es'])('%s has the English placeholders in every text', (language) => {
    const differing = [...english].filter(
      ([key, text]) => placeholdersOf(catalogues[language].get(key)!).join() !== placeholdersOf(text).join(),
    )
    expect(differing.map(([key]) => key)).toEqual([])
  })

  it('keeps its texts plain: no markup, no line breaks', () => {
    for (const catalogue of Object.values(catalogues)) {
      for (const [key, text] of catalogue) expect(text, key).not.toMatch(/[<>\n]/)
    }
  })

  it('has plural texts only as complete pairs that count with {{count}}', () => {
    const plurals = [...english.keys()].filter((key) => /_(one|other)$/.test(key))
    const bases = new Set(plurals.map((key) => key.replace(/_(one|other)$/, '')))
    expect([...bases]).toEqual([
      'editing.selection_stats.points_marked',
      'editing.spike_detection.selected_summary',
      'editing.toasts.points_removed',
      'editing.toasts.spikes_removed',
    ])
    for (const base of bases) {
      expect(english.has(`${base}_one`) && english.has(`${base}_other`)).toBe(true)
      expect(placeholdersOf(english.get(`${base}_one`)!)).toContain('count')
    }
  })

  it('keeps the product word in every language', () => {
    for (const catalogue of Object.values(catalogues)) {
      expect(catalogue.get('onboarding.welcome.title')).toContain('Cobblestrand')
      expect(catalogue.get('storage.migration_failed')).toContain('Cobblestrand')
      expect(catalogue.get('storage.migration_description')).toContain('org.cobblestrand.desktop')
    }
  })
})

// Every literal key that the front end's code asks the catalogue for.
function keysUsedInCode(): Array<{ file: string; key: string }> {
  const root = join(import.meta.dirname, '..')
  const used: Array<{ file: string; key: string }> = []
  const visit = (path: string) => {
    if (statSync(path).isDirectory()) {
      for (const entry of readdirSync(path)) visit(join(path, entry))
    } else if (/\.tsx?$/.test(path) && !/\.test\.tsx?$/.test(path) && !path.includes('catalogue')) {
      const source = readFileSync(path, 'utf8')
      for (const match of source.matchAll(/\bt\(\s*['"`]([a-z_]+(?:\.[\w -]+)+)['"`]/g)) {
        used.push({ file: path.slice(root.length + 1), key: match[1] })
      }
    }
  }
  visit(root)
  return used
}

it('has every key that the code asks for', () => {
  const used = keysUsedInCode()
  expect(used.length).toBeGreaterThan(0)
  const missing = used.filter(({ key }) => !english.has(key) && !english.has(`${key}_other`))
  expect(missing).toEqual([])
})
