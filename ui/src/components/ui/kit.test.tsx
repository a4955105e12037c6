import { act, fireEvent, render, screen } from '@testing-library/react'
import userEvent from '@testing-library/user-event'
import { createRef, useState } from 'react'
import { describe, expect, it, vi } from 'vitest'
import { Button } from '@/components/ui/button'
import { Checkbox } from '@/components/ui/checkbox'
import { Input } from '@/components/ui/input'
import { Separator } from '@/components/ui/separator'
import { Sheet, SheetContent, SheetDescription, SheetHeader, SheetTitle } from '@/components/ui/sheet'
import { Slider } from '@/components/ui/slider'
import { Tooltip, TooltipContent, TooltipProvider, TooltipTrigger } from '@/components/ui/tooltip'

const classesOf = (element: Element) => element.className.split(' ')

describe('Button', () => {
  it('is a native button marked with its variant and size', () => {
    render(<Button>Apply</Button>)
    const button = screen.getByRole('button', { name: 'Apply' })
    expect(button.dataset).toMatchObject({ slot: 'button', variant: 'default', size: 'default' })
    expect(classesOf(button)).toEqual(
      expect.arrayContaining(['bg-primary', 'h-9', 'px-4', 'rounded-md', "[&_svg:not([class*='size-'])]:size-4"]),
    )
  })

  it.each([
    ['secondary', 'sm', ['bg-secondary', 'hover:bg-secondary/80', 'h-8', 'gap-1.5']],
    ['outline', 'lg', ['border-input', 'bg-input/30', 'hover:bg-input/50', 'hover:text-accent-foreground', 'h-10']],
    ['ghost', 'icon', ['hover:bg-accent/50', 'hover:text-accent-foreground', 'size-9']],
    ['destructive', 'default', ['bg-destructive/60', 'text-white', 'focus-visible:ring-destructive/40']],
  ] as const)('draws the %s variant at size %s', (variant, size, expected) => {
    render(<Button variant={variant} size={size}>x</Button>)
    expect(classesOf(screen.getByRole('button'))).toEqual(expect.arrayContaining([...expected]))
  })

  it('lets the caller replace its classes and passes every attribute, handler and the reference on', () => {
    const onClick = vi.fn()
    const ref = createRef<HTMLButtonElement>()
    render(
      <Button ref={ref} className="h-7 px-2 text-xs" id="apply" aria-label="Apply edit" data-testid="apply" onClick={onClick}>
        x
      </Button>,
    )
    const button = screen.getByTestId('apply')
    expect(classesOf(button)).toEqual(expect.arrayContaining(['h-7', 'px-2', 'text-xs']))
    expect(classesOf(button)).not.toEqual(expect.arrayContaining(['h-9']))
    expect(classesOf(button)).not.toContain('px-4')
    expect(classesOf(button)).not.toContain('text-sm')
    expect(button.id).toBe('apply')
    expect(button).toBe(screen.getByRole('button', { name: 'Apply edit' }))
    expect(ref.current).toBe(button)
    fireEvent.click(button)
    expect(onClick).toHaveBeenCalledTimes(1)
  })
})

describe('sizes given by the caller', () => {
  it('win over the input text size from 768 px and the vertical separator full height', () => {
    render(
      <>
        <Input className="text-xs" placeholder="name" />
        <Separator orientation="vertical" className="h-5" data-testid="rule" />
      </>,
    )
    const input = classesOf(screen.getByPlaceholderText('name'))
    expect(input).toContain('text-xs')
    expect(input).not.toContain('md:text-sm')
    expect(input).not.toContain('text-base')
    const rule = classesOf(screen.getByTestId('rule'))
    expect(rule).toContain('h-5')
    expect(rule.filter((c) => c.includes('h-full'))).toEqual([])
  })
})

describe('Separator', () => {
  it('is hidden from assistive technology unless it is told it is not decorative', () => {
    render(
      <>
        <Separator data-testid="decorative" />
        <Separator decorative={false} orientation="vertical" />
      </>,
    )
    expect(screen.getByTestId('decorative').getAttribute('role')).toBe('none')
    expect(screen.getByRole('separator').getAttribute('aria-orientation')).toBe('vertical')
  })
})

describe('Slider', () => {
  it.each([
    ['neither a value nor a default: two thumbs, at its minimum and maximum', {}, ['10', '90']],
    ['one value', { value: [40] }, ['40']],
    ['three default values', { defaultValue: [20, 30, 50] }, ['20', '30', '50']],
  ])('with %s', (_, props, positions) => {
    render(<Slider min={10} max={90} {...props} />)
    expect(screen.getAllByRole('slider').map((thumb) => thumb.getAttribute('aria-valuenow'))).toEqual(
      positions,
    )
  })
})

describe('Checkbox', () => {
  it('shows its mark only while checked and reports changes', async () => {
    const onCheckedChange = vi.fn()
    function Controlled() {
      const [checked, setChecked] = useState(false)
      return (
        <Checkbox
          checked={checked}
          onCheckedChange={(value) => {
            onCheckedChange(value)
            setChecked(value === true)
          }}
        />
      )
    }
    render(<Controlled />)
    const checkbox = screen.getByRole('checkbox')
    expect(checkbox.querySelector('[data-slot=checkbox-indicator]')).toBeNull()
    await userEvent.click(checkbox)
    expect(onCheckedChange).toHaveBeenCalledWith(true)
    expect(checkbox.dataset.state).toBe('checked')
    expect(checkbox.querySelector('[data-slot=checkbox-indicator] svg')).not.toBeNull()
  })
})

describe('Sheet', () => {
  function renderSheet(props: { showCloseButton?: boolean } = {}) {
    const onOpenChange = vi.fn()
    render(
      <Sheet open onOpenChange={onOpenChange}>
        <SheetContent side="left" {...props}>
          <SheetHeader>
            <SheetTitle>Help</SheetTitle>
            <SheetDescription>How each tool works</SheetDescription>
          </SheetHeader>
        </SheetContent>
      </Sheet>,
    )
    return onOpenChange
  }

  it('is a modal dialog with its title, description, overlay and close button', async () => {
    const onOpenChange = renderSheet()
    const dialog = screen.getByRole('dialog', { name: 'Help' })
    expect(dialog.dataset.slot).toBe('sheet-content')
    expect(screen.getByText('How each tool works').id).toBe(dialog.getAttribute('aria-describedby'))
    expect(classesOf(dialog)).toEqual(expect.arrayContaining(['left-0', 'border-r', 'w-3/4', 'sm:max-w-sm']))
    expect(document.querySelector('[data-slot=sheet-overlay]')).not.toBeNull()
    await userEvent.click(screen.getByRole('button', { name: 'Close' }))
    expect(onOpenChange).toHaveBeenLastCalledWith(false)
  })

  it('closes on Escape, and can go without a close button', async () => {
    const onOpenChange = renderSheet({ showCloseButton: false })
    expect(screen.queryByRole('button', { name: 'Close' })).toBeNull()
    await userEvent.keyboard('{Escape}')
    expect(onOpenChange).toHaveBeenCalledWith(false)
  })
})

describe('Tooltip', () => {
  function renderTooltip(hidden: boolean) {
    render(
      <TooltipProvider>
        <Tooltip>
          <TooltipTrigger asChild>
            <Button>Undo</Button>
          </TooltipTrigger>
          <TooltipContent hidden={hidden}>Undo: Trim start (3 points)</TooltipContent>
        </Tooltip>
      </TooltipProvider>,
    )
  }

  it('opens at once when its trigger gets the focus', () => {
    renderTooltip(false)
    act(() => screen.getByRole('button', { name: 'Undo' }).focus())
    expect(screen.getByRole('tooltip').textContent).toBe('Undo: Trim start (3 points)')
  })

  it('stays hidden when marked hidden', () => {
    renderTooltip(true)
    act(() => screen.getByRole('button', { name: 'Undo' }).focus())
    const content = document.querySelector('[data-slot=tooltip-content]')
    expect(content?.hasAttribute('hidden')).toBe(true)
  })
})
