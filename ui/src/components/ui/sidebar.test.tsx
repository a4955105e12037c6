import { act, fireEvent, render, renderHook, screen } from '@testing-library/react'
import userEvent from '@testing-library/user-event'
import { useState } from 'react'
import { describe, expect, it, vi } from 'vitest'
import {
  Sidebar,
  SidebarContent,
  SidebarMenu,
  SidebarMenuButton,
  SidebarMenuItem,
  SidebarProvider,
  SidebarTrigger,
  useSidebar,
} from '@/components/ui/sidebar'
import { resizeWindow } from '@/testing/viewport'

function Frame({ initiallyOpen = true, onOpenChange = () => {} }: { initiallyOpen?: boolean; onOpenChange?: (open: boolean) => void }) {
  const [open, setOpen] = useState(initiallyOpen)
  return (
    <SidebarProvider
      open={open}
      onOpenChange={(value) => {
        onOpenChange(value)
        setOpen(value)
      }}
    >
      <Sidebar>
        <SidebarContent>
          <SidebarMenu>
            <SidebarMenuItem>
              <SidebarMenuButton isActive tooltip="Morning ride">
                <span>Morning ride</span>
              </SidebarMenuButton>
            </SidebarMenuItem>
          </SidebarMenu>
        </SidebarContent>
      </Sidebar>
      <main>
        <SidebarTrigger />
        <input aria-label="Name" />
      </main>
    </SidebarProvider>
  )
}

const sidebarRoot = () => document.querySelector<HTMLElement>('[data-slot=sidebar]')!

describe('sidebar frame on a wide window', () => {
  it('marks its state and collapses to the icon rail through the trigger', async () => {
    const onOpenChange = vi.fn()
    render(<Frame onOpenChange={onOpenChange} />)
    expect(sidebarRoot().dataset).toMatchObject({ state: 'expanded', collapsible: '', side: 'left' })
    await userEvent.click(screen.getByRole('button', { name: 'Toggle Sidebar' }))
    expect(onOpenChange).toHaveBeenCalledWith(false)
    expect(sidebarRoot().dataset).toMatchObject({ state: 'collapsed', collapsible: 'icon' })
    const wrapper = document.querySelector<HTMLElement>('[data-slot=sidebar-wrapper]')!
    expect(wrapper.style.getPropertyValue('--sidebar-width')).toBe('16rem')
    expect(wrapper.style.getPropertyValue('--sidebar-width-icon')).toBe('3rem')
  })

  it.each([
    ['Ctrl+B', { key: 'b', ctrlKey: true }, 1, true],
    ['Meta+B', { key: 'b', metaKey: true }, 1, true],
    // A held Ctrl+B: the web view's own action stays suppressed while the key repeats.
    ['a repeat of a held Ctrl+B', { key: 'b', ctrlKey: true, repeat: true }, 0, true],
    ['a repeat of a held Meta+B', { key: 'b', metaKey: true, repeat: true }, 0, true],
    ['Ctrl+Shift+B', { key: 'B', ctrlKey: true, shiftKey: true }, 0, false],
    ['B alone', { key: 'b' }, 0, false],
  ])('%s in a text field', (_, keys, toggles, prevented) => {
    const onOpenChange = vi.fn()
    render(<Frame onOpenChange={onOpenChange} />)
    const field = screen.getByRole('textbox', { name: 'Name' })
    field.focus()
    const event = new KeyboardEvent('keydown', { ...keys, bubbles: true, cancelable: true })
    act(() => {
      field.dispatchEvent(event)
    })
    expect(onOpenChange).toHaveBeenCalledTimes(toggles)
    expect(event.defaultPrevented).toBe(prevented)
  })

  it('toggles once for a held Ctrl+B and again for the next press', () => {
    const onOpenChange = vi.fn()
    render(<Frame onOpenChange={onOpenChange} />)
    fireEvent.keyDown(window, { key: 'b', ctrlKey: true })
    for (let repeat = 0; repeat < 20; repeat++) fireEvent.keyDown(window, { key: 'b', ctrlKey: true, repeat: true })
    fireEvent.keyUp(window, { key: 'b', ctrlKey: true })
    expect(onOpenChange.mock.calls).toEqual([[false]])
    expect(sidebarRoot().dataset.state).toBe('collapsed')
    fireEvent.keyDown(window, { key: 'b', ctrlKey: true })
    expect(onOpenChange.mock.calls).toEqual([[false], [true]])
  })

  it('shows a menu button tooltip only on the icon rail', () => {
    const { unmount } = render(<Frame initiallyOpen />)
    const row = screen.getByRole('button', { name: 'Morning ride' })
    expect(row.dataset.active).toBe('true')
    act(() => row.focus())
    expect(screen.queryByRole('tooltip')).toBeNull()
    unmount()
    render(<Frame initiallyOpen={false} />)
    act(() => screen.getByRole('button', { name: 'Morning ride' }).focus())
    expect(screen.getByRole('tooltip').textContent).toBe('Morning ride')
  })
})

describe('sidebar frame on a narrow window', () => {
  it('is a sheet that keeps its own open state across changes of window width', async () => {
    const onOpenChange = vi.fn()
    resizeWindow(767)
    render(<Frame onOpenChange={onOpenChange} />)
    expect(screen.queryByRole('dialog')).toBeNull()
    expect(sidebarRoot()).toBeNull()

    fireEvent.keyDown(window, { key: 'b', ctrlKey: true })
    const sheet = screen.getByRole('dialog', { name: 'Sidebar' })
    expect(sheet.dataset.slot).toBe('sidebar')
    expect(screen.getByText('Displays the mobile sidebar.')).toBeTruthy()
    expect(onOpenChange).not.toHaveBeenCalled()

    act(() => resizeWindow(768))
    expect(screen.queryByRole('dialog')).toBeNull()
    expect(sidebarRoot().dataset.state).toBe('expanded')

    act(() => resizeWindow(500))
    expect(screen.getByRole('dialog', { name: 'Sidebar' })).toBeTruthy()
    await userEvent.keyboard('{Escape}')
    expect(screen.queryByRole('dialog')).toBeNull()
  })
})

it('useSidebar outside a provider says so', () => {
  vi.spyOn(console, 'error').mockImplementation(() => {})
  expect(() => renderHook(() => useSidebar())).toThrow('useSidebar must be used within a SidebarProvider.')
})
