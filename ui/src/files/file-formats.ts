// The format classes of track file paths, as the analytics events report them.

export type FileFormat = 'gpx' | 'fit' | 'unknown'
export type BatchFormat = FileFormat | 'mixed'

export function fileFormatOf(path: string): FileFormat {
  const lower = path.toLowerCase()
  if (lower.endsWith('.gpx')) return 'gpx'
  if (lower.endsWith('.fit')) return 'fit'
  return 'unknown'
}

export function batchFormatOf(paths: readonly string[]): BatchFormat {
  const formats = new Set(paths.map(fileFormatOf))
  if (formats.size === 0 || formats.has('unknown')) return 'unknown'
  if (formats.size > 1) return 'mixed'
  return [...formats][0]
}

export function isTrackFilePath(path: string): boolean {
  return fileFormatOf(path) !== 'unknown'
}
