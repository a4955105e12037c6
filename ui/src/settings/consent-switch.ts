import { useEffect, useState } from 'react'
import type { AnalyticsClient, Consent } from '@/analytics/analytics-client'

// The most recent consent save started from the settings dialog, shared by all its openings, so
// that a new opening reads the consent only after a save of an earlier one has settled.
let pendingConsentSave: Promise<void> = Promise.resolve()

export interface ConsentSwitch {
  granted: boolean
  // Being read or saved: the switch keeps showing its former state meanwhile.
  busy: boolean
  // The last save failed: analytics are off for this run.
  saveFailed: boolean
  change: (value: Consent) => Promise<void>
}

export function useConsentSwitch(analytics: AnalyticsClient): ConsentSwitch {
  const [granted, setGranted] = useState(false)
  const [busy, setBusy] = useState(true)
  const [saveFailed, setSaveFailed] = useState(false)

  useEffect(() => {
    let open = true
    void pendingConsentSave
      .then(() => analytics.getConsent())
      .then((consent) => {
        if (!open) return
        setGranted(consent === 'granted')
        setBusy(false)
      })
    return () => {
      open = false
    }
  }, [analytics])

  const change = async (value: Consent) => {
    setBusy(true)
    setSaveFailed(false)
    const save = analytics.setConsent(value)
    pendingConsentSave = save.catch(() => {})
    try {
      await save
      setGranted(value === 'granted')
    } catch {
      setGranted(false)
      setSaveFailed(true)
    }
    setBusy(false)
  }

  return { granted, busy, saveFailed, change }
}
