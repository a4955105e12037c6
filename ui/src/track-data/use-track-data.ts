import { startTransition, useEffect, useRef, useState } from 'react'
import { appErrorMessage } from '@/commands/app-error'
import { commandClient } from '@/commands/command-client'
import { isPointColumns, pointColumnsOf, type PointColumns } from '@/commands/point-columns'
import { acrossTasks } from '@/lib/across-tasks'
import { useEditorStore } from '@/stores/editor-store'
import { trackColumnsSteps } from '@/track-data/track-columns'
import { TrackPoints } from '@/track-data/track-points'

// Points per step; a step of a long track's distances takes well under a millisecond.
const POINTS_PER_STEP = 8192

function* trackPointsSteps(list: PointColumns): Generator<void, TrackPoints> {
  return new TrackPoints(yield* trackColumnsSteps(list, POINTS_PER_STEP))
}

export interface TrackDataResult {
  data: TrackPoints | null
  isLoading: boolean
  error: string | null
}

interface FetchState {
  // The newest request; until it has answered, the hook reports loading.
  request: { number: number; trackId: string; dataVersion: number } | null
  answered: boolean
  error: string | null
  // The points of the last successful fetch, with the track they belong to.
  fetched: { trackId: string; points: TrackPoints } | null
}

const NO_TRACK: TrackDataResult = { data: null, isLoading: false, error: null }

// The points of a track, fetched again whenever the track or the editor's data version changes.
// The newest request wins whatever order the answers arrive in, and the points of one track are
// never reported for another: after a switch, the view shows loading rather than the previous
// track's line and charts. The points come as columns where the bridge can hand them over so; their
// distances are worked out a piece at a time and the views are drawn from them as a transition, so
// that the page keeps drawing frames while a long track arrives.
export function useTrackData(trackId: string | null): TrackDataResult {
  const dataVersion = useEditorStore((state) => state.dataVersion)
  const [state, setState] = useState<FetchState>({
    request: null,
    answered: false,
    error: null,
    fetched: null,
  })
  const newestRequest = useRef(0)

  useEffect(() => {
    // Also without a track, so that an answer still on its way is dropped.
    const number = ++newestRequest.current
    if (trackId === null) return
    setState((current) => ({
      ...current,
      request: { number, trackId, dataVersion },
      answered: false,
      error: null,
      // Another track's points are never shown again, so they need not be kept while this loads.
      fetched: current.fetched?.trackId === trackId ? current.fetched : null,
    }))
    const fail = (message: string, logged: unknown) => {
      console.error('Failed to fetch track data:', logged)
      setState((current) => ({ ...current, answered: true, error: message }))
    }
    const isNewest = () => number === newestRequest.current
    commandClient.getTrackData(trackId, { pointColumns: true }).then(
      async (result) => {
        if (!isNewest()) return
        if (result.status === 'ok') {
          const list = isPointColumns(result.data) ? result.data : pointColumnsOf(result.data)
          const points = await acrossTasks(trackPointsSteps(list), isNewest)
          if (points === null) return
          startTransition(() => {
            setState((current) => ({ ...current, answered: true, fetched: { trackId, points } }))
          })
        } else {
          const message =
            appErrorMessage(result.error, ['TrackNotFound', 'ParseError', 'IoError']) ?? 'Unknown error'
          fail(message, message)
        }
      },
      (thrown: unknown) => {
        if (number !== newestRequest.current) return
        fail(thrown instanceof Error ? thrown.message : 'Unknown error fetching data', thrown)
      },
    )
  }, [trackId, dataVersion])

  if (trackId === null) return NO_TRACK
  const data = state.fetched?.trackId === trackId ? state.fetched.points : null
  // Until the effect has started the request for this track and version, an earlier request's
  // answer says nothing about them.
  const current =
    state.request !== null &&
    state.request.trackId === trackId &&
    state.request.dataVersion === dataVersion
  if (current && state.answered) return { data, isLoading: false, error: state.error }
  return { data, isLoading: true, error: null }
}
