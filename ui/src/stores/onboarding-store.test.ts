import { beforeEach, describe, expect, it } from 'vitest'
import { useOnboardingStore, type OnboardingState } from '@/stores/onboarding-store'

const onboarding = () => useOnboardingStore.getState()
type Visibility = Pick<OnboardingState, 'isTourActive' | 'isHelpOpen' | 'helpScrollTarget'>

beforeEach(() => {
  useOnboardingStore.setState(useOnboardingStore.getInitialState(), true)
})

describe('OnboardingStore', () => {
  it.each<[string, Visibility, () => void, Visibility]>([
    [
      'starting the tour closes the help sheet',
      { isTourActive: false, isHelpOpen: true, helpScrollTarget: 'crop' },
      () => onboarding().setTourActive(true),
      { isTourActive: true, isHelpOpen: false, helpScrollTarget: 'crop' },
    ],
    [
      'ending the tour leaves the help sheet alone',
      { isTourActive: true, isHelpOpen: true, helpScrollTarget: null },
      () => onboarding().setTourActive(false),
      { isTourActive: false, isHelpOpen: true, helpScrollTarget: null },
    ],
    [
      'opening the help sheet ends the tour and forgets the card to scroll to',
      { isTourActive: true, isHelpOpen: false, helpScrollTarget: 'split' },
      () => onboarding().setHelpOpen(true),
      { isTourActive: false, isHelpOpen: true, helpScrollTarget: null },
    ],
    [
      'closing the help sheet forgets the card but leaves the tour running',
      { isTourActive: true, isHelpOpen: true, helpScrollTarget: 'split' },
      () => onboarding().setHelpOpen(false),
      { isTourActive: true, isHelpOpen: false, helpScrollTarget: null },
    ],
    [
      'opening help for a tool ends the tour and targets its card',
      { isTourActive: true, isHelpOpen: false, helpScrollTarget: null },
      () => onboarding().openHelpForTool('remove-points'),
      { isTourActive: false, isHelpOpen: true, helpScrollTarget: 'remove-points' },
    ],
  ])('%s', (_, before, act, after) => {
    useOnboardingStore.setState({ ...before, showWelcome: true })
    act()
    expect(onboarding()).toMatchObject({ ...after, showWelcome: true })
  })
})
