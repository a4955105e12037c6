// The help sheet with a card per tool.
export function HelpSheet() {
  return null
}
