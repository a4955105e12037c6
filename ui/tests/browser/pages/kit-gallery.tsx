// Every kit component in its states, for screenshots and for checks of what the styles produce.
import '@/styles/index.css'
import './library-stand-ins.css'
import { DownloadIcon, PlusIcon, Trash2Icon } from 'lucide-react'
import { useState, type ReactNode } from 'react'
import { createRoot } from 'react-dom/client'
import { toast } from 'sonner'
import { Button } from '@/components/ui/button'
import { Checkbox } from '@/components/ui/checkbox'
import { Input } from '@/components/ui/input'
import { Popover, PopoverContent, PopoverTrigger } from '@/components/ui/popover'
import { Select, SelectContent, SelectItem, SelectTrigger, SelectValue } from '@/components/ui/select'
import { Separator } from '@/components/ui/separator'
import { Sheet, SheetContent, SheetDescription, SheetHeader, SheetTitle } from '@/components/ui/sheet'
import { Skeleton } from '@/components/ui/skeleton'
import { Slider } from '@/components/ui/slider'
import { Toaster } from '@/components/ui/toaster'
import { Tooltip, TooltipContent, TooltipProvider, TooltipTrigger } from '@/components/ui/tooltip'

function Row({ title, children }: { title: string; children: ReactNode }) {
  return (
    <section className="flex flex-col gap-2">
      <h2 className="text-xs font-medium tracking-wide text-muted-foreground uppercase">{title}</h2>
      <div className="flex flex-wrap items-center gap-3">{children}</div>
    </section>
  )
}

const options = ['Ride', 'Run', 'Hike', 'Walk', 'Virtual Ride', 'E-Bike Ride', 'Swim', 'Ski', 'Other']

function Gallery() {
  const [sheetOpen, setSheetOpen] = useState(false)
  const [checked, setChecked] = useState(true)
  return (
    <TooltipProvider>
      <main className="flex flex-col gap-6 p-6">
        <Row title="Buttons">
          <Button data-testid="button-default">Apply</Button>
          <Button variant="secondary">Secondary</Button>
          <Button variant="outline" data-testid="button-outline">
            <DownloadIcon /> Export
          </Button>
          <Button variant="ghost" data-testid="button-ghost">
            <PlusIcon /> Import
          </Button>
          <Button variant="destructive" data-testid="button-destructive">
            <Trash2Icon /> Remove
          </Button>
          <Button size="sm">Small</Button>
          <Button size="lg">Large</Button>
          <Button size="icon" aria-label="Add">
            <PlusIcon />
          </Button>
          <Tooltip>
            <TooltipTrigger asChild>
              <Button disabled data-testid="button-disabled">
                Disabled
              </Button>
            </TooltipTrigger>
            <TooltipContent>Never shown</TooltipContent>
          </Tooltip>
        </Row>
        <Row title="Reference fills">
          <div data-testid="fill-accent-50" className="size-6 bg-accent/50" />
          <div data-testid="fill-input-50" className="size-6 bg-input/50" />
          <div data-testid="fill-destructive-60" className="size-6 bg-destructive/60" />
        </Row>
        <Row title="Inputs and selects">
          <Input placeholder="Activity name" className="w-56" />
          <Input placeholder="Small text" className="w-56 text-xs" data-testid="input-xs" />
          <Input placeholder="Disabled" disabled className="w-40" />
          <Select defaultValue="Hike">
            <SelectTrigger data-testid="select-item-aligned">
              <SelectValue />
            </SelectTrigger>
            <SelectContent>
              {options.map((option) => (
                <SelectItem key={option} value={option}>
                  {option}
                </SelectItem>
              ))}
            </SelectContent>
          </Select>
          <Select defaultValue="de">
            <SelectTrigger className="h-7 w-40" data-testid="select-popper">
              <SelectValue />
            </SelectTrigger>
            <SelectContent position="popper">
              <SelectItem value="de">Deutsch</SelectItem>
              <SelectItem value="en">English</SelectItem>
              <SelectItem value="es">Español</SelectItem>
              <SelectItem value="fr">Français</SelectItem>
            </SelectContent>
          </Select>
          <Select>
            <SelectTrigger>
              <SelectValue placeholder="Type" />
            </SelectTrigger>
            <SelectContent>
              <SelectItem value="Ride">Ride</SelectItem>
            </SelectContent>
          </Select>
        </Row>
        <Row title="Separators, checkboxes, slider">
          <div className="flex h-10 items-center gap-3">
            <span>Left</span>
            <Separator orientation="vertical" className="h-5" data-testid="separator-vertical" />
            <span>Right</span>
          </div>
          <Checkbox checked={checked} onCheckedChange={(value) => setChecked(value === true)} />
          <Checkbox checked={false} />
          <Checkbox checked disabled />
          <Slider className="w-48" data-testid="slider-range" />
          <Slider className="w-48" defaultValue={[30]} />
        </Row>
        <Separator />
        <Row title="Loading, floating content">
          <Skeleton className="h-10 w-48" />
          <Tooltip>
            <TooltipTrigger asChild>
              <Button variant="outline" data-testid="tooltip-trigger">
                Tooltip
              </Button>
            </TooltipTrigger>
            <TooltipContent side="bottom">Undo: Trim start (12 points)</TooltipContent>
          </Tooltip>
          <Tooltip>
            <TooltipTrigger asChild>
              <Button variant="outline" data-testid="hidden-tooltip-trigger">
                Hidden tooltip
              </Button>
            </TooltipTrigger>
            <TooltipContent hidden data-testid="hidden-tooltip">
              Not for now
            </TooltipContent>
          </Tooltip>
          <Popover>
            <PopoverTrigger asChild>
              <Button variant="outline">Popover</Button>
            </PopoverTrigger>
            <PopoverContent>
              <p className="text-sm">Morning ride</p>
              <p className="text-xs text-muted-foreground">12.4 km · 48 min</p>
            </PopoverContent>
          </Popover>
          <Button variant="secondary" onClick={() => setSheetOpen(true)} data-testid="sheet-trigger">
            Open sheet
          </Button>
        </Row>
        <Row title="Notifications">
          <Button variant="outline" onClick={() => toast('Track split into 2 parts')}>
            Plain
          </Button>
          <Button variant="outline" onClick={() => toast.success('File exported successfully')}>
            Success
          </Button>
          <Button
            variant="outline"
            onClick={() =>
              toast.warning('File exported with warnings', {
                description: 'Segment 1, point 3: missing timestamp (Strava requires timestamps)',
              })
            }
          >
            Warning
          </Button>
          <Button variant="outline" onClick={() => toast.error('Export failed', { description: 'Choose a .gpx or .fit filename' })}>
            Error
          </Button>
          <Button variant="outline" onClick={() => toast.info('Update available', { action: { label: 'Install', onClick: () => {} } })}>
            Info
          </Button>
          <Button variant="outline" onClick={() => toast.loading('Exporting...')}>
            Loading
          </Button>
        </Row>
        <Row title="Styled library widgets">
          <div className="relative h-24 w-64">
            <div
              data-testid="map-tooltip"
              className="leaflet-tooltip leaflet-tooltip-top track-hover-tooltip"
              style={{ left: 20, top: 10 }}
            >
              <div>12.41 km · 345 m</div>
              <div>142 bpm</div>
            </div>
          </div>
          <div className="driver-popover" data-testid="tour-popover">
            <div className="driver-popover-arrow" data-testid="tour-arrow" />
            <div className="driver-popover-title">Your Track on the Map</div>
            <div className="driver-popover-description">This is your GPS track.</div>
            <div className="driver-popover-footer">
              <span className="driver-popover-progress-text">1 of 6</span>
              <span>
                <button className="driver-popover-prev-btn">Back</button>{' '}
                <button className="driver-popover-next-btn" data-testid="tour-next">
                  Next
                </button>
              </span>
            </div>
          </div>
        </Row>
      </main>
      <Sheet open={sheetOpen} onOpenChange={setSheetOpen}>
        <SheetContent data-testid="sheet">
          <SheetHeader>
            <SheetTitle>Help &amp; Tools Guide</SheetTitle>
            <SheetDescription>Learn about each editing tool and how to use it.</SheetDescription>
          </SheetHeader>
        </SheetContent>
      </Sheet>
      <Toaster theme="dark" position="bottom-right" richColors />
    </TooltipProvider>
  )
}

createRoot(document.getElementById('root')!).render(<Gallery />)
