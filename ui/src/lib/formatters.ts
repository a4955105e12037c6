const twoDigits = (value: number) => String(value).padStart(2, '0')

// Building a locale's formatter takes milliseconds (more for the first one of a page); every file
// row and statistic formats with one of a few.
const kilometreFormats = new Map<string, Intl.NumberFormat>()
const dateFormats = new Map<string, Intl.DateTimeFormat>()

function cachedFormat<F>(cache: Map<string, F>, key: string, make: () => F): F {
  let format = cache.get(key)
  if (format === undefined) {
    format = make()
    cache.set(key, format)
  }
  return format
}

// "mm:ss", or "hh:mm:ss" from one hour up; hours are not capped at 99.
export function formatDuration(seconds: number | null | undefined, fallback = '--'): string {
  if (seconds === null || seconds === undefined) return fallback
  const total = Math.round(seconds)
  const hours = Math.floor(total / 3600)
  const minutes = Math.floor((total % 3600) / 60)
  const clock = `${twoDigits(minutes)}:${twoDigits(total % 60)}`
  return hours > 0 ? `${twoDigits(hours)}:${clock}` : clock
}

export function formatDistance(
  meters: number | null | undefined,
  fallback = '--',
  locale?: string,
): string {
  if (meters === null || meters === undefined) return fallback
  if (meters < 1000) return `${Math.round(meters)} m`
  return `${cachedFormat(kilometreFormats, locale ?? '', () => new Intl.NumberFormat(locale, { minimumFractionDigits: 1, maximumFractionDigits: 1 })).format(meters / 1000)} km`
}

export interface FormatDateOptions {
  fallback?: string
  includeTime?: boolean
  locale?: string
}

// The date of a time text from the program. A leap second comes as second 60, which the page's
// date type does not know: it stands for the last millisecond of second 59.
export function dateOfTimeText(text: string): Date {
  return new Date(text.replace(/(T\d\d:\d\d:)60(?:\.\d+)?/, '$159.999'))
}

// In the local time zone. Text that is no readable date is shown as it came rather than hidden.
export function formatDate(
  text: string | null | undefined,
  { fallback = '--', includeTime = true, locale }: FormatDateOptions = {},
): string {
  if (!text) return fallback
  const date = dateOfTimeText(text)
  if (Number.isNaN(date.getTime())) return text
  try {
    const format = cachedFormat(dateFormats, `${locale ?? ''}|${includeTime}`, () =>
      new Intl.DateTimeFormat(locale, {
        year: 'numeric',
        month: 'short',
        day: 'numeric',
        ...(includeTime ? { hour: '2-digit', minute: '2-digit' } : {}),
      }),
    )
    return format.format(date)
  } catch {
    return text
  }
}

// Keeps the end of a long path, where the file name is: as many trailing directories as fit
// behind ".../", and the file name itself even when it alone is too long.
export function shortenPath(
  path: string | null | undefined,
  maxLength = 60,
  fallback = '--',
): string {
  if (!path) return fallback
  if (path.length <= maxLength) return path
  const segments = path.split('/')
  let kept = segments[segments.length - 1]
  for (let i = segments.length - 2; i >= 0; i--) {
    const longer = `${segments[i]}/${kept}`
    if (longer.length + 4 > maxLength) break
    kept = longer
  }
  return `.../${kept}`
}

// Without locale formatting: for the narrow tool panels.
export function formatDistanceCompact(meters: number): string {
  if (meters < 1000) return `${Math.round(meters)} m`
  return `${(meters / 1000).toFixed(2)} km`
}

// No climb and a climb of exactly 0 both show as missing.
export function formatElevationGain(meters: number | undefined): string {
  if (meters === undefined || meters === 0) return '--'
  return `${Math.round(meters)} m`
}
