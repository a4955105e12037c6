import { LightbulbIcon, PlayIcon } from 'lucide-react'
import { useEffect, useMemo } from 'react'
import { useTranslation } from 'react-i18next'
import { Button } from '@/components/ui/button'
import { Sheet, SheetContent, SheetDescription, SheetHeader, SheetTitle } from '@/components/ui/sheet'
import { helpCardElementId, helpCards, type HelpCard } from '@/help/help-cards'
import { HelpIllustration } from '@/help/help-illustrations'
import { useOnboardingStore } from '@/stores/onboarding-store'

// The sheet slides in for this long; scrolling before it stands still would aim at a moving card.
const SCROLL_DELAY_MS = 300

function HelpCardView({ card }: { card: HelpCard }) {
  const Icon = card.icon
  return (
    <section
      id={helpCardElementId(card.id)}
      data-slot="help-card"
      aria-labelledby={`${helpCardElementId(card.id)}-title`}
      className="flex flex-col gap-3 rounded-lg border bg-card p-4 text-card-foreground"
    >
      <div className="flex items-center gap-2">
        <Icon className="size-5 shrink-0 text-primary" aria-hidden />
        <h3 id={`${helpCardElementId(card.id)}-title`} className="text-sm font-semibold">
          {card.title}
        </h3>
      </div>
      <p className="text-sm leading-relaxed text-muted-foreground">{card.description}</p>
      <div className="my-2 flex justify-center">
        <HelpIllustration id={card.id} />
      </div>
      <ol className="list-inside list-decimal space-y-1 text-sm text-muted-foreground">
        {card.steps.map((step) => (
          <li key={step}>{step}</li>
        ))}
      </ol>
      <div data-slot="help-tip" className="flex gap-2 rounded-md bg-muted/50 px-3 py-2">
        <LightbulbIcon className="mt-0.5 size-3.5 shrink-0 text-yellow-500" aria-hidden />
        <p className="text-xs leading-relaxed text-muted-foreground">{card.tip}</p>
      </div>
    </section>
  )
}

// A guide to each editing tool and to export, at the right edge of the window.
export function HelpSheet() {
  const { t, i18n } = useTranslation()
  const isOpen = useOnboardingStore((state) => state.isHelpOpen)
  const scrollTarget = useOnboardingStore((state) => state.helpScrollTarget)
  // The cards are made again when the language changes, whether or not `t` changes with it.
  // eslint-disable-next-line react-hooks/exhaustive-deps
  const cards = useMemo(() => helpCards(t), [t, i18n.language])

  useEffect(() => {
    if (!isOpen || scrollTarget === null) return
    const timer = setTimeout(() => {
      document
        .getElementById(helpCardElementId(scrollTarget))
        ?.scrollIntoView({ behavior: 'smooth', block: 'start' })
    }, SCROLL_DELAY_MS)
    return () => clearTimeout(timer)
  }, [isOpen, scrollTarget])

  const { setHelpOpen, setShowWelcome } = useOnboardingStore.getState()
  return (
    <Sheet open={isOpen} onOpenChange={(open) => setHelpOpen(open)}>
      <SheetContent
        side="right"
        data-slot="help-sheet"
        className="w-[400px] max-w-none overflow-y-auto sm:w-[450px] sm:max-w-none"
      >
        <SheetHeader>
          <SheetTitle>{t('help.panel.title')}</SheetTitle>
          <SheetDescription>{t('help.panel.description')}</SheetDescription>
        </SheetHeader>
        <div className="px-4">
          <Button
            variant="outline"
            size="sm"
            className="w-full gap-2"
            onClick={() => {
              setHelpOpen(false)
              setShowWelcome(true)
            }}
          >
            <PlayIcon className="size-4" aria-hidden />
            {t('help.panel.replay')}
          </Button>
        </div>
        <div className="flex flex-col gap-4 px-4 pb-6">
          {cards.map((card) => (
            <HelpCardView key={card.id} card={card} />
          ))}
        </div>
      </SheetContent>
    </Sheet>
  )
}
