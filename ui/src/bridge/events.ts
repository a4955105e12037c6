import { channel, invoke } from '@/bridge/bridge'

// A message of the shell's event plug-in: the event's name, the listener's id and what it carries.
export interface ShellEvent<Payload = unknown> {
  event: string
  id: number
  payload: Payload
}

export type Unlisten = () => Promise<void>

function isShellEvent(message: unknown): message is ShellEvent {
  return typeof message === 'object' && message !== null && 'event' in message && 'payload' in message
}

// Listens to a shell event until the returned function is called. Fails when the shell refuses
// the listener; the channel is then closed again.
export async function listen<Payload>(
  event: string,
  handler: (event: ShellEvent<Payload>) => void,
): Promise<Unlisten> {
  const messages = channel((message) => {
    if (isShellEvent(message)) handler(message as ShellEvent<Payload>)
  })
  let eventId: unknown
  try {
    eventId = await invoke('plugin:event|listen', { event, handler: messages })
  } catch (failure) {
    messages.close()
    throw failure
  }
  let listening = true
  return async () => {
    if (!listening) return
    listening = false
    messages.close()
    await invoke('plugin:event|unlisten', { event, eventId })
  }
}
