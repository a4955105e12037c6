import { act, fireEvent, render, screen, within } from '@testing-library/react'
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { AppRoot } from '@/app/app-root'
import { HelpSheet } from '@/help/help-sheet'
import { i18n } from '@/i18n/i18n'
import { fr } from '@/i18n/catalogue/fr'
import { useFileListStore } from '@/stores/file-list-store'
import { useOnboardingStore } from '@/stores/onboarding-store'
import { installFakeBackend, ok } from '@/testing/fake-backend'
import { trackPoints, trackSummary } from '@/testing/track-fixtures'

// The sheet needs the toolbar's help badges, not the map and charts that jsdom cannot draw.
vi.mock('@/map/track-map', () => ({ default: () => null }))
vi.mock('@/charts/track-charts', () => ({ default: () => null }))
vi.mock('@/charts/merge-comparison-charts', () => ({ default: () => null }))

let scrolled: Array<{ id: string; options: unknown }>
const { scrollIntoView } = Element.prototype

beforeEach(() => {
  scrolled = []
  // jsdom does not scroll; what was asked for is enough here.
  Element.prototype.scrollIntoView = function (this: Element, options?: unknown) {
    scrolled.push({ id: this.id, options })
  }
})

afterEach(async () => {
  Element.prototype.scrollIntoView = scrollIntoView
  vi.useRealTimers()
  await i18n.changeLanguage('en')
})

const onboarding = () => useOnboardingStore.getState()
const sheet = () => screen.queryByRole('dialog', { name: 'Help & Tools Guide' })
const cardIds = () => [...document.querySelectorAll('[data-slot=help-card]')].map((card) => card.id)

// The whole page with one track shown, so that the toolbar and its badges are there.
async function renderWithTrack() {
  installFakeBackend({
    files: { 'onboarding.json': '{"completed": true}' },
    commands: {
      get_track_data: () => ok(trackPoints(10)),
      get_undo_redo_state: () =>
        ok({ can_undo: false, can_redo: false, undo_description: null, redo_description: null }),
    },
  })
  useFileListStore.getState().addFile(trackSummary())
  render(<AppRoot />)
  await screen.findByRole('button', { name: 'Help: Crop section' }, { timeout: 15_000 })
}

describe('the help sheet', () => {
  it('has a card for each tool and for export, each with its steps, tip and drawing', () => {
    render(<HelpSheet />)
    act(() => onboarding().setHelpOpen(true))
    expect(screen.getByRole('button', { name: 'Replay walkthrough' })).toBeTruthy()
    const expected: Array<[string, string, number]> = [
      ['trim-start', 'Trim from Start', 4],
      ['trim-end', 'Trim from End', 4],
      ['crop', 'Crop Section', 5],
      ['split', 'Split Track', 4],
      ['remove-points', 'Remove Points', 4],
      ['spike-detection', 'GPS Spike Detection', 4],
      ['merge', 'Merge Tracks', 4],
      ['export', 'Export', 3],
    ]
    expect(cardIds()).toEqual(expected.map(([id]) => `help-${id}`))
    for (const [id, title, stepCount] of expected) {
      const card = within(document.getElementById(`help-${id}`)!)
      expect(card.getByRole('heading').textContent).toBe(title)
      expect(card.getAllByRole('listitem')).toHaveLength(stepCount)
      expect(document.querySelector(`#help-${id} [data-slot=help-tip]`)!.textContent).not.toBe('')
      expect(document.querySelector(`#help-${id} [data-slot=help-illustration]`)).not.toBeNull()
      // A key missing from the catalogue would show as the key itself.
      expect(document.getElementById(`help-${id}`)!.textContent).not.toMatch(/help\.tools\./)
    }
    const crop = within(document.getElementById('help-crop')!)
    expect(crop.getAllByRole('listitem')[4].textContent).toBe('Click Apply to confirm, or Cancel to discard')
    expect(crop.getByText('Drag the crop handles on the map to fine-tune the exact section boundaries.')).toBeTruthy()
  })

  it('follows a change of language at once, keeping the labels of the drawings', async () => {
    render(<HelpSheet />)
    act(() => onboarding().setHelpOpen(true))
    const labels = () => [...document.querySelectorAll('[data-slot=help-illustration] text')].map((text) => text.textContent)
    const before = labels()
    expect(before).toEqual(expect.arrayContaining(['Part 1', 'Part 2', 'Track A', 'Track B', 'Merged', 'GPX']))

    await act(() => i18n.changeLanguage('fr'))
    expect(screen.getByRole('dialog', { name: fr.help.panel.title })).toBeTruthy()
    const titles = [...document.querySelectorAll('[data-slot=help-card] h3')].map((title) => title.textContent)
    expect(titles).toEqual(Object.values(fr.help.tools).map((card) => card.title))
    expect(within(document.getElementById('help-export')!).getAllByRole('listitem')[0].textContent).toBe(
      fr.help.tools.export.steps['1'],
    )
    expect(labels()).toEqual(before)
  })

  it('opens at its top from the sidebar and with F1, which also closes it', async () => {
    await renderWithTrack()
    vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout'] })
    fireEvent.keyDown(document.body, { key: 'F1' })
    expect(sheet()).not.toBeNull()
    fireEvent.keyDown(document.body, { key: 'F1' })
    expect(sheet()).toBeNull()

    fireEvent.click(screen.getByRole('button', { name: 'Help' }))
    expect(sheet()).not.toBeNull()
    act(() => vi.advanceTimersByTime(1000))
    expect(scrolled).toEqual([])
    fireEvent.keyDown(sheet()!, { key: 'Escape' })
    expect(onboarding()).toMatchObject({ isHelpOpen: false, helpScrollTarget: null })
  })

  it('scrolls smoothly to the card of a tool’s help badge 300 ms after opening', async () => {
    await renderWithTrack()
    vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout'] })
    fireEvent.click(screen.getByRole('button', { name: 'Help: Crop section' }))
    expect(sheet()).not.toBeNull()
    act(() => vi.advanceTimersByTime(299))
    expect(scrolled).toEqual([])
    act(() => vi.advanceTimersByTime(1))
    expect(scrolled).toEqual([{ id: 'help-crop', options: { behavior: 'smooth', block: 'start' } }])
  })

  it.each([
    ['closing it', () => onboarding().setHelpOpen(false), []],
    ['another badge', () => onboarding().openHelpForTool('merge'), ['help-merge']],
  ])('drops a pending scroll on %s within 300 ms', (_, change, ids) => {
    vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout'] })
    render(<HelpSheet />)
    act(() => onboarding().openHelpForTool('split'))
    act(() => vi.advanceTimersByTime(200))
    act(change)
    act(() => vi.advanceTimersByTime(1000))
    expect(scrolled.map(({ id }) => id)).toEqual(ids)
  })
})
