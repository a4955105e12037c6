import { act, fireEvent, render, screen, waitFor } from '@testing-library/react'
import { toast } from 'sonner'
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { Toaster } from '@/components/ui/toaster'
import type { BridgeChannel } from '@/bridge/bridge'
import { broken, installFakeBackend, ok, refused, type CommandHandler, type FakeBackend, type Reply } from '@/testing/fake-backend'
import { deferred } from '@/testing/track-fixtures'

beforeEach(() => {
  // Every test is a new start of the front end, with its own one check.
  vi.resetModules()
})

afterEach(() => {
  // The notification host outlives a test's modules: a new host would show these again.
  toast.dismiss()
})

const offer = { rid: 5, version: '1.2.0' }

async function startFrontEnd(commands: Record<string, CommandHandler>) {
  const backend = installFakeBackend({ commands })
  const { UpdateNotifier } = await import('@/settings/update-notifier')
  const view = render(
    <>
      <Toaster />
      <UpdateNotifier />
    </>,
  )
  const calls = (command: string) => backend.calls.filter((call) => call.command === command)
  return { backend, view, calls, UpdateNotifier }
}

// The notifications on screen as "title | description".
function notifications(): string[] {
  return [...document.querySelectorAll('[data-sonner-toast]')].map((toast) =>
    [toast.querySelector('[data-title]')?.textContent, toast.querySelector('[data-description]')?.textContent]
      .filter(Boolean)
      .join(' | '),
  )
}

const settle = () => act(() => new Promise((resolve) => setTimeout(resolve, 20)))

// A download that the test moves along: its progress channel and its answer.
function heldDownload(backend: () => FakeBackend) {
  const answer = deferred<Reply>()
  let channelId: number | null = null
  const handler: CommandHandler = (args) => {
    channelId = (args.onEvent as BridgeChannel).id
    return answer.promise
  }
  const send = (message: unknown) => act(() => backend().deliver(channelId!, message))
  return { handler, answer, send }
}

describe('UpdateNotifier', () => {
  it.each<[string, Record<string, CommandHandler>, number]>([
    ['updates are switched off', { self_updates_enabled: () => ok(false) }, 0],
    ['the bridge is broken', { self_updates_enabled: () => broken() }, 0],
    ['no newer release exists', { 'plugin:updater|check': () => ok(null) }, 1],
    ['the check fails', { 'plugin:updater|check': () => refused('Could not read the update manifest') }, 1],
  ])('shows nothing when %s', async (_, commands, checks) => {
    const { calls } = await startFrontEnd(commands)
    // The updater is fetched on first use, which can take a while on a busy machine: wait for the
    // check itself, so that a late one neither goes missing here nor lands in the next test.
    await waitFor(() => expect(calls('self_updates_enabled')).toHaveLength(1))
    if (checks > 0) await waitFor(() => expect(calls('plugin:updater|check')).toHaveLength(checks))
    await settle()
    expect(notifications()).toEqual([])
    expect(calls('plugin:updater|check')).toHaveLength(checks)
  })

  it('offers a newer release once per start, and the offer stays', async () => {
    const { calls, view, UpdateNotifier } = await startFrontEnd({ 'plugin:updater|check': () => ok(offer) })
    await waitFor(() => expect(notifications()).toEqual(['Update available | Version 1.2.0 is ready to install.']))
    expect(screen.getByRole('button', { name: 'Install & Restart' })).toBeTruthy()

    view.rerender(
      <>
        <Toaster />
      </>,
    )
    view.rerender(
      <>
        <Toaster />
        <UpdateNotifier />
      </>,
    )
    await settle()
    expect(calls('plugin:updater|check')).toHaveLength(1)
    expect(notifications()).toEqual(['Update available | Version 1.2.0 is ready to install.'])
  })

  it('makes no offer once the notifier was taken down, and lets the shell drop the update', async () => {
    const answer = deferred<Reply>()
    const { calls, view } = await startFrontEnd({ 'plugin:updater|check': () => answer.promise })
    await waitFor(() => expect(calls('plugin:updater|check')).toHaveLength(1))
    view.rerender(<Toaster />)
    answer.resolve(ok(offer))
    await settle()
    expect(notifications()).toEqual([])
    expect(calls('plugin:resources|close').map((call) => call.args)).toEqual([{ rid: 5 }])
  })

  it('downloads, installs and restarts, telling only of downloading and installing', async () => {
    let backend: FakeBackend | undefined = undefined
    const download = heldDownload(() => backend!)
    const started = await startFrontEnd({
      'plugin:updater|check': () => ok(offer),
      'plugin:updater|download_and_install': download.handler,
      'plugin:process|restart': () => ok(),
    })
    backend = started.backend
    fireEvent.click(await screen.findByRole('button', { name: 'Install & Restart' }))
    await waitFor(() => expect(notifications()).toEqual(['Downloading update...']))
    expect(started.calls('plugin:updater|download_and_install')[0].args.rid).toBe(5)

    await download.send({ event: 'Started', data: { contentLength: 1000 } })
    await download.send({ event: 'Progress', data: { chunkLength: 600 } })
    expect(notifications()).toEqual(['Downloading update...'])
    await download.send({ event: 'Finished' })
    await waitFor(() => expect(notifications()).toEqual(['Installing update...']))
    expect(started.calls('plugin:process|restart')).toEqual([])

    download.answer.resolve(ok())
    await waitFor(() => expect(started.calls('plugin:process|restart')).toHaveLength(1))
    expect(notifications()).toEqual(['Installing update...'])
  })

  it.each<[string, Partial<Record<string, CommandHandler>>, string]>([
    ['a failed download', { 'plugin:updater|download_and_install': () => refused('Could not download the update: The server stalled') }, 'Unknown error'],
    ['a refused signature', { 'plugin:updater|download_and_install': () => refused("The update's signature does not match the downloaded file") }, 'Unknown error'],
    ['a broken bridge', { 'plugin:updater|download_and_install': () => broken('the channel is gone') }, 'the channel is gone'],
    ['a failed restart', { 'plugin:process|restart': () => refused('Command plugin:process|restart not allowed by ACL') }, 'Unknown error'],
  ])('turns %s into "Update failed" and keeps the program running', async (_, failing, description) => {
    const { calls } = await startFrontEnd({
      'plugin:updater|check': () => ok(offer),
      'plugin:updater|download_and_install': () => ok(),
      'plugin:process|restart': () => ok(),
      ...(failing as Record<string, CommandHandler>),
    })
    fireEvent.click(await screen.findByRole('button', { name: 'Install & Restart' }))
    await waitFor(() => expect(notifications()).toEqual([`Update failed | ${description}`]))
    if (!('plugin:process|restart' in failing)) expect(calls('plugin:process|restart')).toEqual([])
    expect(calls('plugin:resources|close').map((call) => call.args)).toEqual([{ rid: 5 }])
    expect(calls('plugin:updater|check')).toHaveLength(1)
  })
})
