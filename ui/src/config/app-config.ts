// The program's identity and the analytics connection, fixed when the front end is built
// (taken from config/app.json by the build).
interface AppConfig {
  readonly productName: string
  readonly version: string
  readonly identifier: string
  readonly analytics: {
    readonly projectKey: string
    readonly apiHost: string
    readonly uiHost: string
  }
}

declare const __COBBLESTRAND_APP_CONFIG__: AppConfig

export const appConfig: AppConfig = __COBBLESTRAND_APP_CONFIG__
