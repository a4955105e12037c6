// Which of the panel's field editors is open, with its text. One at a time: opening one replaces
// the other, and an answer that arrives closes whichever is open by then. Held by the panel's
// button, which outlives the panel: an editor left open, with its text, is there again when the
// panel is opened again.
import { useRef, useState } from 'react'
import type { MetadataField } from '@/commands/types'

// An editor the user opened, until its commit is answered or it is cancelled. It is committed
// once: the blur that follows an Enter finds the commit already under way.
export interface EditSession {
  field: MetadataField
  committed: boolean
  // The text the editor opened with: a name too long to show opens shortened.
  openedText?: string
}

export interface FieldEditors {
  openField: MetadataField | null
  // The open name or description editor's text, or the start time the date editor opened with.
  text: string
  setText: (text: string) => void
  open: (field: MetadataField, text?: string) => void
  close: () => void
  // The session of the field's editor while it is the open one and not yet committed. It ends at
  // once with `close`, so that the blur of a field taken away finds nothing to commit.
  pendingSession: (field: MetadataField) => EditSession | null
}

export function useFieldEditors(): FieldEditors {
  const [openField, setOpenField] = useState<MetadataField | null>(null)
  const [text, setText] = useState('')
  const session = useRef<EditSession | null>(null)
  return {
    openField,
    text,
    setText,
    open: (field, openedText = '') => {
      session.current = { field, committed: false, openedText }
      setText(openedText)
      setOpenField(field)
    },
    close: () => {
      session.current = null
      setOpenField(null)
    },
    pendingSession: (field) => {
      const current = session.current
      return current !== null && current.field === field && !current.committed ? current : null
    },
  }
}
