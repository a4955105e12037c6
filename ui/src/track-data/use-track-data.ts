import { useEffect, useRef, useState } from 'react'
import { appErrorMessage } from '@/commands/app-error'
import { commandClient } from '@/commands/command-client'
import { useEditorStore } from '@/stores/editor-store'
import { toTrackDataPoints, type TrackDataPoint } from '@/track-data/track-data-point'

export interface TrackDataResult {
  data: TrackDataPoint[] | null
  isLoading: boolean
  error: string | null
}

interface FetchState {
  // The newest request; until it has answered, the hook reports loading.
  request: { number: number; trackId: string; dataVersion: number } | null
  answered: boolean
  error: string | null
  // The points of the last successful fetch, with the track they belong to.
  fetched: { trackId: string; points: TrackDataPoint[] } | null
}

const NO_TRACK: TrackDataResult = { data: null, isLoading: false, error: null }

// The points of a track, fetched again whenever the track or the editor's data version changes.
// The newest request wins whatever order the answers arrive in, and the points of one track are
// never reported for another: after a switch, the view shows loading rather than the previous
// track's line and charts.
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
    commandClient.getTrackData(trackId).then(
      (result) => {
        if (number !== newestRequest.current) return
        if (result.status === 'ok') {
          const points = toTrackDataPoints(result.data)
          setState((current) => ({ ...current, answered: true, fetched: { trackId, points } }))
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
