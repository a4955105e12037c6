import { utf8Prefix } from '@/lib/track-name'
import { DOCUMENTS_DIRECTORY, resolveDirectory } from '@/os/path-plugin'

export type ExportFormat = 'gpx' | 'fit'

const TRACK_FILE_EXTENSION = /\.(gpx|fit)$/i
const FILE_NAME_SUFFIX = '_cobblestrand.'
// What is left of a file name's 255 bytes beside the suffix and a three-letter format.
const STEM_BYTES = 255 - FILE_NAME_SUFFIX.length - 3

// The proposed file name: the track's name without one track-file extension, then
// "_cobblestrand." and the format. Path separators in the name would make the proposal point into
// another folder, so they become dashes; a long name is cut so that the file name stays within
// the 255 bytes that file systems allow.
export function defaultExportFileName(name: string | null | undefined, format: ExportFormat): string {
  const stem = name
    ? utf8Prefix(name.replace(TRACK_FILE_EXTENSION, '').replace(/[/\\]/g, '-'), STEM_BYTES)
    : 'track'
  return `${stem}${FILE_NAME_SUFFIX}${format}`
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
