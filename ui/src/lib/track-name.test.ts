import { describe, expect, it } from 'vitest'
import { SHOWN_NAME_LENGTH, shownName, utf8Prefix } from '@/lib/track-name'

describe('shownName', () => {
  it('keeps a name of the shown length and shortens a longer one with an ellipsis', () => {
    const exact = 'a'.repeat(SHOWN_NAME_LENGTH)
    expect(shownName(exact)).toBe(exact)
    const shortened = shownName('b'.repeat(30_000_000))
    expect(shortened).toHaveLength(SHOWN_NAME_LENGTH)
    expect(shortened.endsWith('…')).toBe(true)
  })

  it('never ends on half of a character outside the basic plane', () => {
    const name = 'x' + '🚴'.repeat(SHOWN_NAME_LENGTH)
    const shortened = shownName(name)
    expect(shortened.length).toBeLessThanOrEqual(SHOWN_NAME_LENGTH)
    expect(shortened.slice(0, -1)).toBe('x' + '🚴'.repeat((shortened.length - 2) / 2))
  })
})

describe('utf8Prefix', () => {
  it.each([
    ['ascii', 'abcdef', 4, 'abcd'],
    ['two-byte letters', 'äöü', 5, 'äö'],
    ['three-byte letters', '日本語', 7, '日本'],
    ['four-byte characters', '🚴🚴', 7, '🚴'],
    ['a short text', 'Ride', 255, 'Ride'],
  ])('cuts %s between characters', (_, text, bytes, expected) => {
    expect(utf8Prefix(text, bytes)).toBe(expected)
  })
})
