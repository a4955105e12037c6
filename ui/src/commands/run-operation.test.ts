import { beforeEach, describe, expect, it, vi } from 'vitest'
import type { CommandResult } from '@/commands/command-client'

const track = vi.fn<(event: string, properties?: object) => Promise<void>>()
vi.mock('@/analytics/analytics', () => ({ analytics: { track } }))

const { runOperation } = await import('@/commands/run-operation')

describe('runOperation', () => {
  beforeEach(() => {
    track.mockReset()
    track.mockResolvedValue(undefined)
  })

  it.each([
    ['a success as completed', { status: 'ok', data: null }, 'desktop_operation_completed', { operation: 'trim' }],
    ['an error answer as failed', { status: 'error', error: { EditError: 'Nothing to undo' } }, 'desktop_operation_failed', { operation: 'trim', reason: 'command_failed' }],
  ] as const)('records %s and returns the result unchanged', async (_, result, event, properties) => {
    await expect(runOperation('trim', async () => result as CommandResult<null>)).resolves.toBe(result)
    expect(track).toHaveBeenCalledTimes(1)
    expect(track).toHaveBeenCalledWith(event, properties)
  })

  it('records a thrown call as invoke_failed and rethrows the same exception', async () => {
    const failure = new Error('bridge gone')
    await expect(
      runOperation('undo_merge', () => Promise.reject(failure)),
    ).rejects.toBe(failure)
    expect(track).toHaveBeenCalledTimes(1)
    expect(track).toHaveBeenCalledWith('desktop_operation_failed', {
      operation: 'undo_merge',
      reason: 'invoke_failed',
    })
  })

  it('does not wait for the recording', async () => {
    track.mockReturnValue(new Promise(() => {}))
    const result = { status: 'ok', data: 1 } as const
    await expect(runOperation('crop', async () => result)).resolves.toBe(result)
  })
})
