// Detection and review of GPS spikes beside the map.
export function SpikeDetectionPanel() {
  return null
}
