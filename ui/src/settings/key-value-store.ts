import { invoke } from '@/bridge/bridge'

// One JSON settings file in the program's data directory, through the shell's key-value store.
// Opening the same file name again during a run gives the same shared store; a missing or unreadable
// file opens empty. Every operation may fail; each user catches its own failures.
export interface KeyValueStore {
  // The key's value, or undefined when the store has no such key.
  get(key: string): Promise<unknown>
  set(key: string, value: unknown): Promise<void>
  // Writes the whole store to its file.
  save(): Promise<void>
}

export type OpenStore = (fileName: string) => Promise<KeyValueStore>

export const openStore: OpenStore = async (fileName) => {
  const rid = await invoke('plugin:store|load', { path: fileName })
  return {
    async get(key) {
      const reply = await invoke('plugin:store|get', { rid, key })
      if (!Array.isArray(reply) || reply.length !== 2) {
        throw new Error(`Unexpected answer of the settings store for "${key}"`)
      }
      const [value, exists] = reply as [unknown, unknown]
      return exists === true ? value : undefined
    },
    async set(key, value) {
      await invoke('plugin:store|set', { rid, key, value })
    },
    async save() {
      await invoke('plugin:store|save', { rid })
    },
  }
}
