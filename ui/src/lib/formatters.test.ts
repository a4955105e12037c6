import { describe, expect, it } from 'vitest'
import {
  formatDate,
  formatDistance,
  formatDistanceCompact,
  formatDuration,
  formatElevationGain,
  shortenPath,
} from '@/lib/formatters'

describe('formatDuration', () => {
  it.each([
    [125, '02:05'],
    [3725, '01:02:05'],
    [0, '00:00'],
    [360000, '100:00:00'],
    [59.4, '00:59'],
    [59.5, '01:00'],
    [3599.6, '01:00:00'],
    [null, '--'],
    [undefined, '--'],
  ])('of %s seconds is %s', (seconds, text) => {
    expect(formatDuration(seconds)).toBe(text)
  })

  it('shows the given fallback for no duration', () => {
    expect(formatDuration(null, 'unknown')).toBe('unknown')
  })
})

describe('formatDistance', () => {
  it.each<[number | null, string, string | undefined, string]>([
    [850, '--', 'en', '850 m'],
    [999, '--', 'en', '999 m'],
    [999.4, '--', 'de', '999 m'],
    [1000, '--', 'en', '1.0 km'],
    [12345, '--', 'en', '12.3 km'],
    [12345, '--', 'de', '12,3 km'],
    [1234567, '--', 'en', '1,234.6 km'],
    [1234567, '--', 'de', '1.234,6 km'],
    [null, '--', 'en', '--'],
    [null, '', 'en', ''],
  ])('of %s metres (fallback "%s", %s) is %s', (meters, fallback, locale, text) => {
    expect(formatDistance(meters, fallback, locale)).toBe(text)
  })
})

describe('formatDistanceCompact', () => {
  it.each([
    [0, '0 m'],
    [850.6, '851 m'],
    [1000, '1.00 km'],
    [1250, '1.25 km'],
    [123456, '123.46 km'],
  ])('of %s metres is %s', (meters, text) => {
    expect(formatDistanceCompact(meters)).toBe(text)
  })
})

describe('formatElevationGain', () => {
  it.each([
    [undefined, '--'],
    [0, '--'],
    [20, '20 m'],
    [1234.6, '1235 m'],
  ])('of %s metres is %s', (meters, text) => {
    expect(formatElevationGain(meters)).toBe(text)
  })
})

describe('formatDate', () => {
  // Built in the local time zone, in which the date is shown.
  const morning = new Date(2024, 4, 1, 8, 5).toISOString()

  it.each([
    ['with time', {}, 'en-GB', '1 May 2024, 08:05'],
    ['with time, in German', {}, 'de', '1. Mai 2024, 08:05'],
    ['without time', { includeTime: false }, 'en-GB', '1 May 2024'],
  ])('%s', (_, options, locale, text) => {
    expect(formatDate(morning, { ...options, locale })).toBe(text)
  })

  it.each([
    ['no text', null, {}, '--'],
    ['empty text', '', {}, '--'],
    ['no text with a fallback', undefined, { fallback: 'never' }, 'never'],
    ['text that is no date', 'yesterday', {}, 'yesterday'],
    ['a locale that does not exist', morning, { locale: 'not a locale!' }, morning],
  ])('of %s', (_, text, options, shown) => {
    expect(formatDate(text, options)).toBe(shown)
  })

  it.each(['2016-12-31T23:59:60+00:00', '2016-12-31T23:59:60.5+00:00'])('of the leap second %s, as the moment before midnight', (text) => {
    const shown = formatDate(text, { locale: 'en-GB' })
    expect(shown).toBe(formatDate('2016-12-31T23:59:59.999+00:00', { locale: 'en-GB' }))
    expect(shown).not.toBe(text)
  })
})

describe('shortenPath', () => {
  const long = '/home/user/Documents/Activities/2024/Summer holidays/Alps/day-03-morning-ride.gpx'

  it('keeps as many trailing directories as fit behind the ellipsis', () => {
    expect(long).toHaveLength(81)
    const short = shortenPath(long)
    expect(short).toBe('.../2024/Summer holidays/Alps/day-03-morning-ride.gpx')
    expect(short).toHaveLength(53)
  })

  it.each([
    ['a path within the limit', '/home/user/ride.gpx', undefined, '/home/user/ride.gpx'],
    ['a path of exactly the limit', `/${'a'.repeat(59)}`, undefined, `/${'a'.repeat(59)}`],
    ['a long name without a slash', 'x'.repeat(61), undefined, `.../${'x'.repeat(61)}`],
    ['a file name longer than the limit', `/home/${'y'.repeat(70)}.gpx`, undefined, `.../${'y'.repeat(70)}.gpx`],
    ['a smaller limit that the last directory just fits', long, 32, '.../Alps/day-03-morning-ride.gpx'],
    ['a smaller limit one short of that', long, 31, '.../day-03-morning-ride.gpx'],
  ])('leaves the file name whole for %s', (_, path, maxLength, shown) => {
    expect(shortenPath(path, maxLength)).toBe(shown)
  })

  it.each([null, undefined, ''])('gives the fallback for %j', (path) => {
    expect(shortenPath(path)).toBe('--')
    expect(shortenPath(path, 60, '')).toBe('')
  })
})
