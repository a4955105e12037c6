import type { en } from '@/i18n/catalogue/en'

type SameKeys<T> = { readonly [K in keyof T]: T[K] extends string ? string : SameKeys<T[K]> }

// The shape every language's catalogue must have: the English keys, texts at the leaves.
export type Catalogue = SameKeys<typeof en>
