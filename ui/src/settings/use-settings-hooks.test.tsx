import { act, renderHook, waitFor } from '@testing-library/react'
import { describe, expect, it, vi } from 'vitest'
import { openStore } from '@/settings/key-value-store'
import { createRecentFilesList } from '@/settings/recent-files'
import { useOnboardingFlag } from '@/settings/use-onboarding-flag'
import { useRecentFiles } from '@/settings/use-recent-files'
import { installFakeBackend } from '@/testing/fake-backend'

describe('useRecentFiles', () => {
  it('shows nothing until the first read, then the stored list, then each added file', async () => {
    const stored = { path: '/a.gpx', name: 'A', lastOpened: '2024-05-01T08:00:00.000Z' }
    installFakeBackend({ files: { 'recent-files.json': JSON.stringify({ recent: [stored] }) } })
    const list = createRecentFilesList(openStore)
    const { result } = renderHook(() => useRecentFiles(list))
    expect(result.current.recentFiles).toEqual([])
    await waitFor(() => expect(result.current.recentFiles).toEqual([stored]))
    const added = { path: '/b.fit', name: 'B', lastOpened: '2024-05-02T08:00:00.000Z' }
    await act(() => result.current.addRecent(added))
    expect(result.current.recentFiles).toEqual([added, stored])
  })

  it('keeps the shown list when a change fails', async () => {
    const stored = { path: '/a.gpx', name: 'A', lastOpened: 'x' }
    installFakeBackend({
      files: { 'recent-files.json': JSON.stringify({ recent: [stored] }) },
      storeFails: (operation) => operation === 'save',
    })
    const list = createRecentFilesList(openStore)
    const { result } = renderHook(() => useRecentFiles(list))
    await waitFor(() => expect(result.current.recentFiles).toEqual([stored]))
    await act(() => result.current.addRecent({ path: '/b.gpx', name: 'B', lastOpened: 'y' }))
    expect(result.current.recentFiles).toEqual([stored])
  })
})

describe('useOnboardingFlag', () => {
  it.each([
    ['no file', undefined, true],
    ['no key', '{}', true],
    ['false', '{"completed": false}', true],
    ['null', '{"completed": null}', true],
    ['0', '{"completed": 0}', true],
    ['an empty text', '{"completed": ""}', true],
    ['content that is not JSON', '{"completed": tru', true],
    ['true', '{"completed": true}', false],
    ['a non-empty text', '{"completed": "yes"}', false],
    ['a non-zero number', '{"completed": 2}', false],
    ['an object', '{"completed": {}}', false],
  ])('with %s shows the welcome: %s', async (_, content, shows) => {
    installFakeBackend({ files: content === undefined ? {} : { 'onboarding.json': content } })
    const showWelcome = vi.fn()
    renderHook(() => useOnboardingFlag(showWelcome, openStore))
    await act(() => new Promise((resolve) => setTimeout(resolve, 0)))
    expect(showWelcome).toHaveBeenCalledTimes(shows ? 1 : 0)
  })

  it('shows the welcome when the file cannot be opened', async () => {
    installFakeBackend({ storeFails: (operation) => operation === 'load' })
    const showWelcome = vi.fn()
    renderHook(() => useOnboardingFlag(showWelcome, openStore))
    await waitFor(() => expect(showWelcome).toHaveBeenCalledTimes(1))
  })

  it('stores completion beside other keys, and ignores a failure to store it', async () => {
    let failSave = false
    const backend = installFakeBackend({
      files: { 'onboarding.json': '{"completed": 0, "seenVersion": "1.0"}' },
      storeFails: (operation) => operation === 'save' && failSave,
    })
    const { result } = renderHook(() => useOnboardingFlag(() => {}, openStore))
    await act(() => result.current.markComplete())
    expect(backend.fileJson('onboarding.json')).toEqual({ completed: true, seenVersion: '1.0' })
    failSave = true
    await expect(act(() => result.current.markComplete())).resolves.toBeUndefined()
  })
})
