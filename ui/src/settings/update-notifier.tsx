// Looks for an update when the program starts and offers it.
export function UpdateNotifier() {
  return null
}
