// Where a dropped crop handle leaves the selection: the start stays before the end and the end
// after the start, and both stay on the track.
export function droppedCropStart(nearest: number, selectionEnd: number | null, count: number): number {
  const end = selectionEnd ?? count - 1
  return clampIndex(Math.min(nearest, end - 1), count)
}

export function droppedCropEnd(nearest: number, selectionStart: number | null, count: number): number {
  const start = selectionStart ?? 0
  return clampIndex(Math.max(nearest, start + 1), count)
}

function clampIndex(index: number, count: number): number {
  return Math.max(0, Math.min(count - 1, index))
}
