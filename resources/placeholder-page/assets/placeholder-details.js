// Loaded on demand by placeholder.js.
export function describeBuild(selfUpdates) {
  return (
    'This build carries no user interface yet. Build the front end in ui/ and rebuild to see it here. ' +
    (selfUpdates ? 'The message bridge answers.' : '')
  )
}
