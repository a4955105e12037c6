import { useRef, useState, type KeyboardEvent } from 'react'
import { useTranslation } from 'react-i18next'
import { toast } from 'sonner'

import { dateOfTimeText } from '@/lib/formatters'

const twoDigits = (value: number) => String(value).padStart(2, '0')

// The text a date-time input takes for a start time, in the machine's time zone and without
// seconds (2024-05-01T08:30); empty when there is no time or it is no date.
export function localDateTimeText(time: string | null): string {
  if (!time) return ''
  const date = dateOfTimeText(time)
  if (Number.isNaN(date.getTime())) return ''
  const day = `${String(date.getFullYear()).padStart(4, '0')}-${twoDigits(date.getMonth() + 1)}-${twoDigits(date.getDate())}`
  return `${day}T${twoDigits(date.getHours())}:${twoDigits(date.getMinutes())}`
}

// Commits on Enter or when the field is left changed, once: a blur that follows the Enter, or the
// one that disabling the field may cause, finds the commit already started. A commit that ends
// without an answer lets the user try again.
export function StartTimeInput({
  startText,
  onCommit,
  onCancel,
}: {
  startText: string
  onCommit: (text: string) => Promise<void>
  onCancel: () => void
}) {
  const { t } = useTranslation()
  const [text, setText] = useState(startText)
  const [busy, setBusy] = useState(false)
  const done = useRef(false)

  const commit = async (input: HTMLInputElement) => {
    if (done.current) return
    if (text === '' || !input.validity.valid || Number.isNaN(new Date(text).getTime())) {
      toast.error(t('metadata.errors.invalid_start_time'))
      return
    }
    done.current = true
    setBusy(true)
    try {
      await onCommit(text)
    } catch {
      done.current = false
      toast.error(t('metadata.errors.update_start_time_failed'))
    } finally {
      setBusy(false)
    }
  }

  // The text holds minutes only: sent unchanged, it would drop the seconds of the start time.
  const leave = (input: HTMLInputElement) => {
    if (done.current) return
    if (startText !== '' && text === startText) cancel()
    else void commit(input)
  }

  const cancel = () => {
    done.current = true
    onCancel()
  }

  const onKeyDown = (event: KeyboardEvent<HTMLInputElement>) => {
    if (event.key === 'Enter') {
      event.preventDefault()
      void commit(event.currentTarget)
    } else if (event.key === 'Escape') {
      event.preventDefault()
      cancel()
    }
  }

  return (
    <input
      type="datetime-local"
      data-metadata-editor="start_time"
      aria-label={t('metadata.date')}
      autoFocus
      value={text}
      disabled={busy}
      onChange={(event) => setText(event.target.value)}
      onKeyDown={onKeyDown}
      onBlur={(event) => leave(event.currentTarget)}
      className="h-7 rounded border border-input bg-background px-2 text-xs focus:outline-none focus:ring-1 focus:ring-ring"
    />
  )
}
