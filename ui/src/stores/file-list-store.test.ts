import { beforeEach, describe, expect, it } from 'vitest'
import type { TrackSummary } from '@/commands/types'
import { useFileListStore } from '@/stores/file-list-store'

function summary(id: string, name: string | null = id): TrackSummary {
  return {
    id,
    name,
    activity_type: null,
    start_time: null,
    duration_seconds: null,
    distance_meters: null,
    point_count: 0,
    segment_count: 1,
    has_heart_rate: false,
    has_power: false,
    has_cadence: false,
    has_elevation: false,
    has_temperature: false,
    has_speed: false,
    source_path: null,
    skipped_fit_records: 0,
  }
}

const store = () => useFileListStore.getState()
const ids = () => store().files.map((file) => file.id)

function open(fileIds: string[], selected: string | null) {
  useFileListStore.setState({ files: fileIds.map((id) => summary(id)), selectedFileId: selected })
}

beforeEach(() => {
  useFileListStore.setState(useFileListStore.getInitialState(), true)
})

describe('FileListStore', () => {
  it('starts with no files, nothing selected and the sidebar open', () => {
    expect(store()).toMatchObject({ files: [], selectedFileId: null, sidebarOpen: true })
  })

  it('adds a second entry when the same file is imported again, and selects the newest', () => {
    const first = summary('track_1', 'Ride')
    store().addFile(first)
    store().addFile(summary('track_2', 'Ride'))
    expect(ids()).toEqual(['track_1', 'track_2'])
    expect(store().selectedFileId).toBe('track_2')
  })

  it.each([
    ['the selected file leaves nothing selected although others are open', 'b', 'b', ['a', 'c'], null],
    ['another file keeps the selection', 'a', 'b', ['b', 'c'], 'b'],
    ['a missing id changes nothing', 'x', 'b', ['a', 'b', 'c'], 'b'],
  ])('closing %s', (_, closed, selected, remaining, selectedAfter) => {
    open(['a', 'b', 'c'], selected)
    store().removeFile(closed)
    expect(ids()).toEqual(remaining)
    expect(store().selectedFileId).toBe(selectedAfter)
  })

  it('replaces an updated file in its place and ignores an update for a file that is not open', () => {
    open(['a', 'b', 'c'], 'a')
    store().updateFile(summary('b', 'Renamed'))
    expect(store().files.map((file) => file.name)).toEqual(['a', 'Renamed', 'c'])
    expect(store().selectedFileId).toBe('a')

    const before = store().files
    store().updateFile(summary('x', 'Stray'))
    expect(store().files).toBe(before)
  })

  it.each<[string, string[], () => void, string[], string | null]>([
    [
      'split drops the original and appends both parts, selecting part 1',
      ['a', 'b', 'c'],
      () => store().handleSplit('b', summary('b1'), summary('b2')),
      ['a', 'c', 'b1', 'b2'],
      'b1',
    ],
    [
      'split of a track that is no longer open still appends the parts',
      ['a'],
      () => store().handleSplit('x', summary('x1'), summary('x2')),
      ['a', 'x1', 'x2'],
      'x1',
    ],
    [
      'undo split drops both parts and appends the restored track',
      ['p1', 'a', 'p2'],
      () => store().handleUndoSplit('p1', 'p2', summary('r')),
      ['a', 'r'],
      'r',
    ],
    [
      'undo split when one part is already closed',
      ['a', 'p2'],
      () => store().handleUndoSplit('p1', 'p2', summary('r')),
      ['a', 'r'],
      'r',
    ],
    [
      'merge drops both inputs and appends the merged track',
      ['p', 'a', 's'],
      () => store().handleMerge('p', 's', summary('m')),
      ['a', 'm'],
      'm',
    ],
    [
      'undo merge appends the restored tracks in the order given and selects the first',
      ['m', 'a'],
      () => store().handleUndoMerge('m', [summary('p'), summary('s')]),
      ['a', 'p', 's'],
      'p',
    ],
    [
      'undo merge with nothing restored selects nothing',
      ['a', 'm'],
      () => store().handleUndoMerge('m', []),
      ['a'],
      null,
    ],
  ])('%s', (_, before, act, after, selected) => {
    open(before, before[0])
    act()
    expect(ids()).toEqual(after)
    expect(store().selectedFileId).toBe(selected)
  })
})
