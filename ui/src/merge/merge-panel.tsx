import { ArrowRightLeftIcon, LayersIcon, LoaderCircleIcon, MergeIcon } from 'lucide-react'
import { useEffect, useRef, useState } from 'react'
import { useTranslation } from 'react-i18next'
import { toast } from 'sonner'
import { appErrorMessage, type AppErrorKind } from '@/commands/app-error'
import { commandClient } from '@/commands/command-client'
import { runOperation } from '@/commands/run-operation'
import type { ChannelName, MergePreviewResult, MergeType } from '@/commands/types'
import { Button } from '@/components/ui/button'
import { i18n } from '@/i18n/i18n'
import { shownName } from '@/lib/track-name'
import { storeMergeAnswer } from '@/stores/command-answers'
import { useEditorStore } from '@/stores/editor-store'
import { useFileListStore } from '@/stores/file-list-store'
import { forgetMergePairing } from '@/stores/merge-pairing'

export const PRIMARY_COLOUR = '#3b82f6'
export const SECONDARY_COLOUR = '#f97316'

// The back end's own messages that say what is wrong with the pair; any other failure gets the
// panel's fallback text.
const SHOWN_ERRORS: readonly AppErrorKind[] = ['EditError', 'TrackNotFound']

const CHANNEL_SHORT_NAMES: Partial<Record<string, string>> = {
  heart_rate: 'HR',
  elevation: 'Elev',
  cadence: 'Cad',
  power: 'Pwr',
  speed: 'Spd',
}

// In the order the back end lists them; a name without a short form is shown as it came.
export function shortChannelList(channels: readonly ChannelName[]): string {
  return channels.map((channel) => CHANNEL_SHORT_NAMES[channel] ?? channel).join(', ')
}

// Which pair each preview was fetched for. The preview outlives the panel (it is in the editor
// store and the panel goes away while the workspace reloads), and a preview of another pair must
// not stand beside a Merge button that would send this one.
const previewPairs = new WeakMap<MergePreviewResult, { primaryId: string; secondaryId: string }>()

function belongsToOtherPair(preview: MergePreviewResult, primaryId: string, secondaryId: string) {
  const pair = previewPairs.get(preview)
  return pair !== undefined && (pair.primaryId !== primaryId || pair.secondaryId !== secondaryId)
}

// Fetches the preview of the pair in the stores whenever none is held. An answer that arrives
// after the pair or the held preview changed, or after the panel went away, is dropped.
function usePreviewRequest() {
  const primaryId = useFileListStore((state) => state.selectedFileId)
  const secondaryId = useEditorStore((state) => state.mergeSecondaryId)
  const preview = useEditorStore((state) => state.mergePreview)

  useEffect(() => {
    if (primaryId === null || secondaryId === null) return
    // Never a track with itself: the pairing is undone and the prompt asks for another partner.
    if (primaryId === secondaryId) {
      forgetMergePairing()
      return
    }
    if (preview !== null) {
      if (belongsToOtherPair(preview, primaryId, secondaryId)) {
        const editor = useEditorStore.getState()
        editor.setMergePreview(null)
        editor.setMergeType(null)
      }
      return
    }
    let current = true
    commandClient.previewMerge(primaryId, secondaryId).then(
      (result) => {
        if (!current) return
        const editor = useEditorStore.getState()
        if (result.status === 'ok') {
          previewPairs.set(result.data, { primaryId, secondaryId })
          editor.setMergePreview(result.data)
          editor.setMergeType(result.data.merge_type)
        } else {
          toast.error(appErrorMessage(result.error, SHOWN_ERRORS) ?? i18n.t('merge.toasts.failed'))
          editor.setMergeSecondaryId(null)
        }
      },
      // No answer at all: the panel keeps waiting until the pair or the tool changes.
      () => undefined,
    )
    return () => {
      current = false
    }
  }, [primaryId, secondaryId, preview])
}

async function mergePair(): Promise<void> {
  const primaryId = useFileListStore.getState().selectedFileId
  const { mergeSecondaryId: secondaryId, mergeType } = useEditorStore.getState()
  if (primaryId === null || secondaryId === null || mergeType === null || primaryId === secondaryId) return
  let result
  try {
    result = await runOperation('merge', () => commandClient.mergeTracks(primaryId, secondaryId, mergeType))
  } catch {
    return
  }
  if (result.status === 'error') {
    toast.error(appErrorMessage(result.error, SHOWN_ERRORS) ?? i18n.t('merge.toasts.merge_failed'))
    return
  }
  storeMergeAnswer(result.data)
  toast.success(i18n.t('merge.toasts.success'))
}

function TrackName({ name, colour }: { name: string; colour: string }) {
  return (
    <span className="inline-flex min-w-0 items-center gap-1">
      <span className="size-2 shrink-0 rounded-full" style={{ backgroundColor: colour }} aria-hidden />
      <span className="max-w-40 truncate">{shownName(name)}</span>
    </span>
  )
}

function TypeToggle({ type }: { type: MergeType }) {
  const { t } = useTranslation()
  const setMergeType = useEditorStore((state) => state.setMergeType)
  const Icon = type === 'Sequential' ? ArrowRightLeftIcon : LayersIcon
  return (
    <button
      type="button"
      data-slot="merge-type-toggle"
      title={t('merge.type_toggle_tooltip')}
      onClick={() => setMergeType(type === 'Sequential' ? 'Overlay' : 'Sequential')}
      className="inline-flex cursor-pointer items-center gap-1 rounded-md border px-2 py-0.5 text-xs font-medium transition-colors hover:bg-accent"
    >
      <Icon className="size-3" aria-hidden />
      {type === 'Sequential' ? t('merge.type_sequential') : t('merge.type_overlay')}
    </button>
  )
}

function PreviewSummary({ preview }: { preview: MergePreviewResult }) {
  const { t } = useTranslation()
  return (
    <div data-slot="merge-summary" className="flex flex-wrap items-center gap-3 text-xs text-muted-foreground">
      <span className="font-medium text-foreground">
        {preview.merged_points.length} {t('editing.selection_stats.points_unit')}
      </span>
      {preview.primary_channels.length > 0 && (
        <span>{t('merge.primary_summary', { channels: shortChannelList(preview.primary_channels) })}</span>
      )}
      {preview.secondary_channels.length > 0 && (
        <span>{t('merge.secondary_summary', { channels: shortChannelList(preview.secondary_channels) })}</span>
      )}
    </div>
  )
}

// Pairs the selected track with a second one from the sidebar, previews their merge and merges them.
export function MergePanel() {
  const { t } = useTranslation()
  usePreviewRequest()
  const primary = useFileListStore((state) => state.files.find((file) => file.id === state.selectedFileId))
  const secondaryId = useEditorStore((state) => state.mergeSecondaryId)
  const secondary = useFileListStore((state) => state.files.find((file) => file.id === secondaryId))
  const preview = useEditorStore((state) => state.mergePreview)
  const mergeType = useEditorStore((state) => state.mergeType)
  const setActiveTool = useEditorStore((state) => state.setActiveTool)
  const [isMerging, setIsMerging] = useState(false)
  // The button is disabled only once React has drawn it so; a second click in between is ignored here.
  const merging = useRef(false)

  if (secondaryId === null) {
    return (
      <div data-slot="merge-panel" className="mx-2 mb-1 rounded-lg border border-dashed bg-card/50 p-3">
        <p className="flex items-center gap-2 text-xs text-muted-foreground">
          <MergeIcon className="size-4 shrink-0" aria-hidden />
          {t('merge.pair_prompt')}
        </p>
      </div>
    )
  }

  const merge = async () => {
    if (merging.current) return
    merging.current = true
    setIsMerging(true)
    try {
      await mergePair()
    } finally {
      merging.current = false
      setIsMerging(false)
    }
  }
  const cancel = () => {
    forgetMergePairing()
    setActiveTool(null)
  }

  return (
    <div
      data-slot="merge-panel"
      className="mx-2 mb-1 flex items-center justify-between gap-3 rounded-lg border bg-card p-3 shadow-lg"
    >
      <div className="flex min-w-0 flex-col gap-1">
        <div className="flex flex-wrap items-center gap-2 text-xs text-muted-foreground">
          {mergeType !== null && <TypeToggle type={mergeType} />}
          <TrackName name={primary?.name ?? t('merge.primary_label')} colour={PRIMARY_COLOUR} />
          <span>+</span>
          <TrackName name={secondary?.name ?? t('merge.secondary_label')} colour={SECONDARY_COLOUR} />
        </div>
        {preview !== null && <PreviewSummary preview={preview} />}
      </div>
      <div className="flex shrink-0 items-center gap-2">
        <Button variant="outline" size="sm" onClick={cancel}>
          {t('common.cancel')}
        </Button>
        <Button size="sm" disabled={preview === null || isMerging} onClick={() => void merge()}>
          {preview === null || isMerging ? (
            <>
              <LoaderCircleIcon className="size-3 animate-spin" aria-hidden />
              {t('merge.merging')}
            </>
          ) : (
            t('merge.merge_button')
          )}
        </Button>
      </div>
    </div>
  )
}
