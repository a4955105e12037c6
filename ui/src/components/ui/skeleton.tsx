import type { ComponentProps } from 'react'
import { mergeClassNames } from '@/lib/merge-class-names'

export function Skeleton({ className, ...props }: ComponentProps<'div'>) {
  return (
    <div
      data-slot="skeleton"
      className={mergeClassNames('animate-pulse rounded-md bg-accent', className)}
      {...props}
    />
  )
}
