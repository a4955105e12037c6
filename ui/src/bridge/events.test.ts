import { describe, expect, it, vi } from 'vitest'
import { channel } from '@/bridge/bridge'
import { listen } from '@/bridge/events'
import { installFakeBackend, refused } from '@/testing/fake-backend'

describe('shell events', () => {
  it('hands each event of the listened name to the handler until unlistened', async () => {
    const backend = installFakeBackend()
    const seen: unknown[] = []
    const unlisten = await listen('cobblestrand:drag-drop', (event) => seen.push(event.payload))
    backend.emit('cobblestrand:drag-enter', { paths: ['/a.gpx'] })
    backend.emit('cobblestrand:drag-drop', { paths: ['/a.gpx'] })
    expect(seen).toEqual([{ paths: ['/a.gpx'] }])

    await unlisten()
    await unlisten()
    expect(backend.listenerCount('cobblestrand:drag-drop')).toBe(0)
    backend.emit('cobblestrand:drag-drop', { paths: ['/b.gpx'] })
    expect(seen).toHaveLength(1)
    expect(backend.calls.filter((call) => call.command === 'plugin:event|unlisten')).toHaveLength(1)
  })

  it('passes the channel as its id and fails, channel closed, when the shell refuses it', async () => {
    const backend = installFakeBackend({
      commands: { 'plugin:event|listen': () => refused('Command plugin:event|listen not allowed') },
    })
    const handler = vi.fn()
    await expect(listen('cobblestrand:drag-drop', handler)).rejects.toBe(
      'Command plugin:event|listen not allowed',
    )
    const sent = backend.calls[0].args.handler as { toJSON(): unknown }
    const { __cobblestrandChannel: id } = sent.toJSON() as { __cobblestrandChannel: number }
    backend.deliver(id, { event: 'cobblestrand:drag-drop', id: 1, payload: {} })
    expect(handler).not.toHaveBeenCalled()
  })

  it('cannot open a channel without a bridge', () => {
    expect(() => channel(() => undefined)).toThrow('cannot open channels')
  })
})
