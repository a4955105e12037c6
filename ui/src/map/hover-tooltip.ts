import type { TrackDataPoint } from '@/track-data/track-data-point'

// The hovered point's readout; these texts are not translated.
export function hoverTooltipLines(point: TrackDataPoint): string[] {
  const lines = [`${(point.distance / 1000).toFixed(2)} km`]
  if (point.elevation !== null) lines.push(`Elev: ${Math.round(point.elevation)} m`)
  if (point.heartRate !== null) lines.push(`HR: ${point.heartRate} bpm`)
  if (point.power !== null) lines.push(`Power: ${point.power} W`)
  if (point.cadence !== null) lines.push(`Cad: ${point.cadence} rpm`)
  if (point.speed !== null) lines.push(`Speed: ${(point.speed * 3.6).toFixed(1)} km/h`)
  return lines
}
