import { create } from 'zustand'
import type { ToolId } from '@/stores/tool-ids'

// The tour and the help sheet never show at once: starting either one ends the other.
export interface OnboardingState {
  showWelcome: boolean
  isTourActive: boolean
  isHelpOpen: boolean
  // The help card to scroll to when the sheet opens.
  helpScrollTarget: ToolId | null
  setShowWelcome: (show: boolean) => void
  setTourActive: (active: boolean) => void
  setHelpOpen: (open: boolean) => void
  openHelpForTool: (target: ToolId) => void
}

export const useOnboardingStore = create<OnboardingState>()((set) => ({
  showWelcome: false,
  isTourActive: false,
  isHelpOpen: false,
  helpScrollTarget: null,
  setShowWelcome: (show) => set({ showWelcome: show }),
  setTourActive: (active) =>
    set(active ? { isTourActive: true, isHelpOpen: false } : { isTourActive: false }),
  setHelpOpen: (open) =>
    set(
      open
        ? { isHelpOpen: true, helpScrollTarget: null, isTourActive: false }
        : { isHelpOpen: false, helpScrollTarget: null },
    ),
  openHelpForTool: (target) => set({ isHelpOpen: true, helpScrollTarget: target, isTourActive: false }),
}))
