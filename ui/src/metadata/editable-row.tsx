// A field of the metadata panel as shown, which opens the field's editor when clicked.
import { PencilIcon } from 'lucide-react'
import type { ReactNode } from 'react'
import { mergeClassNames } from '@/lib/merge-class-names'

export function EditableRow({
  onOpen,
  className,
  children,
}: {
  onOpen: () => void
  className?: string
  children: ReactNode
}) {
  return (
    <button
      type="button"
      onClick={onOpen}
      className={mergeClassNames(
        'group flex w-full cursor-pointer items-center gap-2 rounded-md px-1.5 py-1 text-left hover:bg-accent/50',
        className,
      )}
    >
      {children}
      <PencilIcon className="size-3 shrink-0 text-muted-foreground opacity-0 group-hover:opacity-100" aria-hidden />
    </button>
  )
}
