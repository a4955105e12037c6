import { describe, expect, it } from 'vitest'
import { mergeClassNames } from '@/lib/merge-class-names'

describe('mergeClassNames', () => {
  it.each([
    ['texts, nested lists and flag maps, skipping empty values', ['a', ['b', ['c', null]], { d: true, e: false }, '', undefined, false], 'a b c d'],
    ['a later utility for the same property wins', ['px-2 py-1 bg-primary', 'bg-secondary px-4'], 'py-1 bg-secondary px-4'],
    ['a whole property removes an earlier part of it', ['px-3 py-1', 'p-2'], 'p-2'],
    ['state and width prefixes are separate properties', ['hover:bg-accent bg-primary', 'bg-muted'], 'hover:bg-accent bg-muted'],
    ['classes that are not utilities stay', ['toaster group', 'my-widget'], 'toaster group my-widget'],
  ])('%s', (_, values, expected) => {
    expect(mergeClassNames(...values)).toBe(expected)
  })

  // The caller's size wins over the kit's sizes that apply only under a condition.
  it.each([
    ['a height over state-dependent heights', 'data-[orientation=vertical]:h-full data-[orientation=horizontal]:h-px w-px', 'h-5', 'w-px h-5'],
    ['a text size over a text size from a window width', 'text-base md:text-sm', 'text-xs', 'text-xs'],
    ['a square size over conditional widths and heights', 'h-9 md:w-10 sm:h-8', 'size-7', 'size-7'],
    ['an arbitrary text size', 'md:text-sm', 'text-[12px]', 'text-[12px]'],
  ])('%s', (_, kit, caller, expected) => {
    expect(mergeClassNames(kit, caller)).toBe(expected)
  })

  it('keeps conditional sizes that the caller does not set and important kit sizes', () => {
    expect(mergeClassNames('md:text-sm h-9', 'w-4')).toBe('md:text-sm h-9 w-4')
    expect(mergeClassNames('h-8 group-data-[collapsible=icon]:size-8!', 'h-auto')).toBe(
      'group-data-[collapsible=icon]:size-8! h-auto',
    )
    expect(mergeClassNames('md:text-sm', 'text-muted-foreground')).toBe('md:text-sm text-muted-foreground')
  })

  it('leaves sizes of children, descendants and pseudo-elements alone', () => {
    const kit = "[&_svg:not([class*='size-'])]:size-4 *:data-[slot=icon]:h-3 [&>svg]:size-4 placeholder:text-xs"
    expect(mergeClassNames(kit, 'size-9 text-sm')).toBe(`${kit} size-9 text-sm`)
  })

  it('lets a conditional caller size stand beside other conditions', () => {
    expect(mergeClassNames('h-9 md:h-10', 'sm:h-7')).toBe('h-9 md:h-10 sm:h-7')
  })
})
