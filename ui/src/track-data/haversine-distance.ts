export const EARTH_RADIUS_METRES = 6371e3
export const RADIANS_PER_DEGREE = Math.PI / 180

// Great-circle distance in metres between two positions given in degrees. The front end keeps its
// own sphere (6,371 km), so its distances can differ slightly from the back end's. Rounding can
// take the haversine of two nearly opposite positions just past 1, which counts as 1: half the
// globe, not a distance that is no number.
export function haversineDistance(lat1: number, lon1: number, lat2: number, lon2: number): number {
  const phi1 = lat1 * RADIANS_PER_DEGREE
  const phi2 = lat2 * RADIANS_PER_DEGREE
  const sinHalfDeltaPhi = Math.sin((phi2 - phi1) / 2)
  const sinHalfDeltaLambda = Math.sin(((lon2 - lon1) * RADIANS_PER_DEGREE) / 2)
  const a =
    sinHalfDeltaPhi * sinHalfDeltaPhi +
    Math.cos(phi1) * Math.cos(phi2) * sinHalfDeltaLambda * sinHalfDeltaLambda
  return EARTH_RADIUS_METRES * 2 * Math.atan2(Math.sqrt(a), Math.sqrt(Math.max(0, 1 - a)))
}
