import { UploadIcon } from 'lucide-react'
import { useTranslation } from 'react-i18next'
import { Button } from '@/components/ui/button'
import { mergeClassNames } from '@/lib/merge-class-names'

// The drop itself is handled for the whole window; this only shows that a drag is on.
export function EmptyDropZone({ isDragging, onImportClick }: { isDragging: boolean; onImportClick: () => void }) {
  const { t } = useTranslation()
  return (
    <div className="flex min-h-full items-center justify-center p-8">
      <div
        data-slot="drop-zone"
        data-dragging={isDragging}
        className={mergeClassNames(
          'flex w-full max-w-md flex-col items-center gap-6 rounded-xl border-2 border-dashed p-12 text-center transition-colors',
          isDragging
            ? 'border-primary bg-primary/5'
            : 'border-muted-foreground/25 hover:border-muted-foreground/50',
        )}
      >
        <div
          className={mergeClassNames(
            'rounded-full p-4 transition-colors',
            isDragging ? 'bg-primary/10' : 'bg-muted',
          )}
        >
          <UploadIcon
            aria-hidden
            className={mergeClassNames(
              'size-10 transition-colors',
              isDragging ? 'text-primary' : 'text-muted-foreground',
            )}
          />
        </div>
        <div>
          <p className="text-xl font-semibold">{t('empty_state.drop_files')}</p>
          <p className="text-sm text-muted-foreground">{t('empty_state.or_click')}</p>
        </div>
        <Button variant="secondary" size="lg" onClick={onImportClick}>
          {t('empty_state.import_button')}
        </Button>
      </div>
    </div>
  )
}
