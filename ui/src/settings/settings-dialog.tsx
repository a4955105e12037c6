import { FocusScope } from '@radix-ui/react-focus-scope'
import { useEffect, useRef, useState, type RefObject } from 'react'
import { useTranslation } from 'react-i18next'
import { toast } from 'sonner'
import { analytics } from '@/analytics/analytics'
import { commandClient } from '@/commands/command-client'
import { Button } from '@/components/ui/button'
import { Checkbox } from '@/components/ui/checkbox'
import { Select, SelectContent, SelectItem, SelectTrigger, SelectValue } from '@/components/ui/select'
import { useLatest } from '@/hooks/use-latest'
import { changeInterfaceLanguage } from '@/i18n/language-choice'
import { FALLBACK_LANGUAGE, isSupportedLanguage, LANGUAGE_NAMES } from '@/i18n/languages'
import { useConsentSwitch } from '@/settings/consent-switch'

// Escape anywhere closes the dialog, for as long as it is open.
function useEscapeToClose(onClose: () => void) {
  const latest = useLatest(onClose)
  useEffect(() => {
    const onKeyDown = (event: KeyboardEvent) => {
      if (event.key !== 'Escape') return
      event.preventDefault()
      latest.current()
    }
    document.addEventListener('keydown', onKeyDown)
    return () => document.removeEventListener('keydown', onKeyDown)
  }, [latest])
}

// The focus scope keeps the focus in the card by giving it back to the control that had it last.
// A control that is disabled while it has the focus (the import button and the consent switch
// while their work runs) drops it to the page, and a press of Tab from there can reach the page
// behind, from where the scope cannot give the focus back to a disabled control. Such a press goes
// to the card's first enabled control instead, Shift+Tab to its last (its controls are all buttons).
function useTabBackIntoCard(card: RefObject<HTMLElement | null>) {
  useEffect(() => {
    const onKeyDown = (event: KeyboardEvent) => {
      // With Shift held, WebKitGTK names the Tab key "Unidentified"; its code stays "Tab".
      if (event.code !== 'Tab' || event.altKey || event.ctrlKey || event.metaKey) return
      if (event.defaultPrevented || card.current === null) return
      const focused = document.activeElement
      if (focused !== null && focused !== document.body && !focused.matches(':disabled')) return
      const controls = card.current.querySelectorAll<HTMLElement>('button:enabled')
      const target = event.shiftKey ? controls[controls.length - 1] : controls[0]
      if (target === undefined) return
      event.preventDefault()
      target.focus()
    }
    document.addEventListener('keydown', onKeyDown)
    return () => document.removeEventListener('keydown', onKeyDown)
  }, [card])
}

// Language, analytics consent and the import of earlier settings. Closing it neither waits for
// nor calls off a save or an import that is still running.
export function SettingsDialog({ onClose }: { onClose: () => void }) {
  const { t, i18n } = useTranslation()
  const consent = useConsentSwitch(analytics)
  const [importing, setImporting] = useState(false)
  const languageTrigger = useRef<HTMLButtonElement>(null)
  const card = useRef<HTMLDivElement>(null)
  useEscapeToClose(onClose)
  useTabBackIntoCard(card)

  const language = isSupportedLanguage(i18n.language) ? i18n.language : FALLBACK_LANGUAGE

  const importSettings = async () => {
    setImporting(true)
    try {
      const result = await commandClient.migrateDirectData()
      if (result.status === 'error') toast.error(t('storage.migration_failed'))
      else if (result.data !== null) toast.success(t('storage.migration_done', { count: result.data }))
    } catch {
      toast.error(t('storage.migration_failed'))
    }
    setImporting(false)
  }

  return (
    <div
      data-slot="settings-backdrop"
      className="fixed inset-0 z-50 flex animate-[overlay-in_300ms_ease] items-center justify-center bg-black/60 p-4"
      onClick={(event) => {
        if (event.target === event.currentTarget) onClose()
      }}
    >
      {/* A card taller than the window scrolls inside it: its title and Close stay in reach. The
          page behind is out of the keyboard's reach too: Tab goes round inside the card, and
          closing gives the focus back to what had it before, the Settings button. */}
      <FocusScope
        asChild
        loop
        trapped
        onMountAutoFocus={(event) => {
          // Only now, once the scope has noted where the focus was, so that closing can give it back.
          event.preventDefault()
          languageTrigger.current?.focus()
        }}
      >
        <div
          ref={card}
          role="dialog"
          aria-modal="true"
          aria-labelledby="settings-title"
          onFocus={(event) => {
            // The scope takes the focus round from the last control to the first without scrolling:
            // in a card that scrolls, a control it puts the focus on out of sight is scrolled into
            // the middle.
            const controlBox = event.target.getBoundingClientRect()
            const cardBox = event.currentTarget.getBoundingClientRect()
            const outOfSight = controlBox.top < cardBox.top || controlBox.bottom > cardBox.bottom
            if (outOfSight) event.target.scrollIntoView({ block: 'center' })
          }}
          className="flex max-h-full w-full max-w-sm animate-[floating-in_300ms_ease] flex-col gap-6 overflow-y-auto rounded-[calc(var(--radius)+4px)] border bg-card p-8 text-card-foreground shadow-lg"
        >
          <h2 id="settings-title" className="text-2xl font-semibold">
            {t('settings.title')}
          </h2>

          <div className="flex flex-col gap-4">
            <label htmlFor="settings-language-select" className="text-sm font-semibold">
              {t('settings.language.label')}
            </label>
            <Select
              value={language}
              disabled={importing}
              onValueChange={(code) => {
                if (isSupportedLanguage(code)) void changeInterfaceLanguage(i18n, code)
              }}
            >
              <SelectTrigger id="settings-language-select" ref={languageTrigger} className="w-full">
                <SelectValue />
              </SelectTrigger>
              <SelectContent position="popper" side="bottom">
                {LANGUAGE_NAMES.map(({ code, name }) => (
                  <SelectItem key={code} value={code}>
                    {name}
                  </SelectItem>
                ))}
              </SelectContent>
            </Select>
          </div>

          <div className="flex flex-col gap-2">
            <div className="flex items-center gap-2">
              <Checkbox
                id="settings-analytics"
                aria-describedby="settings-analytics-description"
                checked={consent.granted}
                disabled={consent.busy || importing}
                onCheckedChange={(checked) => void consent.change(checked === true ? 'granted' : 'denied')}
              />
              <label htmlFor="settings-analytics" className="text-sm">
                {t('settings.analytics.label')}
              </label>
            </div>
            <p id="settings-analytics-description" className="text-sm text-muted-foreground">
              {t('settings.analytics.description')}
            </p>
            {consent.saveFailed && (
              <div
                role="alert"
                className="flex flex-col items-start gap-2 rounded-md border border-destructive/50 bg-destructive/10 p-3 text-sm text-destructive"
              >
                <p>{t('settings.analytics.persist_failed')}</p>
                <Button
                  variant="outline"
                  size="sm"
                  disabled={consent.busy || importing}
                  onClick={() => void consent.change('denied')}
                >
                  {t('settings.analytics.retry')}
                </Button>
              </div>
            )}
          </div>

          <div className="flex flex-col gap-2">
            <p className="text-sm text-muted-foreground">{t('storage.migration_description')}</p>
            <Button variant="outline" disabled={importing} onClick={() => void importSettings()}>
              {t('storage.migrate')}
            </Button>
          </div>

          <div className="flex justify-end">
            <Button size="lg" className="w-32" onClick={onClose}>
              {t('common.close')}
            </Button>
          </div>
        </div>
      </FocusScope>
    </div>
  )
}
