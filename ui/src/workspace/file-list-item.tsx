import { FileIcon, XIcon } from 'lucide-react'
import { useLayoutEffect, useRef } from 'react'
import { useTranslation } from 'react-i18next'
import type { TrackSummary } from '@/commands/types'
import { SidebarMenuButton, SidebarMenuItem } from '@/components/ui/sidebar'
import { formatDate, formatDistance } from '@/lib/formatters'
import { shownName } from '@/lib/track-name'

// The row's second line: the start date and the distance, whichever is known.
export function fileRowDetails(summary: TrackSummary, locale: string): string {
  return [
    formatDate(summary.start_time, { includeTime: false, fallback: '', locale }),
    formatDistance(summary.distance_meters, '', locale),
  ]
    .filter((part) => part !== '')
    .join(' - ')
}

// Scrolls the sidebar's list, and no other part of the window, just far enough that the row
// stands whole inside it: a row selected below the list's visible part would stand behind the
// sidebar's footer.
export function bringRowIntoListView(row: HTMLElement) {
  const list = row.closest<HTMLElement>('[data-sidebar=content]')
  if (list === null) return
  const rowBox = row.getBoundingClientRect()
  const listBox = list.getBoundingClientRect()
  if (rowBox.top < listBox.top) list.scrollTop -= listBox.top - rowBox.top
  else if (rowBox.bottom > listBox.bottom) list.scrollTop += rowBox.bottom - listBox.bottom
}

export function FileListItem({
  summary,
  isSelected,
  onSelect,
  onClose,
}: {
  summary: TrackSummary
  isSelected: boolean
  onSelect: () => void
  onClose: () => void
}) {
  const { t, i18n } = useTranslation()
  const name = summary.name === null ? t('sidebar.untitled') : shownName(summary.name)
  const details = fileRowDetails(summary, i18n.language)
  const row = useRef<HTMLLIElement>(null)
  // A file becomes selected by an import, a split or an undo as well as by a click on its row.
  useLayoutEffect(() => {
    if (isSelected && row.current !== null) bringRowIntoListView(row.current)
  }, [isSelected])
  return (
    <SidebarMenuItem ref={row}>
      <SidebarMenuButton
        isActive={isSelected}
        tooltip={name}
        onClick={onSelect}
        className="h-auto min-h-8 pr-8"
      >
        <FileIcon className="size-4" aria-hidden />
        <span className="flex min-w-0 flex-col">
          <span className="truncate text-sm font-medium">{name}</span>
          {details && <span className="truncate text-xs text-muted-foreground">{details}</span>}
        </span>
      </SidebarMenuButton>
      <button
        type="button"
        data-slot="file-close"
        onClick={onClose}
        className="absolute top-1.5 right-1 flex size-5 items-center justify-center rounded-md opacity-0 outline-none transition-opacity hover:bg-sidebar-accent focus-visible:opacity-100 focus-visible:ring-2 focus-visible:ring-sidebar-ring group-hover/menu-item:opacity-100 group-data-[collapsible=icon]:hidden [&>svg]:size-3.5"
      >
        <XIcon aria-hidden />
        <span className="sr-only">{t('sidebar.close_file')}</span>
      </button>
    </SidebarMenuItem>
  )
}
