import L from 'leaflet'
import { MaximizeIcon } from 'lucide-react'
import { useEffect, useRef } from 'react'
import { createPortal } from 'react-dom'
import { useTranslation } from 'react-i18next'
import { useMap } from 'react-leaflet'
import { mergeClassNames } from '@/lib/merge-class-names'
import { fitToTrack } from '@/map/map-view'
import type { TrackGeometry } from '@/map/track-geometry'

// A button under the zoom control that fits the view to the whole track again.
export function ResetViewControl({ geometry }: { geometry: TrackGeometry }) {
  const { t } = useTranslation()
  const map = useMap()
  const button = useRef<HTMLButtonElement>(null)
  // Nothing to fit without a point on the map.
  const disabled = geometry.placedCount === 0

  useEffect(() => {
    // The map listens on its container, below React's root: only the element itself can keep a
    // press or a double click from panning or zooming the map.
    if (button.current) L.DomEvent.disableClickPropagation(button.current)
  }, [])

  return createPortal(
    <div className="leaflet-top leaflet-left" style={{ top: 66 }}>
      <div className="leaflet-control leaflet-bar">
        <button
          ref={button}
          type="button"
          title={t('map.reset_view')}
          aria-label={t('map.reset_view')}
          aria-disabled={disabled}
          className={mergeClassNames(
            'flex size-[30px] items-center justify-center rounded-[2px] bg-white text-black hover:bg-[#f4f4f4]',
            disabled && 'leaflet-disabled cursor-default bg-[#f4f4f4] text-[#bbb]',
          )}
          onClick={() => {
            if (!disabled) fitToTrack(map, geometry)
          }}
        >
          <MaximizeIcon size={16} />
        </button>
      </div>
    </div>,
    map.getContainer(),
  )
}
