import {
  CalendarIcon,
  CheckIcon,
  ClockIcon,
  FileTextIcon,
  HashIcon,
  InfoIcon,
  LayersIcon,
  PencilIcon,
  XIcon,
} from 'lucide-react'
import { useEffect, useRef, useState, type KeyboardEvent, type ReactNode } from 'react'
import { useTranslation } from 'react-i18next'
import { toast } from 'sonner'
import { commandClient } from '@/commands/command-client'
import { runOperation } from '@/commands/run-operation'
import type { EditResult, MetadataField, TrackSummary } from '@/commands/types'
import { Button } from '@/components/ui/button'
import { Input } from '@/components/ui/input'
import { Popover, PopoverContent, PopoverTrigger } from '@/components/ui/popover'
import { Select, SelectContent, SelectItem, SelectTrigger, SelectValue } from '@/components/ui/select'
import { Separator } from '@/components/ui/separator'
import { formatDate, shortenPath } from '@/lib/formatters'
import { mergeClassNames } from '@/lib/merge-class-names'
import { shownName } from '@/lib/track-name'
import { ACTIVITY_TYPES, activityTypeLabel, isActivityType, type ActivityType } from '@/metadata/activity-types'
import { localDateTimeText, StartTimeInput } from '@/metadata/start-time-input'
import { useEditorStore } from '@/stores/editor-store'
import { useFileListStore } from '@/stores/file-list-store'
import { storeUndoState } from '@/stores/undo-owner'

// The undo state of an answer describes its own track. When another track has been selected
// meanwhile, only the summary is stored: the selected track's undo state and points stay.
export function storeEditResult({ summary, undo_redo: history }: EditResult): void {
  useFileListStore.getState().updateFile(summary)
  if (useFileListStore.getState().selectedFileId !== summary.id) return
  storeUndoState(summary.id, history)
  useEditorStore.getState().incrementDataVersion()
}

const CHANNEL_ROWS = [
  { flag: 'has_heart_rate', label: 'metadata.channels.heart_rate' },
  { flag: 'has_power', label: 'metadata.channels.power' },
  { flag: 'has_cadence', label: 'metadata.channels.cadence' },
  { flag: 'has_elevation', label: 'metadata.channels.elevation' },
  { flag: 'has_temperature', label: 'metadata.channels.temperature' },
  { flag: 'has_speed', label: 'metadata.channels.speed' },
] as const satisfies ReadonlyArray<{ flag: keyof TrackSummary; label: string }>

// Read from its start as a whole number of seconds: "90.7" is 90, "abc" is none.
export function shiftSecondsOf(text: string): number | null {
  const seconds = Number.parseInt(text, 10)
  return Number.isNaN(seconds) ? null : seconds
}

// An editor the user opened, until its commit is answered or it is cancelled. It is committed
// once: the blur that follows an Enter finds the commit already under way.
interface EditSession {
  field: MetadataField
  committed: boolean
  // The name editor's text when it opened: a name too long to show opens shortened.
  openedText?: string
}

function EditableRow({ onOpen, className, children }: { onOpen: () => void; className?: string; children: ReactNode }) {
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

function TypeSelect({
  current,
  onChoose,
  onClose,
}: {
  current: string | null
  onChoose: (type: ActivityType) => void
  onClose: () => void
}) {
  const { t } = useTranslation()
  // A track without a type counts as "Other"; a type of its own (any text a GPX file may carry)
  // matches no entry.
  const preselected = current === null ? 'Other' : isActivityType(current) ? current : ''
  const [value, setValue] = useState<string>(preselected)
  const chosen = useRef(false)
  return (
    <Select
      defaultOpen
      value={value}
      onValueChange={(type) => {
        if (type === preselected || !isActivityType(type)) return
        chosen.current = true
        setValue(type)
        onChoose(type)
      }}
      onOpenChange={(open) => {
        if (!open && !chosen.current) onClose()
      }}
    >
      <SelectTrigger className="h-7 w-32 text-xs" data-metadata-editor="activity_type">
        <SelectValue />
      </SelectTrigger>
      <SelectContent className="z-[10001]">
        {ACTIVITY_TYPES.map((type) => (
          <SelectItem key={type} value={type}>
            {activityTypeLabel(type, t)}
          </SelectItem>
        ))}
      </SelectContent>
    </Select>
  )
}

// The selected track's metadata, each field edited in place as one undoable change.
export function MetadataPopover({ summary }: { summary: TrackSummary }) {
  const { t, i18n } = useTranslation()
  const [editor, setEditor] = useState<MetadataField | null>(null)
  const [editText, setEditText] = useState('')
  const [startText, setStartText] = useState('')
  const [shiftText, setShiftText] = useState('')
  const session = useRef<EditSession | null>(null)
  const [open, setOpen] = useState(false)
  const content = useRef<HTMLDivElement>(null)
  const trigger = useRef<HTMLButtonElement>(null)

  const openEditor = (field: MetadataField) => {
    session.current = { field, committed: false }
    if (field === 'name') {
      const text = summary.name === null ? '' : shownName(summary.name)
      session.current.openedText = text
      setEditText(text)
    }
    else if (field === 'description') setEditText('')
    else if (field === 'start_time') setStartText(localDateTimeText(summary.start_time))
    setEditor(field)
  }
  // Also closes an editor opened while the answer was on its way.
  const closeEditor = () => {
    session.current = null
    setEditor(null)
  }

  const commitText = async (field: 'name' | 'description') => {
    const current = session.current
    if (current === null || current.field !== field || current.committed) return
    // The shortened form of a long name left as it opened would replace the whole name.
    const nameShortened = summary.name !== null && shownName(summary.name) !== summary.name
    if (field === 'name' && nameShortened && editText === current.openedText) {
      closeEditor()
      return
    }
    current.committed = true
    const trackId = summary.id
    const value = editText === '' ? null : editText
    try {
      const result = await runOperation('update_metadata', () => commandClient.updateMetadata(trackId, field, value))
      if (result.status === 'ok') storeEditResult(result.data)
      else toast.error(t('metadata.errors.update_failed'))
      closeEditor()
    } catch {
      // Nothing changed; the editor stays open for another try.
      current.committed = false
      toast.error(t('metadata.errors.update_failed'))
    }
  }

  // The description editor opens empty whatever the track holds, so left as it opened it says
  // nothing about the description; sending that would remove it. Enter still sends the empty field.
  const leaveText = (field: 'name' | 'description') => {
    const current = session.current
    if (current === null || current.field !== field || current.committed) return
    if (field === 'description' && editText === '') closeEditor()
    else void commitText(field)
  }

  const textEditorKeys = (field: 'name' | 'description') => (event: KeyboardEvent<HTMLInputElement>) => {
    if (event.key === 'Enter') void commitText(field)
    else if (event.key === 'Escape') closeEditor()
  }

  const chooseType = async (type: ActivityType) => {
    const trackId = summary.id
    try {
      const result = await runOperation('update_metadata', () =>
        commandClient.updateMetadata(trackId, 'activity_type', type),
      )
      if (result.status === 'ok') storeEditResult(result.data)
      else toast.error(t('metadata.errors.update_activity_type_failed'))
    } catch {
      toast.error(t('metadata.errors.update_activity_type_failed'))
    }
    closeEditor()
  }

  // The date editor has checked the text. A call that ends without an answer throws on to it,
  // which stays open for another try.
  const commitStartTime = async (text: string) => {
    const trackId = summary.id
    const value = new Date(text).toISOString()
    const result = await runOperation('update_metadata', () =>
      commandClient.updateMetadata(trackId, 'start_time', value),
    )
    if (result.status === 'ok') storeEditResult(result.data)
    else toast.error(t('metadata.errors.update_start_time_failed'))
    closeEditor()
  }

  const shiftSeconds = shiftSecondsOf(shiftText)
  const shift = async () => {
    if (shiftSeconds === null || shiftSeconds === 0) return
    const trackId = summary.id
    try {
      const result = await runOperation('shift_timestamps', () =>
        commandClient.shiftTimestamps(trackId, shiftSeconds),
      )
      if (result.status === 'ok') {
        storeEditResult(result.data)
        setShiftText('')
        toast.success(t('metadata.success.shifted', { seconds: String(shiftSeconds) }))
      } else {
        toast.error(t('metadata.errors.shift_failed'))
      }
    } catch {
      toast.error(t('metadata.errors.shift_failed'))
    }
  }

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
      <PopoverContent
        ref={content}
        align="end"
        className="w-80 z-[10000]"
        onEscapeKeyDown={keepPanelForEditor}
      >
        <div data-slot="metadata-panel" className="flex flex-col gap-3">
          <div className="flex flex-col gap-1">
            <p className="text-xs font-medium tracking-wide text-muted-foreground uppercase">
              {t('metadata.activity_name')}
            </p>
            {editor === 'name' ? (
              <Input
                autoFocus
                data-metadata-editor="name"
                className="h-7 text-sm"
                placeholder={t('metadata.activity_name_placeholder')}
                value={editText}
                onChange={(event) => setEditText(event.target.value)}
                onKeyDown={textEditorKeys('name')}
                onBlur={() => leaveText('name')}
              />
            ) : (
              <EditableRow onOpen={() => openEditor('name')}>
                <span className="min-w-0 flex-1 truncate text-sm font-medium">
                  {summary.name === null ? t('sidebar.untitled') : shownName(summary.name)}
                </span>
              </EditableRow>
            )}
          </div>

          <Separator />

          <div className="flex flex-col gap-1">
            {editor === 'activity_type' ? (
              <div className="flex items-center justify-between gap-2 px-1.5 py-1">
                <span className="text-xs text-muted-foreground">{t('metadata.type')}</span>
                <TypeSelect
                  current={summary.activity_type}
                  onChoose={(type) => void chooseType(type)}
                  onClose={closeEditor}
                />
              </div>
            ) : (
              <EditableRow onOpen={() => openEditor('activity_type')}>
                <span className="flex-1 text-xs text-muted-foreground">{t('metadata.type')}</span>
                <span className="text-xs">{activityTypeLabel(summary.activity_type, t)}</span>
              </EditableRow>
            )}

            {editor === 'start_time' ? (
              <div className="flex items-center justify-between gap-2 px-1.5 py-1">
                <span className="flex items-center gap-1.5 text-xs text-muted-foreground">
                  <CalendarIcon className="size-3.5" aria-hidden />
                  {t('metadata.date')}
                </span>
                <StartTimeInput startText={startText} onCommit={commitStartTime} onCancel={closeEditor} />
              </div>
            ) : (
              <EditableRow onOpen={() => openEditor('start_time')}>
                <span className="flex flex-1 items-center gap-1.5 text-xs text-muted-foreground">
                  <CalendarIcon className="size-3.5" aria-hidden />
                  {t('metadata.date')}
                </span>
                <span className="text-xs">{formatDate(summary.start_time, { locale: i18n.language })}</span>
              </EditableRow>
            )}

            <div className="flex flex-col gap-1 pt-1">
              <p className="px-1.5 text-xs text-muted-foreground">{t('metadata.description')}</p>
              {editor === 'description' ? (
                <Input
                  autoFocus
                  data-metadata-editor="description"
                  className="h-7 text-xs"
                  placeholder={t('metadata.description_input_placeholder')}
                  value={editText}
                  onChange={(event) => setEditText(event.target.value)}
                  onKeyDown={textEditorKeys('description')}
                  onBlur={() => leaveText('description')}
                />
              ) : (
                // What the track already says is not shown: the command can only replace it.
                <EditableRow onOpen={() => openEditor('description')}>
                  <span className="flex-1 text-xs text-muted-foreground italic">
                    {t('metadata.description_placeholder')}
                  </span>
                </EditableRow>
              )}
            </div>
          </div>

          <Separator />

          <div className="flex flex-col gap-1.5">
            <p className="flex items-center gap-1.5 text-xs text-muted-foreground">
              <ClockIcon className="size-3.5" aria-hidden />
              {t('metadata.shift_timestamps')}
            </p>
            <div className="flex items-center gap-2">
              <Input
                type="number"
                className="h-7 flex-1 text-xs"
                placeholder={t('metadata.shift_placeholder')}
                value={shiftText}
                onChange={(event) => setShiftText(event.target.value)}
                onKeyDown={(event) => {
                  if (event.key === 'Enter') void shift()
                }}
              />
              <Button
                variant="outline"
                size="sm"
                className="h-7 px-2 text-xs"
                disabled={shiftText === '' || shiftSeconds === 0}
                onClick={() => void shift()}
              >
                {t('common.apply')}
              </Button>
            </div>
          </div>

          <Separator />

          <div className="flex flex-col gap-1 text-xs">
            <div className="flex items-center gap-1.5">
              <HashIcon className="size-3.5 text-muted-foreground" aria-hidden />
              <span className="flex-1 text-muted-foreground">{t('metadata.points')}</span>
              <span data-slot="metadata-points">{summary.point_count.toLocaleString()}</span>
            </div>
            <div className="flex items-center gap-1.5">
              <LayersIcon className="size-3.5 text-muted-foreground" aria-hidden />
              <span className="flex-1 text-muted-foreground">{t('metadata.segments')}</span>
              <span data-slot="metadata-segments">{summary.segment_count}</span>
            </div>
          </div>

          <Separator />

          <div className="flex flex-col gap-1.5">
            <p className="text-xs font-medium tracking-wide text-muted-foreground uppercase">
              {t('metadata.data_channels')}
            </p>
            <div className="grid grid-cols-2 gap-1 text-xs">
              {CHANNEL_ROWS.map(({ flag, label }) => (
                <div
                  key={flag}
                  data-slot="metadata-channel"
                  data-present={summary[flag]}
                  className={mergeClassNames(
                    'flex items-center gap-1.5',
                    !summary[flag] && 'text-muted-foreground/50',
                  )}
                >
                  {summary[flag] ? (
                    <CheckIcon className="size-3.5 text-green-500" aria-hidden />
                  ) : (
                    <XIcon className="size-3.5" aria-hidden />
                  )}
                  {t(label)}
                </div>
              ))}
            </div>
          </div>

          {summary.source_path && (
            <>
              <Separator />
              <p
                data-slot="metadata-source"
                title={summary.source_path}
                className="flex items-start gap-1.5 text-xs break-all text-muted-foreground"
              >
                <FileTextIcon className="mt-0.5 size-3.5 shrink-0" aria-hidden />
                {shortenPath(summary.source_path)}
              </p>
            </>
          )}
        </div>
      </PopoverContent>
    </Popover>
  )
}
