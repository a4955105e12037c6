// Language, analytics consent and the import of earlier settings.
export function SettingsDialog(_: { onClose: () => void }) {
  return null
}
