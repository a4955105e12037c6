import { toast } from 'sonner'
import { commandClient } from '@/commands/command-client'
import { runOperation } from '@/commands/run-operation'
import type { SpikeCandidate } from '@/commands/types'
import { i18n } from '@/i18n/i18n'
import { storeSpikeRemovalAnswer } from '@/stores/command-answers'
import { useEditorStore } from '@/stores/editor-store'
import { useFileListStore } from '@/stores/file-list-store'
import { currentPointList, isCurrentPointList } from '@/tools/point-list-guard'

// A higher sensitivity gives a lower threshold and so more candidates: 83 m/s at 0, 14 m/s at 100.
export const maxSpeedForSensitivity = (sensitivity: number) => 83 - (sensitivity / 100) * 69

export const kilometresPerHour = (metresPerSecond: number) => Math.round(metresPerSecond * 3.6)

// The back end sends no number for an infinite speed (no time between the points).
export const impliedSpeedText = (metresPerSecond: number | null) =>
  `${metresPerSecond === null || !Number.isFinite(metresPerSecond) ? '∞' : kilometresPerHour(metresPerSecond)} km/h`

export function severityColour(severity: number): string {
  if (severity > 0.7) return '#ef4444'
  if (severity > 0.4) return '#f59e0b'
  return '#eab308'
}

export const selectedCandidates = (candidates: readonly SpikeCandidate[], excluded: ReadonlySet<number>) =>
  candidates.filter((candidate) => !excluded.has(candidate.point_index))

// The newest detection; an answer of any other is dropped.
let newestDetection = 0

const t = i18n.t

export async function detectSpikes(maxSpeedMs: number): Promise<void> {
  const trackId = useFileListStore.getState().selectedFileId
  if (trackId === null) return
  const detection = ++newestDetection
  const pointList = currentPointList()
  useEditorStore.getState().setIsDetectingSpikes(true)
  // Cancel and every change of the point list end the busy state; the candidates of a detection
  // that was still running then would index into a list that is no longer shown.
  const stillWanted = () =>
    detection === newestDetection && isCurrentPointList(pointList) && useEditorStore.getState().isDetectingSpikes
  let result
  try {
    result = await runOperation('detect_spikes', () => commandClient.detectSpikes(trackId, maxSpeedMs))
  } catch {
    if (stillWanted()) useEditorStore.getState().setIsDetectingSpikes(false)
    return
  }
  if (!stillWanted()) return
  const editor = useEditorStore.getState()
  if (result.status === 'ok') {
    editor.setSpikeCandidates(result.data)
    if (result.data.length === 0) toast.info(t('editing.toasts.spikes_none'))
  } else {
    toast.error(t('editing.toasts.spike_detection_failed'))
  }
  editor.setIsDetectingSpikes(false)
}

export async function removeSpikes(): Promise<void> {
  const trackId = useFileListStore.getState().selectedFileId
  const editor = useEditorStore.getState()
  const indices = selectedCandidates(editor.spikeCandidates, editor.spikesExcluded)
    .map((candidate) => candidate.point_index)
    .sort((a, b) => a - b)
  if (trackId === null || indices.length === 0) return
  let result
  try {
    result = await runOperation('remove_spikes', () => commandClient.removePoints(trackId, indices))
  } catch {
    return
  }
  if (result.status === 'error') {
    toast.error(t('editing.toasts.spikes_remove_failed'))
    return
  }
  storeSpikeRemovalAnswer(trackId, result.data)
  toast.success(t('editing.toasts.spikes_removed', { count: indices.length }))
}

export function cancelSpikeDetection(): void {
  const editor = useEditorStore.getState()
  editor.clearSpikes()
  editor.setActiveTool(null)
}
