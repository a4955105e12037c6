import { afterAll, beforeAll, describe, expect, inject, it } from 'vitest'
import { openChromium, type BrowserSession } from './chromium'

let session: BrowserSession
const kitUrl = () => `${inject('pagesUrl')}/tests/browser/pages/kit.html`

beforeAll(async () => {
  session = await openChromium()
})

afterAll(async () => {
  await session?.close()
})

async function openKit(width = 1200, height = 900) {
  await session.page.setViewportSize({ width, height })
  await session.page.goto(kitUrl())
  await session.page.getByTestId('button-default').waitFor()
}

const style = (testId: string, property: string) =>
  session.page.getByTestId(testId).evaluate((element, name) => getComputedStyle(element).getPropertyValue(name), property)

describe('UI kit in Chromium', () => {
  it('draws the dark theme (screenshots)', async () => {
    await openKit()
    expect(await session.page.evaluate(() => getComputedStyle(document.body).backgroundColor)).toBe('rgb(12, 25, 29)')
    await session.screenshot('kit')
    await session.page.getByRole('button', { name: 'Warning' }).click()
    await session.page.getByRole('button', { name: 'Error' }).click()
    await session.page.getByRole('button', { name: 'Info' }).click()
    await session.page.getByTestId('tooltip-trigger').hover()
    await session.page.waitForTimeout(400)
    await session.screenshot('kit-notifications-tooltip')
    await session.page.getByTestId('select-item-aligned').click()
    await session.page.waitForTimeout(300)
    await session.screenshot('kit-select-open')
    await session.page.keyboard.press('Escape')
    await session.page.getByTestId('sheet-trigger').click()
    await session.page.waitForTimeout(700)
    await session.screenshot('kit-sheet-open')
  })

  it.each([500, 1000])('keeps the sizes that callers give at a window width of %i px', async (width) => {
    await openKit(width)
    expect(await style('select-popper', 'height')).toBe('28px')
    expect(await style('input-xs', 'font-size')).toBe('12px')
    expect(await style('separator-vertical', 'height')).toBe('20px')
    const icon = await session.page.getByTestId('button-outline').locator('svg').boundingBox()
    expect([icon?.width, icon?.height]).toEqual([16, 16])
  })

  it('gives hovered buttons their fills', async () => {
    await openKit()
    const destructiveFill = await style('button-destructive', 'background-color')
    await session.page.getByTestId('button-destructive').hover()
    expect(await style('button-destructive', 'background-color')).toBe(destructiveFill)
    expect(destructiveFill).toBe(await style('fill-destructive-60', 'background-color'))

    for (const [button, fill] of [
      ['button-outline', 'fill-input-50'],
      ['button-ghost', 'fill-accent-50'],
    ]) {
      await session.page.getByTestId(button).hover()
      const expected = await style(fill, 'background-color')
      await expect.poll(() => style(button, 'background-color')).toBe(expected)
      await expect.poll(() => style(button, 'color')).toBe('rgb(255, 255, 255)')
    }
  })

  it('opens no tooltip on a disabled button or for a hidden tooltip', async () => {
    await openKit()
    await session.page.getByTestId('button-disabled').hover({ force: true })
    await session.page.getByTestId('hidden-tooltip-trigger').hover()
    await session.page.waitForTimeout(300)
    expect(await session.page.getByText('Never shown').count()).toBe(0)
    expect(await session.page.getByTestId('hidden-tooltip').isVisible()).toBe(false)
    await session.page.getByTestId('tooltip-trigger').hover()
    await expect
      .poll(() => session.page.locator('[data-slot=tooltip-content]:visible').allTextContents())
      .toEqual([expect.stringContaining('Undo: Trim start (12 points)')])
  })

  it('opens a popper select list 4 px below its trigger, at least as wide, and an item-aligned one over it', async () => {
    await openKit()
    const trigger = (await session.page.getByTestId('select-popper').boundingBox())!
    await session.page.getByTestId('select-popper').click()
    const list = session.page.locator('[data-slot=select-content]')
    await list.waitFor()
    await session.page.waitForTimeout(250)
    const box = (await list.boundingBox())!
    expect(box.y - (trigger.y + trigger.height)).toBeCloseTo(4, 0)
    expect(box.width).toBeGreaterThanOrEqual(trigger.width - 0.5)
    await session.page.keyboard.press('Escape')

    const aligned = (await session.page.getByTestId('select-item-aligned').boundingBox())!
    await session.page.getByTestId('select-item-aligned').click()
    const chosen = session.page.getByRole('option', { name: 'Hike' })
    await chosen.waitFor()
    await session.page.waitForTimeout(250)
    const option = (await chosen.boundingBox())!
    const middle = option.y + option.height / 2
    expect(middle).toBeGreaterThan(aligned.y)
    expect(middle).toBeLessThan(aligned.y + aligned.height)
    await session.page.keyboard.press('Escape')
  })

  it.each([
    [639, 479.25],
    [640, 384],
  ])('opens the sheet on a %i px window %f px wide', async (width, expected) => {
    await openKit(width)
    await session.page.getByTestId('sheet-trigger').click()
    await session.page.waitForTimeout(600)
    expect((await session.page.getByTestId('sheet').boundingBox())!.width).toBeCloseTo(expected, 1)
    await session.page.keyboard.press('Escape')
  })

  it('shows a slider without value or default as two thumbs', async () => {
    await openKit()
    expect(await session.page.getByTestId('slider-range').getByRole('slider').count()).toBe(2)
  })

  it('styles the map tooltip and the tour popover over their libraries own rules', async () => {
    await openKit()
    const tooltip = session.page.getByTestId('map-tooltip')
    const colours = await tooltip.evaluate((element) => ({
      box: getComputedStyle(element).backgroundColor,
      pointer: getComputedStyle(element, '::before').borderTopColor,
      border: getComputedStyle(element).borderTopColor,
    }))
    expect(colours.box).toBe('rgba(20, 37, 41, 0.92)')
    expect(colours.pointer).toBe(colours.box)
    expect(colours.border).toBe('rgb(51, 71, 77)')

    await session.page.getByTestId('tour-next').hover()
    expect(await style('tour-next', 'background-color')).toBe('rgb(77, 203, 178)')
    await session.page.getByTestId('tour-next').focus()
    expect(await style('tour-next', 'background-color')).toBe('rgb(77, 203, 178)')
    expect(await style('tour-next', 'text-decoration-line')).toBe('none')
    expect(await style('tour-popover', 'background-color')).toBe('rgb(20, 37, 41)')
    expect(await style('tour-arrow', 'border-bottom-color')).toBe('rgb(255, 255, 255)')
  })
})
