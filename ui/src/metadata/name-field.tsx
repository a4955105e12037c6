// The track's name in the metadata panel, edited in place.
import type { KeyboardEvent } from 'react'
import { useTranslation } from 'react-i18next'
import type { TrackSummary } from '@/commands/types'
import { Input } from '@/components/ui/input'
import { shownName } from '@/lib/track-name'
import { EditableRow } from '@/metadata/editable-row'
import type { FieldEditors } from '@/metadata/field-editors'
import { useTextCommit } from '@/metadata/use-text-commit'

export function NameField({ summary, editors }: { summary: TrackSummary; editors: FieldEditors }) {
  const { t } = useTranslation()
  const commitText = useTextCommit('name', summary.id, editors)

  const open = () => {
    editors.open('name', summary.name === null ? '' : shownName(summary.name))
  }

  // The shortened form of a long name left as it opened would replace the whole name.
  const commit = () => {
    const { text } = editors
    const session = editors.pendingSession('name')
    if (session === null) return
    const nameShortened = summary.name !== null && shownName(summary.name) !== summary.name
    if (nameShortened && text === session.openedText) editors.close()
    else void commitText(text)
  }

  const onKeyDown = (event: KeyboardEvent<HTMLInputElement>) => {
    if (event.key === 'Enter') commit()
    else if (event.key === 'Escape') editors.close()
  }

  return (
    <div className="flex flex-col gap-1">
      <p className="text-xs font-medium tracking-wide text-muted-foreground uppercase">{t('metadata.activity_name')}</p>
      {editors.openField === 'name' ? (
        <Input
          autoFocus
          data-metadata-editor="name"
          className="h-7 text-sm"
          placeholder={t('metadata.activity_name_placeholder')}
          value={editors.text}
          onChange={(event) => editors.setText(event.target.value)}
          onKeyDown={onKeyDown}
          onBlur={commit}
        />
      ) : (
        <EditableRow onOpen={open}>
          <span className="min-w-0 flex-1 truncate text-sm font-medium">
            {summary.name === null ? t('sidebar.untitled') : shownName(summary.name)}
          </span>
        </EditableRow>
      )}
    </div>
  )
}
