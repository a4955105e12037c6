// The front end that the end-to-end build of the program embeds: as shipped, except that the map's
// tiles come from the program's test seam on its own scheme, never from the internet.
import { mergeConfig } from 'vite'
import { appConfigDefine, readAppBuildConfig } from './build-config'
import viteConfig from './vite.config'

const config = readAppBuildConfig()
const tiles = 'cobblestrand://localhost/test-seam/tiles'

export default mergeConfig(viteConfig, {
  define: appConfigDefine({
    ...config,
    map: {
      ...config.map,
      terrainTiles: `${tiles}/terrain/{s}/{z}/{x}/{y}.png`,
      streetTiles: `${tiles}/street/{z}/{x}/{y}.png`,
    },
  }),
})
