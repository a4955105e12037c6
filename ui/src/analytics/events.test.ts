import { describe, expect, it } from 'vitest'
import { validateEvent } from '@/analytics/events'

describe('validateEvent', () => {
  it.each([
    ['an event without properties', 'desktop_analytics_consent_granted', undefined, {}],
    ['listed properties with allowed values', 'desktop_export_failed', { format: 'fit', reason: 'dialog_failed' }, { format: 'fit', reason: 'dialog_failed' }],
    ['the version of this build only', 'desktop_app_opened', { app_version: '1.1.1', platform: 'other' }, { app_version: '1.1.1', platform: 'other' }],
    ['an unknown event', 'desktop_track_deleted', {}, null],
    ['an event the library raises itself', '$pageview', {}, null],
    ['an extra property', 'desktop_export_started', { format: 'gpx', path: '/home/a.gpx' }, null],
    ['a missing property', 'desktop_import_failed', { source: 'drop', format: 'gpx' }, null],
    ['a value outside its list', 'desktop_export_started', { format: 'kml' }, null],
    ['another version', 'desktop_app_opened', { app_version: '1.1.2', platform: 'linux' }, null],
    ['a value that is not a text', 'desktop_operation_completed', { operation: ['trim'] }, null],
    ['properties that are a list', 'desktop_analytics_consent_granted', [], null],
    ['properties that are a text', 'desktop_analytics_consent_granted', 'x', null],
  ])('strictly: %s', (_, event, properties, expected) => {
    expect(validateEvent(event, properties, 'strict')).toEqual(expected)
  })

  it('leniently leaves unlisted properties behind instead of dropping the event', () => {
    const libraryProperties = { operation: 'split', $lib: 'web', $current_url: 'app://index.html', token: 't' }
    expect(validateEvent('desktop_operation_completed', libraryProperties, 'lenient')).toEqual({
      operation: 'split',
    })
    expect(validateEvent('desktop_operation_completed', { $lib: 'web' }, 'lenient')).toBeNull()
  })
})
