// Checks of parsed JSON against the front end's types, for tests of what crosses the bridge. A
// check is typed with the type it checks, both ways: `record<T>` takes exactly one check per key
// of T, each of that key's type, so a field renamed or retyped in the type without its check is a
// type error, and a value that does not fit the check is a list of problems at run time.

export interface Check<T> {
  // The problems of `value` as a T, each starting with `path`; none when it is one.
  (value: unknown, path: string): string[]
  // Never set: it ties the check to T both ways, so that a check of `string | null` does not
  // stand for a `string` (or the other way round).
  readonly checks?: (value: T) => T
}

type AnyCheck = (value: unknown, path: string) => string[]

function jsonKindOf(value: unknown): string {
  if (value === null) return 'null'
  if (Array.isArray(value)) return 'an array'
  if (typeof value === 'object') return 'an object'
  return `a ${typeof value}`
}

function isObject(value: unknown): value is Record<string, unknown> {
  return typeof value === 'object' && value !== null && !Array.isArray(value)
}

function ofType<T>(kind: 'string' | 'number' | 'boolean'): Check<T> {
  return (value, path) => (typeof value === kind ? [] : [`${path}: ${jsonKindOf(value)} where a ${kind} belongs`])
}

export const text: Check<string> = ofType('string')
export const number: Check<number> = ofType('number')
export const boolean: Check<boolean> = ofType('boolean')

export function nullable<T>(check: Check<T>): Check<T | null> {
  return (value, path) => (value === null ? [] : check(value, path))
}

// One of a string union's members, each given once: `oneOf<MergeType>({ Sequential: true, ... })`.
export function oneOf<T extends string>(members: Record<T, true>): Check<T> {
  return (value, path) =>
    typeof value === 'string' && Object.hasOwn(members, value)
      ? []
      : [`${path}: ${JSON.stringify(value)} is none of ${Object.keys(members).join(', ')}`]
}

export function listOf<T>(item: Check<T>): Check<T[]> {
  return (value, path) =>
    Array.isArray(value)
      ? value.flatMap((element, index) => item(element, `${path}[${index}]`))
      : [`${path}: ${jsonKindOf(value)} where an array belongs`]
}

export function pair<A, B>(first: Check<A>, second: Check<B>): Check<[A, B]> {
  return (value, path) => {
    if (!Array.isArray(value) || value.length !== 2) return [`${path}: ${jsonKindOf(value)} where a pair belongs`]
    return [...first(value[0], `${path}[0]`), ...second(value[1], `${path}[1]`)]
  }
}

// An object with every key of T, each passing its check, and no other key.
export function record<T>(fields: { [K in keyof T]-?: Check<T[K]> }): Check<T> {
  const checks = Object.entries(fields as unknown as Record<string, AnyCheck>)
  return (value, path) => {
    if (!isObject(value)) return [`${path}: ${jsonKindOf(value)} where an object belongs`]
    const problems = checks.flatMap(([key, check]) =>
      Object.hasOwn(value, key) ? check(value[key], `${path}.${key}`) : [`${path}.${key}: missing`],
    )
    for (const key of Object.keys(value)) {
      if (!Object.hasOwn(fields, key)) problems.push(`${path}.${key}: not a member of the type`)
    }
    return problems
  }
}

// An object with exactly one member, named after one of `kinds`, such as {"EditError": "..."}.
export function oneMemberOf<K extends string, V>(
  kinds: Record<K, true>,
  member: Check<V>,
): Check<Partial<Record<K, V>>> {
  return (value, path) => {
    if (!isObject(value)) return [`${path}: ${jsonKindOf(value)} where an object belongs`]
    const keys = Object.keys(value)
    if (keys.length !== 1) return [`${path}: ${keys.length} members where one belongs`]
    const [key] = keys
    if (!Object.hasOwn(kinds, key)) return [`${path}.${key}: none of ${Object.keys(kinds).join(', ')}`]
    return member(value[key], `${path}.${key}`)
  }
}
