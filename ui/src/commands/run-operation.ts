import { analytics } from '@/analytics/analytics'
import type { OperationId } from '@/analytics/events'
import type { CommandResult } from '@/commands/command-client'

// Runs one undoable editing operation and records its outcome for analytics, without waiting for
// the recording.
export async function runOperation<T>(
  operation: OperationId,
  call: () => Promise<CommandResult<T>>,
): Promise<CommandResult<T>> {
  let result: CommandResult<T>
  try {
    result = await call()
  } catch (failure) {
    void analytics.track('desktop_operation_failed', { operation, reason: 'invoke_failed' })
    throw failure
  }
  if (result.status === 'ok') {
    void analytics.track('desktop_operation_completed', { operation })
  } else {
    void analytics.track('desktop_operation_failed', { operation, reason: 'command_failed' })
  }
  return result
}
