import { describe, expect, it } from 'vitest'
import { openStore } from '@/settings/key-value-store'
import { createRecentFilesList } from '@/settings/recent-files'
import type { RecentFileEntry } from '@/settings/settings-files'
import { installFakeBackend, type FakeBackendOptions } from '@/testing/fake-backend'

const entry = (path: string, name = path.split('/').pop()!): RecentFileEntry => ({
  path,
  name,
  lastOpened: '2024-05-01T08:00:00.000Z',
})

function setUp(options: FakeBackendOptions = {}) {
  const backend = installFakeBackend(options)
  const list = createRecentFilesList(openStore)
  const stored = () => (backend.fileJson('recent-files.json') as { recent: RecentFileEntry[] }).recent
  return { backend, list, stored }
}

describe('recent files', () => {
  it('keeps files imported in quick succession, the last one first', async () => {
    const { list, stored } = setUp()
    await Promise.all([list.add(entry('/a.gpx')), list.add(entry('/b.fit')), list.add(entry('/c.gpx'))])
    expect(stored().map((e) => e.path)).toEqual(['/c.gpx', '/b.fit', '/a.gpx'])
  })

  it('moves a file imported again to the front, telling paths apart by exact text', async () => {
    const { list, stored } = setUp()
    for (const path of ['/a.gpx', '/B.gpx', '/b.gpx', '/a.gpx']) await list.add(entry(path))
    expect(stored().map((e) => e.path)).toEqual(['/a.gpx', '/b.gpx', '/B.gpx'])
  })

  it('holds at most ten files, dropping the oldest', async () => {
    const { list, stored } = setUp()
    for (let n = 1; n <= 11; n++) await list.add(entry(`/track-${n}.gpx`))
    expect(stored()).toHaveLength(10)
    expect(stored()[0].path).toBe('/track-11.gpx')
    expect(stored()[9].path).toBe('/track-2.gpx')
  })

  it('reads only usable entries, keeping their other members, and leaves the file as it is', async () => {
    const recent = [
      { path: '/a.gpx', name: 'A', lastOpened: 'x', pinned: true },
      { path: '/b.gpx', name: null, lastOpened: 'x' },
      'not an entry',
      ['/c.gpx'],
      { path: '/d.gpx', name: 'D', lastOpened: 'x' },
    ]
    const { backend, list } = setUp({ files: { 'recent-files.json': JSON.stringify({ recent, other: 1 }) } })
    await expect(list.read()).resolves.toEqual([recent[0], recent[4]])
    expect(backend.fileJson('recent-files.json')).toEqual({ recent, other: 1 })
  })

  it.each([
    ['a value that is not a list', JSON.stringify({ recent: { path: '/a.gpx' }, other: 1 }), { other: 1 }],
    ['content that is not JSON', '[{"recent": ', {}],
  ])('reads %s as an empty list and replaces it with the next import', async (_, content, kept) => {
    const { backend, list } = setUp({ files: { 'recent-files.json': content } })
    await expect(list.read()).resolves.toEqual([])
    await list.add(entry('/new.gpx'))
    expect(backend.fileJson('recent-files.json')).toEqual({ ...kept, recent: [entry('/new.gpx')] })
  })

  it('ends a failed change silently; the next change starts from what the file holds', async () => {
    let failSet = true
    const { list, stored } = setUp({
      files: { 'recent-files.json': JSON.stringify({ recent: [entry('/old.gpx')] }) },
      storeFails: (operation) => operation === 'set' && failSet,
    })
    await expect(list.add(entry('/lost.gpx'))).resolves.toBeNull()
    expect(stored().map((e) => e.path)).toEqual(['/old.gpx'])
    failSet = false
    await expect(list.add(entry('/kept.gpx'))).resolves.toEqual([entry('/kept.gpx'), entry('/old.gpx')])
    expect(stored().map((e) => e.path)).toEqual(['/kept.gpx', '/old.gpx'])
  })

  it('fails a read when the file cannot be opened, without blocking later changes', async () => {
    let failLoad = true
    const { list, stored } = setUp({ storeFails: (operation) => operation === 'load' && failLoad })
    await expect(list.read()).rejects.toBe('failed to load store recent-files.json')
    await expect(list.add(entry('/a.gpx'))).resolves.toBeNull()
    failLoad = false
    await list.add(entry('/b.gpx'))
    expect(stored().map((e) => e.path)).toEqual(['/b.gpx'])
  })
})
