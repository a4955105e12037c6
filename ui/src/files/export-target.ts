import { DOCUMENTS_DIRECTORY, resolveDirectory } from '@/os/path-plugin'

export type ExportFormat = 'gpx' | 'fit'

const TRACK_FILE_EXTENSION = /\.(gpx|fit)$/i

// The proposed file name: the track's name without one track-file extension, then
// "_cobblestrand." and the format. Path separators in the name would make the proposal point into
// another folder, so they become dashes.
export function defaultExportFileName(name: string | null | undefined, format: ExportFormat): string {
  const stem = name ? name.replace(TRACK_FILE_EXTENSION, '').replace(/[/\\]/g, '-') : 'track'
  return `${stem}_cobblestrand.${format}`
}

// The folder of the source file when its path names one, else the Documents folder, else none.
export async function defaultExportFolder(sourcePath: string | null | undefined): Promise<string | null> {
  if (sourcePath) {
    const separator = Math.max(sourcePath.lastIndexOf('/'), sourcePath.lastIndexOf('\\'))
    if (separator > 0) return sourcePath.slice(0, separator)
  }
  try {
    return await resolveDirectory(DOCUMENTS_DIRECTORY)
  } catch {
    return null
  }
}

export async function defaultExportPath(
  name: string | null | undefined,
  sourcePath: string | null | undefined,
  format: ExportFormat,
): Promise<string> {
  const fileName = defaultExportFileName(name, format)
  const folder = await defaultExportFolder(sourcePath)
  return folder === null ? fileName : `${folder}/${fileName}`
}
