import type { TFunction } from 'i18next'
import {
  CropIcon,
  DownloadIcon,
  MergeIcon,
  RadarIcon,
  ScissorsIcon,
  ScissorsLineDashedIcon,
  SplitIcon,
  Trash2Icon,
  type LucideIcon,
} from 'lucide-react'
import type { ToolId } from '@/stores/tool-ids'

export type HelpCardId = ToolId | 'export'

export interface HelpCard {
  id: HelpCardId
  title: string
  description: string
  icon: LucideIcon
  steps: string[]
  tip: string
}

// In the toolbar's order, then export.
const CARD_ICONS: ReadonlyArray<readonly [HelpCardId, LucideIcon]> = [
  ['trim-start', ScissorsIcon],
  ['trim-end', ScissorsLineDashedIcon],
  ['crop', CropIcon],
  ['split', SplitIcon],
  ['remove-points', Trash2Icon],
  ['spike-detection', RadarIcon],
  ['merge', MergeIcon],
  ['export', DownloadIcon],
]

// The element a help target scrolls to.
export const helpCardElementId = (id: HelpCardId) => `help-${id}`

// The cards in the catalogue's language; each card has as many steps as the catalogue lists.
export function helpCards(t: TFunction): HelpCard[] {
  return CARD_ICONS.map(([id, icon]) => {
    const steps: Record<string, string> = t(`help.tools.${id}.steps`, { returnObjects: true })
    return {
      id,
      icon,
      title: t(`help.tools.${id}.title`),
      description: t(`help.tools.${id}.description`),
      steps: Object.keys(steps)
        .sort((a, b) => Number(a) - Number(b))
        .map((number) => steps[number]),
      tip: t(`help.tools.${id}.tip`),
    }
  })
}
