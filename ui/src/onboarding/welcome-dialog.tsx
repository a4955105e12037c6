// The first-run welcome with the offer of a guided tour.
export function WelcomeDialog(_: { onStartTour: () => void; onSkip: () => void }) {
  return null
}
