// Pairing, preview and merge of the selected track with a second one.
export function MergePanel() {
  return null
}
