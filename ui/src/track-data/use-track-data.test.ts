import { act, renderHook } from '@testing-library/react'
import { beforeEach, describe, expect, it, vi } from 'vitest'
import type { CommandError } from '@/commands/app-error'
import { commandClient, type CommandResult } from '@/commands/command-client'
import type { TrackPointData } from '@/commands/types'
import { pointColumnsOf, type PointColumns } from '@/commands/point-columns'
import { useEditorStore } from '@/stores/editor-store'
import { trackPoint } from '@/testing/track-fixtures'
import { useTrackData, type TrackDataResult } from '@/track-data/use-track-data'

type Answer = CommandResult<TrackPointData[] | PointColumns>

interface Request {
  trackId: string
  answer: (result: Answer) => Promise<void>
  fail: (thrown: unknown) => Promise<void>
}

// Each track's points carry their own latitude, so that a mix-up shows.
const pointsOf = (lat: number): Answer => ({ status: 'ok', data: [trackPoint(lat, 7), trackPoint(lat + 0.01, 7)] })
const failure = (error: CommandError): Answer => ({ status: 'error', error })
const latitudes = (result: TrackDataResult) => result.data?.toArray().map((p) => p.lat) ?? null

// Every call of the command waits until the test answers it.
function holdRequests(): Request[] {
  const requests: Request[] = []
  vi.spyOn(commandClient, 'getTrackData').mockImplementation(
    (trackId) =>
      new Promise<Answer>((resolve, reject) => {
        requests.push({
          trackId,
          answer: (result) => act(async () => resolve(result)),
          fail: (thrown) => act(async () => reject(thrown)),
        })
      }),
  )
  return requests
}

// Keeps the result of every render, so that a value shown only between two effects is seen too.
function renderTrackData(trackId: string | null) {
  const seen: Array<{ trackId: string | null; result: TrackDataResult }> = []
  const hook = renderHook(
    ({ id }) => {
      const result = useTrackData(id)
      seen.push({ trackId: id, result })
      return result
    },
    { initialProps: { id: trackId } },
  )
  return { ...hook, seen, select: (id: string | null) => hook.rerender({ id }) }
}

const raiseDataVersion = () => act(() => useEditorStore.getState().incrementDataVersion())

beforeEach(() => {
  useEditorStore.setState(useEditorStore.getInitialState(), true)
  vi.spyOn(console, 'error').mockImplementation(() => {})
})

describe('useTrackData', () => {
  it('asks for nothing without a track', () => {
    const requests = holdRequests()
    const { result } = renderTrackData(null)
    expect(result.current).toEqual({ data: null, isLoading: false, error: null })
    expect(requests).toHaveLength(0)
  })

  it('loads the points of a track with their distances', async () => {
    const requests = holdRequests()
    const { result } = renderTrackData('track_1')
    expect(result.current).toEqual({ data: null, isLoading: true, error: null })
    expect(requests.map((r) => r.trackId)).toEqual(['track_1'])

    await requests[0].answer(pointsOf(46))
    expect(result.current.isLoading).toBe(false)
    expect(result.current.error).toBeNull()
    expect(result.current.data?.toArray().map((p) => [p.index, p.lat])).toEqual([
      [0, 46],
      [1, 46.01],
    ])
    expect(result.current.data?.point(1)?.distance).toBeCloseTo(1111.95, 1)
  })

  it('asks for the points as columns and reads them as it reads their JSON text', async () => {
    const requests = holdRequests()
    const { result } = renderTrackData('track_1')
    expect(commandClient.getTrackData).toHaveBeenCalledWith('track_1', { pointColumns: true })
    const list = [trackPoint(46, 7, { elevation: 500, heart_rate: 0 }), trackPoint(46.01, 7, { speed: 4.5 })]
    await requests[0].answer({ status: 'ok', data: list })
    const records = result.current.data!.toArray()
    await raiseDataVersion()
    await requests[1].answer({ status: 'ok', data: pointColumnsOf(list) })
    expect(result.current.data!.toArray()).toStrictEqual(records)
  })

  it('ignores the answer for the previous track and never shows its points for the next', async () => {
    const requests = holdRequests()
    const { result, seen, select } = renderTrackData('track_a')
    await requests[0].answer(pointsOf(10))
    select('track_b')
    select('track_a')
    select('track_b')
    expect(requests.map((r) => r.trackId)).toEqual(['track_a', 'track_b', 'track_a', 'track_b'])

    // The answer for A arrives while B is wanted.
    await requests[2].answer(pointsOf(10.5))
    await requests[1].answer(pointsOf(20))
    expect(result.current).toEqual({ data: null, isLoading: true, error: null })

    await requests[3].answer(pointsOf(20.5))
    expect(result.current.isLoading).toBe(false)
    expect(latitudes(result.current)).toEqual([20.5, 20.51])

    const pointsForB = seen.filter((render) => render.trackId === 'track_b').map((r) => latitudes(r.result))
    expect(pointsForB.every((lats) => lats === null || lats[0] === 20.5)).toBe(true)
  })

  it('keeps showing the points of the same track while they are fetched again', async () => {
    const requests = holdRequests()
    const { result } = renderTrackData('track_a')
    await requests[0].answer(pointsOf(10))
    const loaded = result.current.data

    raiseDataVersion()
    expect(result.current.isLoading).toBe(true)
    expect(result.current.data).toBe(loaded)
    await requests[1].answer(pointsOf(11))
    expect(latitudes(result.current)).toEqual([11, 11.01])
  })

  it('shows the points of an earlier visit to the same track while they load again', async () => {
    const requests = holdRequests()
    const { result, select } = renderTrackData('track_a')
    await requests[0].answer(pointsOf(10))
    select(null)
    expect(result.current).toEqual({ data: null, isLoading: false, error: null })
    select('track_a')
    expect(result.current.isLoading).toBe(true)
    expect(latitudes(result.current)).toEqual([10, 10.01])
    await requests[1].answer(pointsOf(12))
    expect(result.current.isLoading).toBe(false)
    expect(latitudes(result.current)).toEqual([12, 12.01])
  })

  it('drops an answer that arrives after the track was deselected', async () => {
    const requests = holdRequests()
    const { result, select } = renderTrackData('track_a')
    select(null)
    await requests[0].answer(pointsOf(10))
    expect(result.current).toEqual({ data: null, isLoading: false, error: null })
    select('track_a')
    expect(result.current).toEqual({ data: null, isLoading: true, error: null })
  })

  it.each<[string, CommandError, string]>([
    ['a track that is not open', { TrackNotFound: 'track_9' }, 'track_9'],
    ['several kinds, taken in a fixed order', { IoError: 'disk', ParseError: 'bad file' }, 'bad file'],
    ['an input error, read last', { IoError: 'disk' }, 'disk'],
    ['another kind', { EditError: 'Nothing to undo' }, 'Unknown error'],
    ['a refused request', 'Command get_track_data not allowed', 'Unknown error'],
  ])('reports %s after an earlier success, instead of loading forever', async (_, error, message) => {
    const requests = holdRequests()
    const { result } = renderTrackData('track_a')
    await requests[0].answer(pointsOf(10))
    raiseDataVersion()
    await requests[1].answer(failure(error))

    expect(result.current.isLoading).toBe(false)
    expect(result.current.error).toBe(message)
    expect(latitudes(result.current)).toEqual([10, 10.01])
    expect(console.error).toHaveBeenCalledWith('Failed to fetch track data:', message)
  })

  it('carries neither points nor an error over to the next track or the next fetch', async () => {
    const requests = holdRequests()
    const { result, seen, select } = renderTrackData('track_a')
    await requests[0].answer(pointsOf(10))
    select('track_b')
    await requests[1].answer(failure({ TrackNotFound: 'track_b' }))
    expect(result.current).toEqual({ data: null, isLoading: false, error: 'track_b' })

    const rendersBefore = seen.length
    raiseDataVersion()
    select('track_c')
    const loading = { data: null, isLoading: true, error: null }
    expect(seen.slice(rendersBefore).map((render) => render.result)).toEqual(
      seen.slice(rendersBefore).map(() => loading),
    )
  })

  it.each([
    ['an exception', new Error('bridge closed'), 'bridge closed'],
    ['a value that is no exception', 42, 'Unknown error fetching data'],
  ])('reports %s thrown by the call', async (_, thrown, message) => {
    const requests = holdRequests()
    const { result } = renderTrackData('track_a')
    await requests[0].fail(thrown)
    expect(result.current).toEqual({ data: null, isLoading: false, error: message })
    expect(console.error).toHaveBeenCalledWith('Failed to fetch track data:', thrown)
  })

  it('ignores a failure of a request that is no longer the newest', async () => {
    const requests = holdRequests()
    const { result, select } = renderTrackData('track_a')
    select('track_b')
    await requests[0].fail(new Error('late'))
    await requests[0].answer(failure({ TrackNotFound: 'track_a' }))
    expect(result.current).toEqual({ data: null, isLoading: true, error: null })
    expect(console.error).not.toHaveBeenCalled()
    await requests[1].answer(pointsOf(20))
    expect(latitudes(result.current)).toEqual([20, 20.01])
  })
})
