// The selected track's metadata panel: each field edited in place as one undoable change, the
// shift of its times, and what the track holds.
import { InfoIcon } from 'lucide-react'
import { useEffect, useRef, useState } from 'react'
import type { TrackSummary } from '@/commands/types'
import { Button } from '@/components/ui/button'
import { Popover, PopoverContent, PopoverTrigger } from '@/components/ui/popover'
import { Separator } from '@/components/ui/separator'
import { ActivityTypeField } from '@/metadata/activity-type-field'
import { DescriptionField } from '@/metadata/description-field'
import { useFieldEditors } from '@/metadata/field-editors'
import { NameField } from '@/metadata/name-field'
import { StartTimeField } from '@/metadata/start-time-field'
import { TimeShift } from '@/metadata/time-shift'
import { DataChannels, SourcePath, TrackCounts } from '@/metadata/track-facts'

export function MetadataPopover({ summary }: { summary: TrackSummary }) {
  const editors = useFieldEditors()
  const [shiftText, setShiftText] = useState('')
  const [open, setOpen] = useState(false)
  const content = useRef<HTMLDivElement>(null)
  const trigger = useRef<HTMLButtonElement>(null)

  // The field of an open name, description or date editor, while it has the focus.
  const focusedEditorField = () => {
    const field = document.activeElement
    return field instanceof HTMLInputElement && field.dataset.metadataEditor && content.current?.contains(field)
      ? field
      : null
  }
  // A press outside the panel closes it at once, after leaving the field being edited so that its
  // commit goes out for the track shown. The panel's own rule waits for the click, which never
  // comes when that commit reloads the workspace under the pointer before the button is released.
  useEffect(() => {
    if (!open) return
    const onPointerDown = (event: PointerEvent) => {
      const field = focusedEditorField()
      const target = event.target
      if (field === null || !(target instanceof Node)) return
      if (content.current?.contains(target) || trigger.current?.contains(target)) return
      field.blur()
      setOpen(false)
    }
    document.addEventListener('pointerdown', onPointerDown, true)
    return () => document.removeEventListener('pointerdown', onPointerDown, true)
  }, [open])
  // Escape in an editor's field cancels that editor only; the field handles it.
  const keepPanelForEditor = (event: globalThis.KeyboardEvent) => {
    if (focusedEditorField() !== null) event.preventDefault()
  }

  return (
    <Popover open={open} onOpenChange={setOpen}>
      <PopoverTrigger asChild>
        <Button ref={trigger} variant="ghost" size="icon" className="size-8">
          <InfoIcon className="size-4" aria-hidden />
        </Button>
      </PopoverTrigger>
      <PopoverContent ref={content} align="end" className="w-80 z-[10000]" onEscapeKeyDown={keepPanelForEditor}>
        <div data-slot="metadata-panel" className="flex flex-col gap-3">
          <NameField summary={summary} editors={editors} />
          <Separator />
          <div className="flex flex-col gap-1">
            <ActivityTypeField summary={summary} editors={editors} />
            <StartTimeField summary={summary} editors={editors} />
            <DescriptionField summary={summary} editors={editors} />
          </div>
          <Separator />
          <TimeShift trackId={summary.id} text={shiftText} onTextChange={setShiftText} />
          <Separator />
          <TrackCounts summary={summary} />
          <Separator />
          <DataChannels summary={summary} />
          {summary.source_path && (
            <>
              <Separator />
              <SourcePath path={summary.source_path} />
            </>
          )}
        </div>
      </PopoverContent>
    </Popover>
  )
}
