// The program's identity, the analytics connection and the map's tile services, fixed when the
// front end is built (taken from config/app.json by the build).
interface AppConfig {
  readonly productName: string
  readonly version: string
  readonly identifier: string
  readonly analytics: {
    readonly projectKey: string
    readonly apiHost: string
    readonly uiHost: string
  }
  readonly map: {
    // Tile address templates with {z}, {x} and {y} (and {s} for a subdomain).
    readonly terrainTiles: string
    readonly streetTiles: string
    // The addresses behind the attribution links.
    readonly openStreetMapCopyright: string
    readonly openTopoMap: string
    readonly ccBySaLicence: string
  }
}

declare const __COBBLESTRAND_APP_CONFIG__: AppConfig

export const appConfig: AppConfig = __COBBLESTRAND_APP_CONFIG__
