// Debian's Chromium driven through playwright-core, with a fresh profile, no network beyond this
// machine, and optionally the fake back end behind the page's message bridge.
import { mkdtempSync, mkdirSync, rmSync } from 'node:fs'
import { tmpdir } from 'node:os'
import { join } from 'node:path'
import { chromium, type BrowserContext, type Page } from 'playwright-core'
import type { FakeBackend } from '@/testing/fake-backend'

export const screenshotDir = join(import.meta.dirname, '..', '..', 'test-results', 'screenshots')

// Installed before any script of the page runs, like the shell's bridge: the reply rules of the
// real bridge over the fake back end that runs in the test process.
const bridgeShim = `
(() => {
  const channels = new Map()
  let nextChannel = 1
  window.__COBBLESTRAND_BRIDGE__ = {
    invoke: (command, args) =>
      window.__fakeBackend(command, JSON.parse(JSON.stringify(args ?? {}))).then((reply) => {
        switch (reply.kind) {
          case 'ok': return reply.value
          case 'error': throw reply.error
          case 'refused': throw reply.text
          default: throw new Error(reply.message)
        }
      }),
    channel: (onMessage) => {
      const id = nextChannel++
      channels.set(id, onMessage)
      return Object.freeze({
        id,
        close: () => { channels.delete(id) },
        toJSON: () => ({ __cobblestrandChannel: id }),
      })
    },
  }
  window.__deliverChannelMessage = (id, message) => channels.get(id)?.(message)
})()
`

export interface BrowserSession {
  context: BrowserContext
  page: Page
  // Every address the page asked for, in order.
  requests: string[]
  screenshot(name: string): Promise<void>
  close(): Promise<void>
}

export async function openChromium(
  options: { backend?: FakeBackend; width?: number; height?: number } = {},
): Promise<BrowserSession> {
  const profile = mkdtempSync(join(tmpdir(), 'cobblestrand-chromium-'))
  const context = await chromium.launchPersistentContext(profile, {
    executablePath: '/usr/bin/chromium',
    headless: true,
    args: [
      '--no-sandbox',
      '--disable-gpu',
      '--disable-quic',
      '--no-first-run',
      '--disable-background-networking',
      '--disable-component-update',
      '--disable-sync',
    ],
    viewport: { width: options.width ?? 1200, height: options.height ?? 900 },
    // The program's web view sends its own user agent, not the headless browser's.
    userAgent: 'Cobblestrand/1.1.1 (+https://cobblestrand.example/privacy/#contact)',
  })
  // Nor does it report automation or browser brands, which the analytics library would take for a
  // robot's and then send nothing.
  await context.addInitScript(`
    Object.defineProperty(Navigator.prototype, 'webdriver', { get: () => false })
    Object.defineProperty(Navigator.prototype, 'userAgentData', { get: () => undefined })
  `)
  const requests: string[] = []
  await context.route('**/*', (route) => {
    const url = route.request().url()
    requests.push(url)
    return new URL(url).hostname === '127.0.0.1' ? route.continue() : route.abort()
  })
  const backend = options.backend
  if (backend) {
    await context.exposeBinding('__fakeBackend', (_, command: string, args: Record<string, unknown>) =>
      backend.handle(command, args),
    )
    await context.addInitScript(bridgeShim)
  }
  const page = context.pages()[0] ?? (await context.newPage())
  if (backend) {
    backend.deliver = (channelId, message) => {
      void page
        .evaluate(([id, sent]) => {
          ;(window as unknown as { __deliverChannelMessage(id: number, m: unknown): void }).__deliverChannelMessage(id, sent)
        }, [channelId, message] as const)
        .catch(() => undefined)
    }
  }
  return {
    context,
    page,
    requests,
    async screenshot(name) {
      mkdirSync(screenshotDir, { recursive: true })
      await page.screenshot({ path: join(screenshotDir, `${name}.png`) })
    },
    async close() {
      await context.close()
      rmSync(profile, { recursive: true, force: true })
    },
  }
}
