// After the tour: keep the demo track or start fresh.
export function PostTourDialog(_: { onKeep: () => void; onStartFresh: () => void }) {
  return null
}
