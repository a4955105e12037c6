import type L from 'leaflet'
import { useEffect, useRef } from 'react'
import { useTranslation } from 'react-i18next'
import { LayersControl, TileLayer, useMap } from 'react-leaflet'
import { appConfig } from '@/config/app-config'
import { openUrl } from '@/os/opener-plugin'

const { map: tiles } = appConfig

const link = (href: string, text: string) => `<a href="${href}">${text}</a>`

const TERRAIN_ATTRIBUTION =
  `Map data: &copy; ${link(tiles.openStreetMapCopyright, 'OpenStreetMap')} contributors, SRTM | ` +
  `Map style: &copy; ${link(tiles.openTopoMap, 'OpenTopoMap')} (${link(tiles.ccBySaLicence, 'CC-BY-SA')})`
const STREET_ATTRIBUTION = `&copy; ${link(tiles.openStreetMapCopyright, 'OpenStreetMap')} contributors`

// The two base maps, Terrain first, and their attributions, whose links open in the desktop's
// browser: the program's window shows only the program.
export function BaseLayerSwitcher() {
  const { t } = useTranslation()
  const map = useMap()
  const control = useRef<L.Control.Layers>(null)
  const terrain = useRef<L.TileLayer>(null)
  const street = useRef<L.TileLayer>(null)
  const terrainName = t('map.layers.terrain')
  const streetName = t('map.layers.street')

  // The switcher reads a layer's name only when the layer is added to it: in another language its
  // entries are added again, in their order. The shown layer stays shown and checked.
  useEffect(() => {
    const layers = control.current
    const entries = [
      [terrain.current, terrainName],
      [street.current, streetName],
    ] as const
    if (!layers) return
    for (const [layer, name] of entries) {
      if (!layer) continue
      layers.removeLayer(layer)
      layers.addBaseLayer(layer, name)
    }
  }, [terrainName, streetName])

  useEffect(() => {
    const container = map.attributionControl?.getContainer()
    if (!container) return
    const click = (event: MouseEvent) => {
      const anchor = event.target instanceof Element ? event.target.closest('a[href]') : null
      if (!anchor) return
      event.preventDefault()
      void openUrl((anchor as HTMLAnchorElement).href).catch(() => undefined)
    }
    container.addEventListener('click', click)
    return () => container.removeEventListener('click', click)
  }, [map])

  return (
    <LayersControl ref={control} position="topright">
      <LayersControl.BaseLayer checked name={terrainName}>
        <TileLayer
          ref={terrain}
          url={tiles.terrainTiles}
          subdomains={['a', 'b', 'c']}
          maxZoom={17}
          attribution={TERRAIN_ATTRIBUTION}
        />
      </LayersControl.BaseLayer>
      <LayersControl.BaseLayer name={streetName}>
        <TileLayer ref={street} url={tiles.streetTiles} maxZoom={19} attribution={STREET_ATTRIBUTION} />
      </LayersControl.BaseLayer>
    </LayersControl>
  )
}
