// The track's description in the metadata panel, replaced in place.
import type { KeyboardEvent } from 'react'
import { useTranslation } from 'react-i18next'
import type { TrackSummary } from '@/commands/types'
import { Input } from '@/components/ui/input'
import { EditableRow } from '@/metadata/editable-row'
import type { FieldEditors } from '@/metadata/field-editors'
import { useTextCommit } from '@/metadata/use-text-commit'

export function DescriptionField({ summary, editors }: { summary: TrackSummary; editors: FieldEditors }) {
  const { t } = useTranslation()
  const commitText = useTextCommit('description', summary.id, editors)

  // The editor opens empty whatever the track holds, so left as it opened it says nothing about the
  // description; sending that would remove it. Enter still sends the empty field.
  const leave = () => {
    const { text } = editors
    if (editors.pendingSession('description') === null) return
    if (text === '') editors.close()
    else void commitText(text)
  }

  const onKeyDown = (event: KeyboardEvent<HTMLInputElement>) => {
    if (event.key === 'Enter') void commitText(editors.text)
    else if (event.key === 'Escape') editors.close()
  }

  return (
    <div className="flex flex-col gap-1 pt-1">
      <p className="px-1.5 text-xs text-muted-foreground">{t('metadata.description')}</p>
      {editors.openField === 'description' ? (
        <Input
          autoFocus
          data-metadata-editor="description"
          className="h-7 text-xs"
          placeholder={t('metadata.description_input_placeholder')}
          value={editors.text}
          onChange={(event) => editors.setText(event.target.value)}
          onKeyDown={onKeyDown}
          onBlur={leave}
        />
      ) : (
        // What the track already says is not shown: the command can only replace it.
        <EditableRow onOpen={() => editors.open('description')}>
          <span className="flex-1 text-xs text-muted-foreground italic">{t('metadata.description_placeholder')}</span>
        </EditableRow>
      )}
    </div>
  )
}
