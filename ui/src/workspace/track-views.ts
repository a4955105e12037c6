// The views of a shown track bring big libraries, so they load on demand; fetching their code ahead
// of the first track means drawing it waits for nothing but the points.
export const loadSelectedTrack = () => import('@/workspace/selected-track')
export const loadTrackMap = () => import('@/map/track-map')
export const loadTrackCharts = () => import('@/charts/track-charts')
export const loadMergeComparisonCharts = () => import('@/charts/merge-comparison-charts')

export function preloadTrackViews(): void {
  // A failed fetch is retried when the view is shown.
  void loadSelectedTrack().catch(() => undefined)
  void loadTrackMap().catch(() => undefined)
  void loadTrackCharts().catch(() => undefined)
}
