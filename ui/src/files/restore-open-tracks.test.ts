import { toast } from 'sonner'
import { beforeEach, describe, expect, it, vi } from 'vitest'
import { appError, broken, installFakeBackend, ok, type Reply } from '@/testing/fake-backend'
import { trackSummary } from '@/testing/track-fixtures'

// The module remembers, for the page's life, whether it restored tracks and said so; each test
// takes fresh modules (and so a fresh, empty file list).
async function freshModule() {
  vi.resetModules()
  return import('@/files/restore-open-tracks')
}

let infos: unknown[]

beforeEach(() => {
  infos = []
  vi.spyOn(toast, 'info').mockImplementation((title) => {
    infos.push(title)
    return 1
  })
})

function backendListing(answer: Reply) {
  installFakeBackend({ commands: { list_files: () => answer } })
}

describe('restoring the open tracks at the start of the page', () => {
  it('lists every track the back end holds in its order, selects none and says so once', async () => {
    const held = [trackSummary({ id: 'track_3', name: 'Trimmed ride' }), trackSummary({ id: 'track_1', name: 'Walk' })]
    backendListing(ok(held))
    const { restoreOpenTracks, announceRestoredTracks } = await freshModule()
    const files = (await import('@/stores/file-list-store')).useFileListStore
    await restoreOpenTracks()
    expect(files.getState().files).toEqual(held)
    expect(files.getState().selectedFileId).toBeNull()
    announceRestoredTracks()
    announceRestoredTracks()
    expect(infos).toEqual(['The view was restored. Your open files are listed again with their edits; select one to continue.'])
  })

  it.each([
    ['no track is open', ok([])],
    ['the back end refuses', appError('EditError', 'odd')],
    ['the bridge is broken', broken()],
  ])('leaves the list empty and says nothing when %s', async (_, answer) => {
    backendListing(answer)
    const { restoreOpenTracks, announceRestoredTracks } = await freshModule()
    await restoreOpenTracks()
    announceRestoredTracks()
    expect((await import('@/stores/file-list-store')).useFileListStore.getState().files).toEqual([])
    expect(infos).toEqual([])
  })

  it('keeps a track that the page added meanwhile once, after the restored ones', async () => {
    const imported = trackSummary({ id: 'track_2' })
    backendListing(ok([trackSummary({ id: 'track_1' }), imported]))
    const { restoreOpenTracks } = await freshModule()
    const files = (await import('@/stores/file-list-store')).useFileListStore
    files.getState().addFile(imported)
    await restoreOpenTracks()
    expect(files.getState().files.map((file) => file.id)).toEqual(['track_1', 'track_2'])
    expect(files.getState().selectedFileId).toBe('track_2')
  })
})
