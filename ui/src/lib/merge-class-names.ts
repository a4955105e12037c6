import { clsx, type ClassValue } from 'clsx'
import { twMerge } from 'tailwind-merge'

export type { ClassValue }

type SizeProperty = 'height' | 'width' | 'min-height' | 'max-height' | 'min-width' | 'max-width' | 'font-size'

const sizeUtilities: ReadonlyArray<readonly [RegExp, readonly SizeProperty[]]> = [
  [/^h-/, ['height']],
  [/^w-/, ['width']],
  [/^size-/, ['height', 'width']],
  [/^min-h-/, ['min-height']],
  [/^max-h-/, ['max-height']],
  [/^min-w-/, ['min-width']],
  [/^max-w-/, ['max-width']],
  [/^text-(xs|sm|base|lg|[0-9]*xl|\[[0-9.]+(px|rem|em)\]|\(length:.*\))(\/.*)?$/, ['font-size']],
]

const pseudoElements = new Set(['placeholder', 'selection', 'before', 'after', 'file', 'marker', 'backdrop', 'first-letter', 'first-line'])

// Variants that style other elements (children, descendants, pseudo-elements), not the element.
function targetsOtherElements(variant: string): boolean {
  return variant.startsWith('*') || /^\[&[\s_>+~]/.test(variant) || pseudoElements.has(variant)
}

interface ParsedClass {
  readonly conditional: boolean
  readonly ownElement: boolean
  readonly important: boolean
  readonly sizes: readonly SizeProperty[]
}

// Splits "md:data-[x=a:b]:h-9!" into its variants and its utility, ignoring colons in brackets.
function parseClass(className: string): ParsedClass {
  const variants: string[] = []
  let depth = 0
  let segmentStart = 0
  for (let i = 0; i < className.length; i++) {
    const c = className[i]
    if (c === '[' || c === '(') depth++
    else if (c === ']' || c === ')') depth--
    else if (c === ':' && depth === 0) {
      variants.push(className.slice(segmentStart, i))
      segmentStart = i + 1
    }
  }
  let utility = className.slice(segmentStart)
  const important = utility.startsWith('!') || utility.endsWith('!')
  utility = utility.replace(/^!|!$/g, '')
  const sizes = sizeUtilities.find(([pattern]) => pattern.test(utility))?.[1] ?? []
  return {
    conditional: variants.length > 0,
    ownElement: !variants.some(targetsOtherElements),
    important,
    sizes,
  }
}

// A size set without any condition replaces every earlier size of the same property that
// applies to the same element only under a state or a window width (a select trigger's height,
// an input's text size from 768 px, a vertical separator's full height). Kit sizes marked
// important stay: they must hold whatever the caller says.
function letPlainSizesWin(classes: string[]): string[] {
  const parsed = classes.map(parseClass)
  return classes.filter((_, index) => {
    const current = parsed[index]
    if (!current.conditional || !current.ownElement || current.important || current.sizes.length === 0) {
      return true
    }
    return !parsed
      .slice(index + 1)
      .some((later) => !later.conditional && later.sizes.some((size) => current.sizes.includes(size)))
  })
}

// Joins class values (texts, nested lists, maps of class names to flags) into one class text in
// which a later Tailwind utility replaces an earlier one for the same property, so that a
// caller's classes win over a component's own.
export function mergeClassNames(...values: ClassValue[]): string {
  const merged = twMerge(clsx(values))
  if (merged === '') return merged
  return letPlainSizesWin(merged.split(' ')).join(' ')
}
