// Whether a position has a place on the earth: a finite latitude within ±90° and a finite
// longitude within ±180°. A file may hold any number as a coordinate (its reader takes them as
// they are), and a position that JSON carried as null has none. A point without a place is left
// off the map and out of the distances; it counts everywhere else (its index, the number of
// points, the tools that work by index), so that the user can find it and remove it.
export function isPlaceable(lat: number | null, lon: number | null): boolean {
  return lat !== null && lon !== null && Math.abs(lat) <= 90 && Math.abs(lon) <= 180
}
