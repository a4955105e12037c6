import { act, fireEvent, render, screen, waitFor, within } from '@testing-library/react'
import userEvent from '@testing-library/user-event'
import { I18nextProvider } from 'react-i18next'
import { toast } from 'sonner'
import { beforeEach, describe, expect, it, vi } from 'vitest'
import { createI18n } from '@/i18n/i18n'
import { appError, broken, installFakeBackend, ok, type FakeBackendOptions, type Reply } from '@/testing/fake-backend'
import { deferred } from '@/testing/track-fixtures'

let toasts: Array<[string, unknown]>

beforeEach(() => {
  // Every test is a fresh start of the front end: the analytics module and the pending consent
  // save begin anew.
  vi.resetModules()
  toasts = []
  for (const kind of ['success', 'error'] as const) {
    vi.spyOn(toast, kind).mockImplementation((title) => {
      toasts.push([kind, title])
      return 1
    })
  }
  // What Radix's select list asks of the page, which jsdom lacks.
  Element.prototype.scrollIntoView = () => {}
  Element.prototype.hasPointerCapture = () => false
  Element.prototype.releasePointerCapture = () => {}
})

async function openDialog(options: FakeBackendOptions = {}) {
  const backend = installFakeBackend(options)
  const { SettingsDialog } = await import('@/settings/settings-dialog')
  const i18n = createI18n()
  const onClose = vi.fn()
  const dialog = () =>
    render(
      <I18nextProvider i18n={i18n}>
        <SettingsDialog onClose={onClose} />
      </I18nextProvider>,
    )
  const view = dialog()
  return { backend, i18n, onClose, view, reopen: dialog }
}

const analyticsSwitch = () => screen.getByRole('checkbox', { name: 'Share product analytics' })
const languageSelect = () => screen.getByRole('combobox', { name: /Language|Sprache|Langue|Idioma/ })
const importButton = () => screen.getByRole('button', { name: 'Import previous settings' })
const settingsJson = { 'settings.json': JSON.stringify({ analyticsConsent: 'granted', language: 'en' }) }

async function chooseLanguage(name: string) {
  fireEvent.keyDown(languageSelect(), { key: 'Enter' })
  fireEvent.click(await screen.findByRole('option', { name }))
}

describe('SettingsDialog', () => {
  it('shows the language, the consent and the import, with the focus on the language', async () => {
    await openDialog({ files: settingsJson })
    expect(screen.getByRole('dialog', { name: 'Settings' })).toBeTruthy()
    expect(languageSelect().textContent).toBe('English')
    expect(document.activeElement).toBe(languageSelect())
    expect(analyticsSwitch().getAttribute('aria-describedby')).toBe('settings-analytics-description')
    expect(analyticsSwitch()).toHaveProperty('disabled', true)
    await waitFor(() => expect(analyticsSwitch().getAttribute('aria-checked')).toBe('true'))
    expect(analyticsSwitch()).toHaveProperty('disabled', false)
    expect(screen.getByText(/^Select the org\.cobblestrand\.desktop folder/)).toBeTruthy()

    fireEvent.keyDown(languageSelect(), { key: 'Enter' })
    const options = await screen.findAllByRole('option')
    expect(options.map((option) => option.textContent)).toEqual(['Deutsch', 'English', 'Español', 'Français'])
  })

  it('switches every text to the chosen language at once and stores it', async () => {
    const { backend, i18n } = await openDialog({ files: { 'settings.json': '{"analyticsConsent": "denied"}' } })
    await chooseLanguage('Deutsch')
    await waitFor(() => expect(screen.getByRole('dialog', { name: 'Einstellungen' })).toBeTruthy())
    expect(i18n.language).toBe('de')
    expect(languageSelect().textContent).toBe('Deutsch')
    expect(screen.getByRole('button', { name: 'Schließen' })).toBeTruthy()
    await waitFor(() =>
      expect(backend.fileJson('settings.json')).toEqual({ analyticsConsent: 'denied', language: 'de' }),
    )
    expect(toasts).toEqual([])
  })

  it('keeps a language that could not be stored and says so in the language the user chose from', async () => {
    const { i18n } = await openDialog({ storeFails: (operation) => operation === 'save' })
    await chooseLanguage('Français')
    await waitFor(() => expect(toasts).toHaveLength(1))
    expect(toasts).toEqual([
      ['error', "Couldn't save your language preference. The change applies for this session only."],
    ])
    expect(i18n.language).toBe('fr')
    expect(screen.getByRole('dialog', { name: 'Réglages' })).toBeTruthy()
  })

  it('stores the consent when the switch is ticked and unticked', async () => {
    const { backend } = await openDialog()
    await waitFor(() => expect(analyticsSwitch()).toHaveProperty('disabled', false))
    expect(analyticsSwitch().getAttribute('aria-checked')).toBe('false')

    fireEvent.click(analyticsSwitch())
    await waitFor(() => expect(analyticsSwitch().getAttribute('aria-checked')).toBe('true'))
    expect(backend.fileJson('settings.json')).toEqual({ analyticsConsent: 'granted' })

    fireEvent.click(analyticsSwitch())
    await waitFor(() => expect(analyticsSwitch().getAttribute('aria-checked')).toBe('false'))
    expect(backend.fileJson('settings.json')).toEqual({ analyticsConsent: 'denied' })
    expect(screen.queryByRole('alert')).toBeNull()
  })

  it('shows a failed consent save with its retry, which stores analytics off', async () => {
    let saveFails = true
    const { backend } = await openDialog({ storeFails: (operation) => operation === 'save' && saveFails })
    await waitFor(() => expect(analyticsSwitch()).toHaveProperty('disabled', false))
    fireEvent.click(analyticsSwitch())
    const alert = await screen.findByRole('alert')
    expect(alert.textContent).toContain("Couldn't save your preference. Analytics are off for this session.")
    expect(analyticsSwitch().getAttribute('aria-checked')).toBe('false')

    saveFails = false
    fireEvent.click(within(alert).getByRole('button', { name: 'Save analytics off' }))
    await waitFor(() => expect(screen.queryByRole('alert')).toBeNull())
    expect(analyticsSwitch().getAttribute('aria-checked')).toBe('false')
    expect(backend.fileJson('settings.json')).toEqual({ analyticsConsent: 'denied' })
  })

  it('reads the consent of a new opening only after the save of an earlier one has settled', async () => {
    const save = deferred<Reply>()
    const { onClose, view, reopen } = await openDialog({ commands: { 'plugin:store|save': () => save.promise } })
    await waitFor(() => expect(analyticsSwitch()).toHaveProperty('disabled', false))
    fireEvent.click(analyticsSwitch())
    fireEvent.click(screen.getByRole('button', { name: 'Close' }))
    expect(onClose).toHaveBeenCalledTimes(1)
    view.unmount()

    reopen()
    await act(() => new Promise((resolve) => setTimeout(resolve, 10)))
    expect(analyticsSwitch()).toHaveProperty('disabled', true)
    expect(analyticsSwitch().getAttribute('aria-checked')).toBe('false')
    save.resolve(ok())
    await waitFor(() => expect(analyticsSwitch()).toHaveProperty('disabled', false))
    expect(analyticsSwitch().getAttribute('aria-checked')).toBe('true')
  })

  it.each<[string, Reply, Array<[string, unknown]>]>([
    ['a number of restored settings', ok(3), [['success', 'Restored 3 settings. Save your work and restart to apply them.']]],
    ['one restored setting', ok(1), [['success', 'Restored 1 settings. Save your work and restart to apply them.']]],
    ['nothing to restore', ok(0), [['success', 'Restored 0 settings. Save your work and restart to apply them.']]],
    ['a cancelled folder picker', ok(null), []],
    [
      'an error of the back end',
      appError('Storage', 'settings.json is not a JSON object'),
      [['error', 'Could not import settings. Select a folder containing valid Cobblestrand settings and try again.']],
    ],
    [
      'a failed call',
      broken(),
      [['error', 'Could not import settings. Select a folder containing valid Cobblestrand settings and try again.']],
    ],
  ])('imports earlier settings: %s', async (_, answer, expected) => {
    const reply = deferred<Reply>()
    const { onClose } = await openDialog({ commands: { migrate_direct_data: () => reply.promise } })
    await waitFor(() => expect(analyticsSwitch()).toHaveProperty('disabled', false))
    fireEvent.click(importButton())
    await waitFor(() => expect(importButton()).toHaveProperty('disabled', true))
    expect(languageSelect()).toHaveProperty('disabled', true)
    expect(analyticsSwitch()).toHaveProperty('disabled', true)
    const close = screen.getByRole('button', { name: 'Close' })
    expect(close).toHaveProperty('disabled', false)

    reply.resolve(answer)
    await waitFor(() => expect(importButton()).toHaveProperty('disabled', false))
    expect(toasts).toEqual(expected)
    expect(languageSelect()).toHaveProperty('disabled', false)
    expect(onClose).not.toHaveBeenCalled()
  })

  it('reports an import that ends after the dialog was closed', async () => {
    const reply = deferred<Reply>()
    const { view } = await openDialog({ commands: { migrate_direct_data: () => reply.promise } })
    fireEvent.click(importButton())
    view.unmount()
    reply.resolve(ok(2))
    await waitFor(() =>
      expect(toasts).toEqual([['success', 'Restored 2 settings. Save your work and restart to apply them.']]),
    )
  })

  it('closes with Escape anywhere and a click on the backdrop, not on the card', async () => {
    const { onClose } = await openDialog()
    const card = screen.getByRole('dialog')
    fireEvent.click(card)
    fireEvent.click(screen.getByText('Share product analytics'))
    expect(onClose).not.toHaveBeenCalled()

    fireEvent.click(card.parentElement!)
    expect(onClose).toHaveBeenCalledTimes(1)

    const escape = new KeyboardEvent('keydown', { key: 'Escape', bubbles: true, cancelable: true })
    document.body.dispatchEvent(escape)
    expect(escape.defaultPrevented).toBe(true)
    expect(onClose).toHaveBeenCalledTimes(2)
  })
})

describe('the keyboard focus of the settings dialog', () => {
  type User = ReturnType<typeof userEvent.setup>

  // The dialog as the user opens it: the sidebar's Settings button of the whole page.
  async function openFromSidebar(options: FakeBackendOptions = {}) {
    installFakeBackend({ ...options, files: { 'onboarding.json': '{"completed": true}', ...options.files } })
    const { AppRoot } = await import('@/app/app-root')
    render(
      <I18nextProvider i18n={createI18n()}>
        <AppRoot />
      </I18nextProvider>,
    )
    const user = userEvent.setup()
    const opener = screen.getByRole('button', { name: 'Settings' })
    await user.click(opener)
    const dialog = await screen.findByRole('dialog', { name: 'Settings' })
    await waitFor(() => expect(analyticsSwitch()).toHaveProperty('disabled', false))
    return { user, opener, dialog }
  }

  // Where each press of Tab (or Shift+Tab) puts the focus: the id or the text of the dialog's control.
  async function focusAfterPresses(user: User, presses: number, shift = false) {
    const names: string[] = []
    for (let press = 0; press < presses; ++press) {
      await user.tab({ shift })
      const focused = document.activeElement as HTMLElement
      names.push(screen.getByRole('dialog').contains(focused) ? (focused.id || focused.textContent!) : 'outside')
    }
    return names
  }

  it('goes round the controls with Tab and Shift+Tab and never reaches the page behind', async () => {
    const { user } = await openFromSidebar()
    expect(document.activeElement).toBe(languageSelect())
    expect(await focusAfterPresses(user, 5)).toEqual([
      'settings-analytics',
      'Import previous settings',
      'Close',
      'settings-language-select',
      'settings-analytics',
    ])
    expect(await focusAfterPresses(user, 6, true)).toEqual([
      'settings-language-select',
      'Close',
      'Import previous settings',
      'settings-analytics',
      'settings-language-select',
      'Close',
    ])
  })

  it('lets the language list hold the focus while it is open and goes round again once it has closed', async () => {
    const { user } = await openFromSidebar()
    await user.keyboard('{Enter}')
    const english = await screen.findByRole('option', { name: 'English' })
    await waitFor(() => expect(document.activeElement).toBe(english))
    await user.keyboard('{ArrowDown}')
    expect(document.activeElement).toBe(screen.getByRole('option', { name: 'Español' }))
    await user.keyboard('{ArrowUp}{Enter}')
    await waitFor(() => expect(screen.queryByRole('listbox')).toBeNull())
    await waitFor(() => expect(document.activeElement).toBe(languageSelect()))
    expect(languageSelect().textContent).toBe('English')
    expect(await focusAfterPresses(user, 1, true)).toEqual(['Close'])
  })

  it('stays inside while an import has disabled the other controls, and after it', async () => {
    const reply = deferred<Reply>()
    const { user } = await openFromSidebar({ commands: { migrate_direct_data: () => reply.promise } })
    await user.click(importButton())
    await waitFor(() => expect(languageSelect()).toHaveProperty('disabled', true))
    expect(await focusAfterPresses(user, 1, true)).toEqual(['Close'])
    expect(await focusAfterPresses(user, 2)).toEqual(['Close', 'Close'])
    await act(async () => reply.resolve(ok(null)))
    await waitFor(() => expect(importButton()).toHaveProperty('disabled', false))
    expect(await focusAfterPresses(user, 2)).toEqual(['settings-language-select', 'settings-analytics'])
  })

  it.each<[string, (user: User, dialog: HTMLElement) => Promise<void>]>([
    ['the Close button', (user) => user.click(screen.getByRole('button', { name: 'Close' }))],
    ['Close pressed from the keyboard', (user) => user.keyboard('{Shift>}{Tab}{/Shift}{Enter}')],
    ['Escape', (user) => user.keyboard('{Escape}')],
    [
      'Escape while the language list is open',
      async (user) => {
        await user.keyboard('{Enter}')
        await screen.findByRole('listbox')
        await user.keyboard('{Escape}')
      },
    ],
    ['a click on the backdrop', (user, dialog) => user.click(dialog.parentElement!)],
  ])('gives the focus back to the Settings button when closed by %s', async (_, close) => {
    const { user, opener, dialog } = await openFromSidebar()
    await close(user, dialog)
    await waitFor(() => expect(screen.queryByRole('dialog')).toBeNull())
    await waitFor(() => expect(document.activeElement).toBe(opener))
  })
})
