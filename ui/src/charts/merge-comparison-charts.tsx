// The channels of a merge's inputs and result side by side. Loaded on demand.
export default function MergeComparisonCharts() {
  return null
}
