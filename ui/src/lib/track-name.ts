// A track's name as the window shows and the recent list remembers it. Names come from files and
// may be of any length; a name of megabytes would take the page minutes to lay out wherever it
// stands. The track itself keeps its whole name, which an export writes.
export const SHOWN_NAME_LENGTH = 200

const ELLIPSIS = '…'

function isHighSurrogate(code: number): boolean {
  return code >= 0xd800 && code <= 0xdbff
}

// The first SHOWN_NAME_LENGTH UTF-16 units of `name` and an ellipsis, never splitting a character
// in two; a shorter name as it is.
export function shownName(name: string): string {
  if (name.length <= SHOWN_NAME_LENGTH) return name
  let end = SHOWN_NAME_LENGTH - ELLIPSIS.length
  if (isHighSurrogate(name.charCodeAt(end - 1))) end -= 1
  return name.slice(0, end) + ELLIPSIS
}

// At most `bytes` bytes of `text` in UTF-8, cut between characters, for names that become file
// names (a file system takes 255 bytes at the most).
export function utf8Prefix(text: string, bytes: number): string {
  let used = 0
  let end = 0
  while (end < text.length) {
    const code = text.codePointAt(end)!
    const size = code < 0x80 ? 1 : code < 0x800 ? 2 : code < 0x10000 ? 3 : 4
    if (used + size > bytes) break
    used += size
    end += code >= 0x10000 ? 2 : 1
  }
  return text.slice(0, end)
}
