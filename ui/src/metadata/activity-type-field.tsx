// The track's activity type in the metadata panel, chosen from the list of known types.
import { useRef, useState } from 'react'
import { useTranslation } from 'react-i18next'
import { toast } from 'sonner'
import type { TrackSummary } from '@/commands/types'
import { Select, SelectContent, SelectItem, SelectTrigger, SelectValue } from '@/components/ui/select'
import { ACTIVITY_TYPES, activityTypeLabel, isActivityType, type ActivityType } from '@/metadata/activity-types'
import { EditableRow } from '@/metadata/editable-row'
import type { FieldEditors } from '@/metadata/field-editors'
import { commitMetadataChange } from '@/metadata/metadata-commit'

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

export function ActivityTypeField({ summary, editors }: { summary: TrackSummary; editors: FieldEditors }) {
  const { t } = useTranslation()

  const choose = async (type: ActivityType) => {
    const failed = t('metadata.errors.update_activity_type_failed')
    try {
      await commitMetadataChange(summary.id, { field: 'activity_type', value: type }, failed)
    } catch {
      toast.error(failed)
    }
    editors.close()
  }

  if (editors.openField === 'activity_type') {
    return (
      <div className="flex items-center justify-between gap-2 px-1.5 py-1">
        <span className="text-xs text-muted-foreground">{t('metadata.type')}</span>
        <TypeSelect current={summary.activity_type} onChoose={(type) => void choose(type)} onClose={editors.close} />
      </div>
    )
  }
  return (
    <EditableRow onOpen={() => editors.open('activity_type')}>
      <span className="flex-1 text-xs text-muted-foreground">{t('metadata.type')}</span>
      <span className="text-xs">{activityTypeLabel(summary.activity_type, t)}</span>
    </EditableRow>
  )
}
