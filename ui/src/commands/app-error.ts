// The error of every back-end command: an object whose one member is named after the kind and
// holds the message, such as {"EditError": "Nothing to undo"}. A request refused before the command
// ran answers plain text instead.

export type AppErrorKind =
  | 'ParseError'
  | 'IoError'
  | 'TrackNotFound'
  | 'ExportError'
  | 'ValidationError'
  | 'EditError'

export type AppError = Partial<Record<AppErrorKind, string>>

// The error value of a failed command: an AppError object, or the text of a refused request.
export type CommandError = AppError | string

// The message of the first of `kinds` (in the caller's order) that the error carries, or null when
// it carries none of them or is not an object; the caller then shows its own fallback text.
export function appErrorMessage(error: unknown, kinds: readonly AppErrorKind[]): string | null {
  if (typeof error !== 'object' || error === null) return null
  for (const kind of kinds) {
    if (Object.hasOwn(error, kind)) {
      const message = (error as Record<string, unknown>)[kind]
      return typeof message === 'string' ? message : String(message)
    }
  }
  return null
}
