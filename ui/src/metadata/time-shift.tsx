// The shift of all the track's times by a number of seconds, in the metadata panel.
import { ClockIcon } from 'lucide-react'
import { useTranslation } from 'react-i18next'
import { toast } from 'sonner'
import { Button } from '@/components/ui/button'
import { Input } from '@/components/ui/input'
import { commitMetadataChange } from '@/metadata/metadata-commit'

// Read from its start as a whole number of seconds: "90.7" is 90, "abc" is none.
export function shiftSecondsOf(text: string): number | null {
  const seconds = Number.parseInt(text, 10)
  return Number.isNaN(seconds) ? null : seconds
}

// The text is held by the panel's button, so that it outlives the panel being closed.
export function TimeShift({
  trackId,
  text,
  onTextChange,
}: {
  trackId: string
  text: string
  onTextChange: (text: string) => void
}) {
  const { t } = useTranslation()
  const shiftSeconds = shiftSecondsOf(text)

  const shift = async () => {
    if (shiftSeconds === null || shiftSeconds === 0) return
    const failed = t('metadata.errors.shift_failed')
    try {
      if (await commitMetadataChange(trackId, { shiftSeconds }, failed)) {
        onTextChange('')
        toast.success(t('metadata.success.shifted', { seconds: String(shiftSeconds) }))
      }
    } catch {
      toast.error(failed)
    }
  }

  return (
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
          value={text}
          onChange={(event) => onTextChange(event.target.value)}
          onKeyDown={(event) => {
            if (event.key === 'Enter') void shift()
          }}
        />
        <Button
          variant="outline"
          size="sm"
          className="h-7 px-2 text-xs"
          disabled={text === '' || shiftSeconds === 0}
          onClick={() => void shift()}
        >
          {t('common.apply')}
        </Button>
      </div>
    </div>
  )
}
