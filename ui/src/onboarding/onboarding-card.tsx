import * as DialogPrimitive from '@radix-ui/react-dialog'
import type { LucideIcon } from 'lucide-react'
import type { ReactNode } from 'react'

// The card of the welcome and of the tour's end, over a dimmed window. Only its own buttons close
// it: a newcomer who pressed Escape or clicked beside it would otherwise never see the offer again.
export function OnboardingCard({
  slot,
  icon: Icon,
  title,
  description,
  children,
}: {
  slot: string
  icon: LucideIcon
  title: string
  description: string
  children: ReactNode
}) {
  return (
    <DialogPrimitive.Root open>
      <DialogPrimitive.Portal>
        {/* The card stands inside the layer, so that it fades in with it while it zooms. */}
        <DialogPrimitive.Overlay className="animate-onboarding-layer fixed inset-0 z-[1000] grid place-items-center overflow-y-auto bg-black/60 p-4">
          <DialogPrimitive.Content
            data-slot={slot}
            onEscapeKeyDown={(event) => event.preventDefault()}
            onInteractOutside={(event) => event.preventDefault()}
            className="animate-onboarding-card flex w-full max-w-md flex-col items-center gap-6 rounded-xl border bg-card p-10 text-center text-card-foreground shadow-lg outline-none"
          >
            <div className="rounded-full bg-primary/10 p-4">
              <Icon className="size-10 text-primary" aria-hidden />
            </div>
            <DialogPrimitive.Title className="text-2xl font-semibold">{title}</DialogPrimitive.Title>
            <DialogPrimitive.Description className="text-sm leading-relaxed text-muted-foreground">
              {description}
            </DialogPrimitive.Description>
            <div className="flex w-full flex-col gap-3 sm:flex-row sm:justify-center">{children}</div>
          </DialogPrimitive.Content>
        </DialogPrimitive.Overlay>
      </DialogPrimitive.Portal>
    </DialogPrimitive.Root>
  )
}
