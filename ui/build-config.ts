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
}

export const appConfigPath = fileURLToPath(new URL('../config/app.json', import.meta.url))

function requireText(json: Record<string, unknown>, key: string): string {
  const value = json[key]
  if (typeof value !== 'string') {
    throw new Error(`${appConfigPath}: "${key}" must be a text`)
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
  }
}

// The value the page sees as its build-time configuration.
export function appConfigDefine(config: AppBuildConfig): Record<string, string> {
  return { __COBBLESTRAND_APP_CONFIG__: JSON.stringify(config) }
}
