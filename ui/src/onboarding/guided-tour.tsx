// The guided tour over a demo track. Loaded on demand.
export default function GuidedTour(_: { onComplete: (demoTrackId: string | null) => void }) {
  return null
}
