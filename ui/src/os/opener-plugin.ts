import { invoke } from '@/bridge/bridge'

// Shows the file in the desktop's file manager.
export async function revealInFileManager(path: string): Promise<void> {
  await invoke('plugin:opener|reveal_item_in_dir', { paths: [path] })
}

// Opens an outside address in the desktop's browser, never in the program's own window.
export async function openUrl(url: string): Promise<void> {
  await invoke('plugin:opener|open_url', { url })
}
