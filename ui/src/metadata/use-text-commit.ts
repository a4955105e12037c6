// The commit of the name or the description editor's text: sent once, the editor closed when it is
// answered, and left open for another try when the call gets no answer.
import { useTranslation } from 'react-i18next'
import { toast } from 'sonner'
import type { FieldEditors } from '@/metadata/field-editors'
import { commitMetadataChange } from '@/metadata/metadata-commit'

export type TextField = 'name' | 'description'

// An emptied field sends no value, which removes the field's text.
export function useTextCommit(field: TextField, trackId: string, editors: FieldEditors) {
  const { t } = useTranslation()
  return async (text: string) => {
    const session = editors.pendingSession(field)
    if (session === null) return
    session.committed = true
    try {
      await commitMetadataChange(trackId, { field, value: text === '' ? null : text }, t('metadata.errors.update_failed'))
      editors.close()
    } catch {
      // Nothing changed; the editor stays open for another try.
      session.committed = false
      toast.error(t('metadata.errors.update_failed'))
    }
  }
}
