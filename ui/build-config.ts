// Reads the program's identity and build-time settings from the one configuration file that the
// native build reads too, so the version and identifier never drift apart.
import { readFileSync } from 'node:fs'
import { fileURLToPath } from 'node:url'

export interface AppBuildConfig {
  productName: string
  version: string
  identifier: string
  analytics: {
    projectKey: string
    apiHost: string
    uiHost: string
  }
  map: MapBuildConfig
}

export interface MapBuildConfig {
  // Tile address templates with {z}, {x} and {y} (and {s} for a subdomain).
  terrainTiles: string
  streetTiles: string
  // The addresses behind the attribution links.
  openStreetMapCopyright: string
  openTopoMap: string
  ccBySaLicence: string
}

export const appConfigPath = fileURLToPath(new URL('../config/app.json', import.meta.url))

function requireText(json: Record<string, unknown>, key: string): string {
  const value = json[key]
  if (typeof value !== 'string') {
    throw new Error(`${appConfigPath}: "${key}" must be a text`)
  }
  return value
}

function requireTileTemplate(json: Record<string, unknown>, key: string): string {
  const value = requireText(json, key)
  if (!['{z}', '{x}', '{y}'].every((placeholder) => value.includes(placeholder))) {
    throw new Error(`${appConfigPath}: "${key}" must hold {z}, {x} and {y}`)
  }
  return value
}

export function readAppBuildConfig(): AppBuildConfig {
  const json = JSON.parse(readFileSync(appConfigPath, 'utf8')) as Record<string, unknown>
  return {
    productName: requireText(json, 'productName'),
    version: requireText(json, 'version'),
    identifier: requireText(json, 'identifier'),
    analytics: {
      projectKey: requireText(json, 'analyticsProjectKey'),
      apiHost: requireText(json, 'analyticsHost'),
      uiHost: requireText(json, 'analyticsUiHost'),
    },
    map: {
      terrainTiles: requireTileTemplate(json, 'terrainTileUrl'),
      streetTiles: requireTileTemplate(json, 'streetTileUrl'),
      openStreetMapCopyright: requireText(json, 'openStreetMapCopyrightUrl'),
      openTopoMap: requireText(json, 'openTopoMapUrl'),
      ccBySaLicence: requireText(json, 'ccBySaLicenceUrl'),
    },
  }
}

// The value the page sees as its build-time configuration.
export function appConfigDefine(config: AppBuildConfig): Record<string, string> {
  return { __COBBLESTRAND_APP_CONFIG__: JSON.stringify(config) }
}
