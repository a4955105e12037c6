// The one place that knows how the page reaches the native shell.
//
// The shell installs, before any script of the page runs, a global object
// `window.__COBBLESTRAND_BRIDGE__` with one method `invoke(command, args)` that sends the command
// name and the JSON argument object over the web view's message channel and returns a promise:
// - a result resolves with the command's JSON value (a record, a list, a number, a boolean or null);
// - a command failure rejects with the error object as the back end sent it ({"EditError": "..."});
// - a request that the command layer refuses before the command runs (arguments that cannot be
//   decoded, a plug-in command the window is not granted) rejects with plain text;
// - only a broken bridge (the channel is gone, the call cannot be made) rejects with an `Error`.
// Program commands are named as the back end names them ("import_file"); plug-in commands as
// "plugin:" + plug-in key + "|" + command ("plugin:store|load").
//
// `invoke(command, args, { pointColumns: true })` answers the same, except that the point lists
// of an answer that came as columns (long tracks, through the web process extension) stay columns:
// typed arrays over the bytes that the back end wrote (see commands/point-columns.ts), so that the
// page reads them without a record per point. Any other answer is its value as always.
//
// `channel(onMessage)` opens a way for the shell to send messages to the page later (events,
// progress). The channel object is passed inside a command's arguments, where it travels as
// {"__cobblestrandChannel": id}; its messages reach `onMessage` in the order they were sent.

export type BridgeArguments = Record<string, unknown>

export interface BridgeChannel {
  readonly id: number
  close(): void
  toJSON(): { __cobblestrandChannel: number }
}

export interface InvokeOptions {
  pointColumns?: boolean
}

export interface MessageBridge {
  invoke(command: string, args: BridgeArguments, options?: InvokeOptions): Promise<unknown>
  channel?(onMessage: (message: unknown) => void): BridgeChannel
}

declare global {
  interface Window {
    __COBBLESTRAND_BRIDGE__?: MessageBridge
  }
}

export function invoke(command: string, args: BridgeArguments = {}, options?: InvokeOptions): Promise<unknown> {
  const bridge = window.__COBBLESTRAND_BRIDGE__
  if (!bridge || typeof bridge.invoke !== 'function') {
    return Promise.reject(new Error(`The message bridge is not available (calling ${command})`))
  }
  try {
    return Promise.resolve(options === undefined ? bridge.invoke(command, args) : bridge.invoke(command, args, options))
  } catch (failure) {
    // A bridge that throws instead of answering is broken, whatever it threw.
    return Promise.reject(failure instanceof Error ? failure : new Error(String(failure)))
  }
}

// Throws when the bridge cannot open channels: nothing would ever arrive on one.
export function channel(onMessage: (message: unknown) => void): BridgeChannel {
  const bridge = window.__COBBLESTRAND_BRIDGE__
  if (!bridge || typeof bridge.channel !== 'function') {
    throw new Error('The message bridge cannot open channels')
  }
  return bridge.channel(onMessage)
}
