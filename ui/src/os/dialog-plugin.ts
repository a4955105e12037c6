import { invoke } from '@/bridge/bridge'

export interface FileFilter {
  name: string
  extensions: string[]
}

export interface OpenDialogOptions {
  multiple: boolean
  defaultPath?: string
  title?: string
  filters: FileFilter[]
}

export interface SaveDialogOptions {
  defaultPath?: string
  filters: FileFilter[]
}

// The native open dialog: null when closed without a choice, else one path or a list of paths.
export function openFileDialog(options: OpenDialogOptions): Promise<unknown> {
  return invoke('plugin:dialog|open', { options })
}

// The native save dialog, which asks before replacing a file: the chosen path, or null.
export async function saveFileDialog(options: SaveDialogOptions): Promise<string | null> {
  const answer = await invoke('plugin:dialog|save', { options })
  return typeof answer === 'string' ? answer : null
}
