import { invoke } from '@/bridge/bridge'

// Loaded only when an installed update is about to start: the program ends and starts again.
export async function relaunch(): Promise<void> {
  await invoke('plugin:process|restart', {})
}
