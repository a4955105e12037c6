import { invoke } from '@/bridge/bridge'

// The shell's codes of the user's base directories.
export const DOCUMENTS_DIRECTORY = 6
export const RESOURCE_DIRECTORY = 11

export async function resolveDirectory(directory: number): Promise<string> {
  const path = await invoke('plugin:path|resolve_directory', { directory })
  if (typeof path !== 'string') throw new Error(`No folder for the base directory ${directory}`)
  return path
}
