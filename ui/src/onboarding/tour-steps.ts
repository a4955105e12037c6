import type { Config, DriveStep } from 'driver.js'
import type { TFunction } from 'i18next'

// Where the tour waits for the user to choose the spike-detection tool.
export const SPIKE_STEP_INDEX = 3

// The tour's steps and looks, in the language in force when it starts.
export function tourConfig(t: TFunction): Config {
  const steps: DriveStep[] = [
    {
      element: '[data-tour="map-area"]',
      popover: {
        title: t('onboarding.steps.map.title'),
        description: t('onboarding.steps.map.description'),
        side: 'bottom',
        align: 'center',
      },
    },
    {
      element: '[data-tour="charts-area"]',
      popover: {
        title: t('onboarding.steps.charts.title'),
        description: t('onboarding.steps.charts.description'),
        side: 'top',
        align: 'center',
      },
    },
    {
      element: '[data-tour="editing-toolbar"]',
      popover: {
        title: t('onboarding.steps.toolbar.title'),
        description: t('onboarding.steps.toolbar.description'),
        side: 'bottom',
        align: 'start',
      },
    },
    {
      element: '[data-tour-tool="spike-detection"]',
      popover: {
        title: t('onboarding.steps.spike_interactive.title'),
        description: t('onboarding.steps.spike_interactive.description'),
        side: 'bottom',
        align: 'start',
        // Only choosing the tool moves on: neither a Next button nor the right-arrow key.
        showButtons: ['previous', 'close'],
        onNextClick: () => {},
      },
    },
    {
      element: '[data-tour="export-button"]',
      popover: {
        title: t('onboarding.steps.export.title'),
        description: t('onboarding.steps.export.description'),
        side: 'bottom',
        align: 'end',
      },
    },
    {
      popover: {
        title: t('onboarding.steps.finish.title'),
        description: t('onboarding.steps.finish.description'),
        align: 'center',
      },
    },
  ]
  return {
    steps,
    showProgress: true,
    progressText: '{{current}} / {{total}}',
    showButtons: ['next', 'previous', 'close'],
    nextBtnText: t('onboarding.buttons.next'),
    prevBtnText: t('onboarding.buttons.previous'),
    doneBtnText: t('onboarding.buttons.done'),
    overlayColor: 'black',
    overlayOpacity: 0.6,
    stagePadding: 8,
    stageRadius: 8,
    popoverClass: 'cobblestrand-tour',
  }
}

// What the tour library may leave in the page when a tour ends in the middle of a step change: its
// body classes would keep every element but the highlighted one from taking clicks.
export function removeTourLeftovers(): void {
  for (const element of document.querySelectorAll('.driver-overlay, .driver-popover')) element.remove()
  document.getElementById('driver-dummy-element')?.remove()
  document.body.classList.remove('driver-active', 'driver-fade', 'driver-simple')
  document.documentElement.classList.remove('driver-active')
  for (const name of ['driver-no-interaction', 'driver-active-element']) {
    for (const element of document.querySelectorAll(`.${name}`)) element.classList.remove(name)
  }
}
