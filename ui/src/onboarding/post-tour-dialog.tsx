import { CircleCheckIcon } from 'lucide-react'
import { useTranslation } from 'react-i18next'
import { Button } from '@/components/ui/button'
import { OnboardingCard } from '@/onboarding/onboarding-card'

// After the tour: keep the demo track or start fresh.
export function PostTourDialog({ onKeep, onStartFresh }: { onKeep: () => void; onStartFresh: () => void }) {
  const { t } = useTranslation()
  return (
    <OnboardingCard
      slot="post-tour-dialog"
      icon={CircleCheckIcon}
      title={t('onboarding.post_tour.title')}
      description={t('onboarding.post_tour.description')}
    >
      <Button size="lg" className="w-full sm:w-44" onClick={onKeep}>
        {t('onboarding.post_tour.keep')}
      </Button>
      <Button size="lg" variant="ghost" className="w-full sm:w-44" onClick={onStartFresh}>
        {t('onboarding.post_tour.fresh')}
      </Button>
    </OnboardingCard>
  )
}
