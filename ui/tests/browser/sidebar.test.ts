import { afterAll, beforeAll, describe, expect, inject, it } from 'vitest'
import { openChromium, type BrowserSession } from './chromium'

let session: BrowserSession

beforeAll(async () => {
  session = await openChromium()
})

afterAll(async () => {
  await session?.close()
})

async function openFrame(width: number) {
  await session.page.setViewportSize({ width, height: 700 })
  await session.page.goto(`${inject('pagesUrl')}/tests/browser/pages/sidebar.html`)
  await session.page.getByTestId('workspace').waitFor()
}

const column = () => session.page.locator('[data-slot=sidebar-container]')
const workspaceLeft = async () => (await session.page.getByTestId('workspace').boundingBox())!.x
const pressShortcut = () => session.page.keyboard.press('Control+b')

describe('sidebar frame in Chromium', () => {
  it('is a closed sheet at 767 px and the fixed column at 768 px', async () => {
    await openFrame(767)
    expect(await column().isVisible()).toBe(false)
    expect(await session.page.getByRole('dialog').count()).toBe(0)
    expect(await workspaceLeft()).toBe(0)
    await openFrame(768)
    expect((await column().boundingBox())!.width).toBe(256)
    expect(await workspaceLeft()).toBe(256)
    await session.screenshot('sidebar-expanded')
  })

  it('collapses to the 3 rem rail and back, the workspace following', async () => {
    await openFrame(1000)
    await session.page.getByRole('button', { name: 'Toggle Sidebar' }).click()
    await expect.poll(() => workspaceLeft()).toBe(48)
    expect((await column().boundingBox())!.width).toBe(48)
    const label = session.page.getByTestId('group-label')
    await expect.poll(() => label.evaluate((element) => getComputedStyle(element).opacity)).toBe('0')
    expect(await label.evaluate((element) => getComputedStyle(element).marginTop)).toBe('-32px')
    await session.screenshot('sidebar-collapsed')

    await session.page.getByRole('textbox', { name: 'Name' }).focus()
    await pressShortcut()
    await expect.poll(() => workspaceLeft()).toBe(256)
    expect(await label.evaluate((element) => getComputedStyle(element).opacity)).toBe('1')
  })

  it('names a row in a tooltip to its right only on the rail', async () => {
    await openFrame(1000)
    const row = session.page.getByRole('button', { name: 'Lunch run' })
    await row.hover()
    await session.page.waitForTimeout(200)
    expect(await session.page.locator('[data-slot=tooltip-content]').count()).toBe(0)

    await pressShortcut()
    await expect.poll(() => workspaceLeft()).toBe(48)
    await session.page.mouse.move(600, 400)
    await row.hover()
    const tooltip = session.page.locator('[data-slot=tooltip-content]')
    await expect.poll(() => tooltip.textContent()).toContain('Lunch run')
    const rowBox = (await row.boundingBox())!
    expect((await tooltip.boundingBox())!.x).toBeGreaterThanOrEqual(rowBox.x + rowBox.width)
    await session.screenshot('sidebar-rail-tooltip')
  })

  it('keeps the active row filled after the pointer leaves it', async () => {
    await openFrame(1000)
    const active = session.page.getByRole('button', { name: 'Morning ride' })
    const idle = session.page.getByRole('button', { name: 'Evening hike' })
    const fill = (locator: typeof active) => locator.evaluate((element) => getComputedStyle(element).backgroundColor)
    await active.hover()
    await session.page.mouse.move(600, 400)
    await expect.poll(() => fill(active)).toBe('rgb(32, 54, 60)')
    expect(await fill(idle)).toBe('rgba(0, 0, 0, 0)')
  })

  it('on a narrow window opens as a sheet that outlives a wider window', async () => {
    await openFrame(600)
    await pressShortcut()
    const sheet = session.page.getByRole('dialog', { name: 'Sidebar' })
    await sheet.waitFor()
    await session.page.waitForTimeout(600)
    expect((await sheet.boundingBox())!.width).toBe(288)
    await session.screenshot('sidebar-sheet')
    await session.page.getByRole('button', { name: 'Lunch run' }).click()
    expect(await sheet.isVisible()).toBe(true)

    await session.page.setViewportSize({ width: 900, height: 700 })
    await expect.poll(() => session.page.getByRole('dialog').count()).toBe(0)
    expect((await column().boundingBox())!.width).toBe(256)
    await session.page.setViewportSize({ width: 600, height: 700 })
    await sheet.waitFor()
    await session.page.keyboard.press('Escape')
    await expect.poll(() => session.page.getByRole('dialog').count()).toBe(0)
  })
})
