// A stand-in for the native side of the message bridge, for tests: the program's commands, the
// key-value store plug-in with its files, the operating-system plug-in and the event plug-in with
// its channels. It answers in tagged replies; `bridgeOver` turns them into the promise behaviour
// of the real bridge.
import type { BridgeChannel, MessageBridge } from '@/bridge/bridge'

export type Reply =
  | { kind: 'ok'; value: unknown }
  | { kind: 'error'; error: unknown }
  | { kind: 'refused'; text: string }
  | { kind: 'broken'; message: string }

export const ok = (value: unknown = null): Reply => ({ kind: 'ok', value })
export const appError = (kind: string, message: string): Reply => ({
  kind: 'error',
  error: { [kind]: message },
})
export const refused = (text: string): Reply => ({ kind: 'refused', text })
export const broken = (message = 'the message channel is closed'): Reply => ({ kind: 'broken', message })

export type CommandHandler = (args: Record<string, unknown>) => Reply | Promise<Reply>

export type StoreOperation = 'load' | 'get' | 'set' | 'save'

export interface FakeBackendOptions {
  // Settings files by name, as raw text (so that damaged content can be given).
  files?: Record<string, string>
  locale?: unknown
  platform?: unknown
  commands?: Record<string, CommandHandler>
  // Whether an operation of the store plug-in on a file fails.
  storeFails?: (operation: StoreOperation, fileName: string) => boolean
}

interface EventListener {
  event: string
  id: number
  channelId: number
}

// The channel id of a `handler` argument: the channel object itself (tests in this process) or
// what it turns into on the way through JSON.
function channelIdOf(value: unknown): number | null {
  if (typeof value !== 'object' || value === null) return null
  const json = 'toJSON' in value && typeof value.toJSON === 'function' ? value.toJSON() : value
  const id = (json as Record<string, unknown>).__cobblestrandChannel
  return typeof id === 'number' ? id : null
}

interface OpenedStore {
  fileName: string
  entries: Map<string, unknown>
}

function entriesOf(content: string | undefined): Map<string, unknown> {
  if (content === undefined) return new Map()
  try {
    const json: unknown = JSON.parse(content)
    if (typeof json === 'object' && json !== null && !Array.isArray(json)) {
      return new Map(Object.entries(json))
    }
  } catch {
    // Unreadable content opens as an empty store.
  }
  return new Map()
}

export class FakeBackend {
  readonly files: Map<string, string>
  readonly calls: Array<{ command: string; args: Record<string, unknown> }> = []
  private launchClaimed = false
  private readonly stores: OpenedStore[] = []
  private readonly handlers: Record<string, CommandHandler>
  private readonly listeners: EventListener[] = []
  private nextListenerId = 1
  private readonly channels = new Map<number, (message: unknown) => void>()
  private nextChannelId = 1
  // Where channel messages go; a browser test points this into its page.
  deliver: (channelId: number, message: unknown) => void = (channelId, message) => {
    this.channels.get(channelId)?.(message)
  }

  constructor(private readonly options: FakeBackendOptions = {}) {
    this.files = new Map(Object.entries(options.files ?? {}))
    this.handlers = {
      claim_analytics_launch: () => {
        const first = !this.launchClaimed
        this.launchClaimed = true
        return ok(first)
      },
      self_updates_enabled: () => ok(true),
      list_files: () => ok([]),
      'plugin:os|locale': () => ok(this.options.locale ?? null),
      'plugin:os|platform': () => ok(this.options.platform ?? 'linux'),
      'plugin:event|listen': (args) => {
        const channelId = channelIdOf(args.handler)
        if (typeof args.event !== 'string' || channelId === null) return refused('invalid listener')
        const id = this.nextListenerId++
        this.listeners.push({ event: args.event, id, channelId })
        return ok(id)
      },
      'plugin:event|unlisten': (args) => {
        const at = this.listeners.findIndex((l) => l.id === args.eventId && l.event === args.event)
        if (at >= 0) this.listeners.splice(at, 1)
        return ok()
      },
      'plugin:store|load': (args) => this.storeLoad(args),
      'plugin:store|get': (args) => this.withStore(args, 'get', (store) => {
        const key = String(args.key)
        return ok([store.entries.get(key) ?? null, store.entries.has(key)])
      }),
      'plugin:store|set': (args) => this.withStore(args, 'set', (store) => {
        store.entries.set(String(args.key), args.value)
        return ok()
      }),
      'plugin:store|save': (args) => this.withStore(args, 'save', (store) => {
        this.files.set(store.fileName, JSON.stringify(Object.fromEntries(store.entries), null, 2))
        return ok()
      }),
      ...options.commands,
    }
  }

  // The parsed content of a settings file, or undefined when it does not exist.
  fileJson(fileName: string): unknown {
    const content = this.files.get(fileName)
    return content === undefined ? undefined : JSON.parse(content)
  }

  // A channel of the page, as the bridge's `channel` opens it.
  openChannel(onMessage: (message: unknown) => void): BridgeChannel {
    const id = this.nextChannelId++
    this.channels.set(id, onMessage)
    return {
      id,
      close: () => {
        this.channels.delete(id)
      },
      toJSON: () => ({ __cobblestrandChannel: id }),
    }
  }

  // Sends an event to everyone listening to it, as the shell's event plug-in does.
  emit(event: string, payload: unknown): void {
    for (const listener of [...this.listeners]) {
      if (listener.event === event) {
        this.deliver(listener.channelId, { event, id: listener.id, payload })
      }
    }
  }

  listenerCount(event: string): number {
    return this.listeners.filter((listener) => listener.event === event).length
  }

  async handle(command: string, args: Record<string, unknown>): Promise<Reply> {
    this.calls.push({ command, args })
    const handler = this.handlers[command]
    if (!handler) return refused(`Command ${command} not found`)
    return handler(args)
  }

  private fails(operation: StoreOperation, fileName: string): boolean {
    return this.options.storeFails?.(operation, fileName) ?? false
  }

  private storeLoad(args: Record<string, unknown>): Reply {
    const fileName = String(args.path)
    if (this.fails('load', fileName)) return refused(`failed to load store ${fileName}`)
    let rid = this.stores.findIndex((store) => store.fileName === fileName)
    if (rid < 0) {
      rid = this.stores.push({ fileName, entries: entriesOf(this.files.get(fileName)) }) - 1
    }
    return ok(rid)
  }

  private withStore(
    args: Record<string, unknown>,
    operation: StoreOperation,
    act: (store: OpenedStore) => Reply,
  ): Reply {
    const store = this.stores[Number(args.rid)]
    if (!store) return refused('resource id is invalid')
    if (this.fails(operation, store.fileName)) return refused(`failed to ${operation} ${store.fileName}`)
    return act(store)
  }
}

// The promise behaviour of the shell's bridge over tagged replies.
export function settle(reply: Reply): Promise<unknown> {
  switch (reply.kind) {
    case 'ok':
      return Promise.resolve(reply.value)
    case 'error':
      return Promise.reject(reply.error)
    case 'refused':
      return Promise.reject(reply.text)
    case 'broken':
      return Promise.reject(new Error(reply.message))
  }
}

export function bridgeOver(backend: FakeBackend): MessageBridge {
  return {
    invoke: (command, args) => backend.handle(command, args).then(settle),
    channel: (onMessage) => backend.openChannel(onMessage),
  }
}

export function installFakeBackend(options: FakeBackendOptions = {}): FakeBackend {
  const backend = new FakeBackend(options)
  window.__COBBLESTRAND_BRIDGE__ = bridgeOver(backend)
  return backend
}
