import { MountainIcon } from 'lucide-react'
import { useTranslation } from 'react-i18next'
import { Button } from '@/components/ui/button'
import { OnboardingCard } from '@/onboarding/onboarding-card'

// The first-run welcome with the offer of a guided tour.
export function WelcomeDialog({ onStartTour, onSkip }: { onStartTour: () => void; onSkip: () => void }) {
  const { t } = useTranslation()
  return (
    <OnboardingCard
      slot="welcome-dialog"
      icon={MountainIcon}
      title={t('onboarding.welcome.title')}
      description={t('onboarding.welcome.description')}
    >
      <Button size="lg" className="w-full sm:w-36" onClick={onStartTour}>
        {t('onboarding.welcome.start')}
      </Button>
      <Button size="lg" variant="ghost" className="w-full sm:w-36" onClick={onSkip}>
        {t('onboarding.welcome.skip')}
      </Button>
    </OnboardingCard>
  )
}
