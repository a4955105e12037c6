// The one way the metadata panel changes a track: a field's new value or a shift of its times,
// sent for the track and its answer stored as an edit of the details.
import { toast } from 'sonner'
import { commandClient } from '@/commands/command-client'
import { runOperation } from '@/commands/run-operation'
import type { MetadataField } from '@/commands/types'
import { storeEditAnswer } from '@/stores/command-answers'

export type MetadataChange = { field: MetadataField; value: string | null } | { shiftSeconds: number }

// Resolves whether the change was stored; a refusal is said with `failedText`. A call that gets no
// answer throws, so that the editor that sent it can decide whether it stays open for another try.
export async function commitMetadataChange(
  trackId: string,
  change: MetadataChange,
  failedText: string,
): Promise<boolean> {
  const result =
    'field' in change
      ? await runOperation('update_metadata', () => commandClient.updateMetadata(trackId, change.field, change.value))
      : await runOperation('shift_timestamps', () => commandClient.shiftTimestamps(trackId, change.shiftSeconds))
  if (result.status === 'error') {
    toast.error(failedText)
    return false
  }
  storeEditAnswer(trackId, result.data, 'details')
  return true
}
