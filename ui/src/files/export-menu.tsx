import * as DropdownMenu from '@radix-ui/react-dropdown-menu'
import { DownloadIcon } from 'lucide-react'
import { useTranslation } from 'react-i18next'
import { Button } from '@/components/ui/button'
import { useTrackExport } from '@/files/use-track-export'

const itemClasses =
  'cursor-pointer rounded-sm px-3 py-2 text-sm outline-none focus:bg-accent focus:text-accent-foreground'

export function ExportMenu({ trackId, name, sourcePath }: { trackId: string; name?: string; sourcePath?: string }) {
  const { t } = useTranslation()
  const { exportFile, isExporting } = useTrackExport()
  return (
    <DropdownMenu.Root>
      <DropdownMenu.Trigger asChild>
        <Button variant="secondary" size="sm" disabled={isExporting}>
          <DownloadIcon className="size-4 mr-2" />
          {isExporting ? t('export.exporting') : t('export.button')}
        </Button>
      </DropdownMenu.Trigger>
      <DropdownMenu.Portal>
        <DropdownMenu.Content
          align="end"
          sideOffset={4}
          className="z-50 min-w-36 rounded-md border bg-popover p-1 text-popover-foreground shadow-md"
        >
          <DropdownMenu.Item className={itemClasses} onSelect={() => void exportFile(trackId, name, sourcePath, 'gpx')}>
            GPX (.gpx)
          </DropdownMenu.Item>
          <DropdownMenu.Item className={itemClasses} onSelect={() => void exportFile(trackId, name, sourcePath, 'fit')}>
            FIT (.fit)
          </DropdownMenu.Item>
        </DropdownMenu.Content>
      </DropdownMenu.Portal>
    </DropdownMenu.Root>
  )
}
