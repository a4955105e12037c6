import { mkdtempSync, rmSync } from 'node:fs'
import { tmpdir } from 'node:os'
import { join } from 'node:path'
import { build, mergeConfig } from 'vite'
import type { TestProject } from 'vitest/node'
import { appConfigDefine, readAppBuildConfig } from '../../build-config'
import viteConfig from '../../vite.config'
import { serveDirectory, serveFakeAnalytics, serveTiles } from './servers'

declare module 'vitest' {
  export interface ProvidedContext {
    pagesUrl: string
    distUrl: string
    analyticsUrl: string
    tilesUrl: string
  }
}

const uiDir = join(import.meta.dirname, '..', '..')

// Builds the front end once more with analytics and the map's tiles pointed at stand-in services
// on this machine, together with the pages that only the tests open, and serves it beside the real
// build in ui/dist.
export default async function setup(project: TestProject) {
  const analytics = await serveFakeAnalytics()
  const tiles = await serveTiles()
  const outDir = mkdtempSync(join(tmpdir(), 'cobblestrand-browser-pages-'))
  const config = readAppBuildConfig()
  await build(
    mergeConfig(viteConfig, {
      root: uiDir,
      logLevel: 'warn',
      define: appConfigDefine({
        ...config,
        analytics: {
          projectKey: `phc_${'0123456789abcdefghijklmnopqrstuvwxyzABCDEFG'}`,
          apiHost: analytics.url,
          uiHost: analytics.url,
        },
        map: {
          ...config.map,
          terrainTiles: `${tiles.url}/terrain/{s}/{z}/{x}/{y}.png`,
          streetTiles: `${tiles.url}/street/{z}/{x}/{y}.png`,
        },
      }),
      build: {
        outDir,
        emptyOutDir: true,
        rollupOptions: {
          input: {
            index: join(uiDir, 'index.html'),
            kit: join(uiDir, 'tests/browser/pages/kit.html'),
            sidebar: join(uiDir, 'tests/browser/pages/sidebar.html'),
            analytics: join(uiDir, 'tests/browser/pages/analytics.html'),
            map: join(uiDir, 'tests/browser/pages/map.html'),
            charts: join(uiDir, 'tests/browser/pages/charts.html'),
          },
        },
      },
    }),
  )
  const pages = await serveDirectory(outDir)
  const dist = await serveDirectory(join(uiDir, 'dist'))
  project.provide('pagesUrl', pages.url)
  project.provide('distUrl', dist.url)
  project.provide('analyticsUrl', analytics.url)
  project.provide('tilesUrl', tiles.url)
  return () => {
    tiles.close()
    pages.close()
    dist.close()
    analytics.close()
    rmSync(outDir, { recursive: true, force: true })
  }
}
