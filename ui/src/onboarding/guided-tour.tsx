// The guided tour of the workspace on the demo track that ships with the program. Loaded on demand.
import 'driver.js/dist/driver.css'
import { driver, type Driver } from 'driver.js'
import { useEffect } from 'react'
import { useTranslation } from 'react-i18next'
import { commandClient } from '@/commands/command-client'
import { useLatest } from '@/hooks/use-latest'
import { removeTourLeftovers, tourConfig } from '@/onboarding/tour-steps'
import { RESOURCE_DIRECTORY, resolveDirectory } from '@/os/path-plugin'
import { useEditorStore } from '@/stores/editor-store'
import { useFileListStore } from '@/stores/file-list-store'

export const DEMO_TRACK = 'resources/demo-track.gpx'

// Once the map is there, the page is given this long to settle (tiles, charts, layout) before the
// first step measures the map row.
const START_DELAY_MS = 600
// Long enough for the spike panel to open beside the map before the next step is drawn; a change
// of mind within it keeps the tour where it is.
const ADVANCE_DELAY_MS = 400

// Runs for as long as it is mounted; `onComplete` is called once when the user ends the tour, with
// the demo track's id, or with null when the demo track could not be opened. Going away before
// that calls the tour off without a word.
export default function GuidedTour({ onComplete }: { onComplete: (demoTrackId: string | null) => void }) {
  const { t } = useTranslation()
  const latest = useLatest({ t, onComplete })

  useEffect(() => {
    let demoTrackId: string | null = null
    let completed = false
    let calledOff = false
    let tour: Driver | null = null
    let frame: number | undefined
    let startTimer: ReturnType<typeof setTimeout> | undefined
    let advanceTimer: ReturnType<typeof setTimeout> | undefined
    let stopFollowingTool = () => {}

    const complete = () => {
      if (completed || calledOff) return
      completed = true
      stopFollowingTool()
      clearTimeout(advanceTimer)
      useEditorStore.getState().setActiveTool(null)
      removeTourLeftovers()
      latest.current.onComplete(demoTrackId)
    }

    const startTour = () => {
      if (calledOff) return
      // The user's word (Done, the close button, Escape, a click on the overlay) comes through
      // `onDestroyStarted`: the library skips `onDestroyed` for a tour ended before its first step
      // has finished moving in.
      const running = driver({
        ...tourConfig(latest.current.t),
        onDestroyStarted: () => {
          running.destroy()
          complete()
        },
        onDestroyed: complete,
      })
      tour = running
      // The toolbar toggles its tools, so "becomes spike-detection" is a press while it was not
      // active.
      stopFollowingTool = useEditorStore.subscribe((state, previous) => {
        if (state.activeTool === previous.activeTool) return
        clearTimeout(advanceTimer)
        if (state.activeTool === 'spike-detection') {
          advanceTimer = setTimeout(() => tour?.moveNext(), ADVANCE_DELAY_MS)
        }
      })
      tour.drive(0)
    }

    // The map row exists once the selected track's points have loaded without error.
    const startWhenMapShown = () => {
      if (calledOff) return
      if (document.querySelector('[data-tour="map-area"]') === null) {
        frame = requestAnimationFrame(startWhenMapShown)
        return
      }
      startTimer = setTimeout(startTour, START_DELAY_MS)
    }

    const openDemoTrack = async () => {
      try {
        const folder = await resolveDirectory(RESOURCE_DIRECTORY)
        if (calledOff) return
        const result = await commandClient.importFile(`${folder.replace(/\/+$/, '')}/${DEMO_TRACK}`)
        if (calledOff) {
          // It never reached the sidebar, so nobody could ever close it there.
          if (result.status === 'ok') void commandClient.closeFile(result.data.id).catch(() => undefined)
          return
        }
        if (result.status === 'error') {
          latest.current.onComplete(null)
          return
        }
        demoTrackId = result.data.id
        const files = useFileListStore.getState()
        files.addFile(result.data)
        files.selectFile(result.data.id)
        startWhenMapShown()
      } catch {
        if (!calledOff) latest.current.onComplete(null)
      }
    }

    void openDemoTrack()
    return () => {
      calledOff = true
      if (frame !== undefined) cancelAnimationFrame(frame)
      clearTimeout(startTimer)
      clearTimeout(advanceTimer)
      stopFollowingTool()
      if (!completed) tour?.destroy()
      removeTourLeftovers()
    }
  }, [latest])

  return null
}
