// The track's start time in the metadata panel, entered in the machine's time zone.
import { CalendarIcon } from 'lucide-react'
import { useTranslation } from 'react-i18next'
import type { TrackSummary } from '@/commands/types'
import { formatDate } from '@/lib/formatters'
import { EditableRow } from '@/metadata/editable-row'
import type { FieldEditors } from '@/metadata/field-editors'
import { commitMetadataChange } from '@/metadata/metadata-commit'
import { localDateTimeText, StartTimeInput } from '@/metadata/start-time-input'

export function StartTimeField({ summary, editors }: { summary: TrackSummary; editors: FieldEditors }) {
  const { t, i18n } = useTranslation()
  const open = () => editors.open('start_time', localDateTimeText(summary.start_time))

  // The date editor has checked the text. A call that ends without an answer throws on to it,
  // which stays open for another try.
  const commit = async (text: string) => {
    const value = new Date(text).toISOString()
    await commitMetadataChange(summary.id, { field: 'start_time', value }, t('metadata.errors.update_start_time_failed'))
    editors.close()
  }

  const label = (
    <>
      <CalendarIcon className="size-3.5" aria-hidden />
      {t('metadata.date')}
    </>
  )
  if (editors.openField === 'start_time') {
    return (
      <div className="flex items-center justify-between gap-2 px-1.5 py-1">
        <span className="flex items-center gap-1.5 text-xs text-muted-foreground">{label}</span>
        <StartTimeInput startText={editors.text} onCommit={commit} onCancel={editors.close} />
      </div>
    )
  }
  return (
    <EditableRow onOpen={open}>
      <span className="flex flex-1 items-center gap-1.5 text-xs text-muted-foreground">{label}</span>
      <span className="text-xs">{formatDate(summary.start_time, { locale: i18n.language })}</span>
    </EditableRow>
  )
}
