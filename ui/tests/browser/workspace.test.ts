import { afterEach, describe, expect, inject, it } from 'vitest'
import type { TrackSummary } from '@/commands/types'
import { appError, FakeBackend, ok } from '@/testing/fake-backend'
import { trackPoint, trackSummary } from '@/testing/track-fixtures'
import { openChromium, type BrowserSession } from './chromium'

let session: BrowserSession | undefined

afterEach(async () => {
  await session?.close()
  session = undefined
})

function summaryFor(path: string): TrackSummary {
  const name = path.split('/').pop()!.replace(/\.\w+$/, '')
  return trackSummary({ name, activity_type: 'Ride', source_path: path })
}

const points = [0, 1, 2].map((n) => trackPoint(46 + n / 1000, 7, { elevation: 500 + n * 10 }))

// The built front end over a back end that opens every .gpx and .fit path as a small track.
async function openWorkspace() {
  const backend = new FakeBackend({
    files: { 'onboarding.json': '{"completed": true}' },
    commands: {
      import_file: (args) => {
        const path = String(args.path)
        return path.endsWith('.txt') ? appError('ParseError', 'Unsupported file format. Choose a GPX or FIT file.') : ok(summaryFor(path))
      },
      get_track_data: () => ok(points),
      'plugin:dialog|open': () => ok(['/rides/Morning Ride.gpx']),
    },
  })
  session = await openChromium({ backend })
  await session.page.goto(`${inject('distUrl')}/`)
  await session.page.getByText('Drop GPX or FIT files here').waitFor()
  await expect.poll(() => backend.listenerCount('cobblestrand:drag-drop')).toBe(1)
  return { backend, page: session.page }
}

describe('the workspace in Chromium', () => {
  it('imports by the dialog and by a drop, highlighting the drop zone while dragging', async () => {
    const { backend, page } = await openWorkspace()
    backend.emit('cobblestrand:drag-enter', { paths: ['/rides/a.fit'] })
    const zone = page.locator('[data-slot=drop-zone]')
    await expect.poll(() => zone.getAttribute('data-dragging')).toBe('true')
    await session!.screenshot('workspace-drag-highlight')
    backend.emit('cobblestrand:drag-drop', { paths: ['/rides/a.fit', '/rides/notes.txt'] })
    await page.getByRole('heading', { name: 'a' }).waitFor()
    expect(backend.calls.filter((call) => call.command === 'import_file').map((call) => call.args.path)).toEqual([
      '/rides/a.fit',
    ])

    await page.getByRole('button', { name: 'Import', exact: true }).click()
    await page.getByRole('heading', { name: 'Morning Ride' }).waitFor()
    const stats = page.locator('[data-tour=stats-bar]')
    await expect.poll(() => stats.innerText()).toBe('Distance\n12.3 km\nDuration\n01:02:05\nElevation\n20 m\nActivity\nRide')
    await expect.poll(() => page.getByText('Recent files').count()).toBe(1)
    await session!.screenshot('workspace-two-files')
  })
})
