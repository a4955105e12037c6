// What the tests of the editing tools share: the tools as the workspace shows them over the fake
// back end, the notifications, the order of the store actions and the toolbar's tooltips.
import { act, render, screen, waitFor } from '@testing-library/react'
import { toast } from 'sonner'
import { afterEach, beforeEach, expect, vi } from 'vitest'
import type { StoreApi } from 'zustand'
import { analytics } from '@/analytics/analytics'
import type { EditResult, TrackSummary, UndoRedoState } from '@/commands/types'
import { useEditorStore } from '@/stores/editor-store'
import { useFileListStore } from '@/stores/file-list-store'
import { useUndoOwner } from '@/stores/undo-owner'
import { installFakeBackend, ok, type CommandHandler } from '@/testing/fake-backend'
import { shownTrackPoints, trackPoints, trackSummary } from '@/testing/track-fixtures'
import { EditingToolbar } from '@/tools/editing-toolbar'
import { usePointListGuard } from '@/tools/point-list-guard'
import { SpikeDetectionPanel } from '@/tools/spike-detection-panel'
import { ToolApplyPanel } from '@/tools/tool-apply-panel'
import type { TrackPoints } from '@/track-data/track-points'

export let toasts: Array<{ kind: 'success' | 'error' | 'info'; title: string }>

beforeEach(() => {
  toasts = []
  vi.spyOn(analytics, 'track').mockResolvedValue(undefined)
  for (const kind of ['success', 'error', 'info'] as const) {
    vi.spyOn(toast, kind).mockImplementation((title) => {
      toasts.push({ kind, title: String(title) })
      return 1
    })
  }
})

afterEach(() => {
  useUndoOwner.setState(useUndoOwner.getInitialState(), true)
})

export const undoState = (overrides: Partial<UndoRedoState> = {}): UndoRedoState => ({
  can_undo: false,
  can_redo: false,
  undo_description: null,
  redo_description: null,
  ...overrides,
})

export const editResult = (summary: TrackSummary, undo: Partial<UndoRedoState> = {}): EditResult => ({
  summary,
  undo_redo: undoState(undo),
})

function PointListGuard() {
  usePointListGuard()
  return null
}

function Tools({ points, guarded }: { points: TrackPoints; guarded: boolean }) {
  const activeTool = useEditorStore((state) => state.activeTool)
  return (
    <>
      {guarded && <PointListGuard />}
      <EditingToolbar />
      {activeTool !== null && <ToolApplyPanel tool={activeTool} points={points} />}
      {activeTool === 'spike-detection' && <SpikeDetectionPanel />}
    </>
  )
}

export interface ToolsOptions {
  // Answers of the back end by command; get_undo_redo_state answers an empty history unless given.
  commands?: Record<string, CommandHandler>
  pointCount?: number
  // Other open files, before the selected one.
  others?: TrackSummary[]
  // Whether the workspace's clearing of stale indices runs; off where a test follows the order of
  // a single operation's store actions.
  guarded?: boolean
}

// The toolbar of a selected track with its points, and the tool panels the active tool opens.
export function renderTools({ commands = {}, pointCount = 10, others = [], guarded = true }: ToolsOptions = {}) {
  const summary = trackSummary({ point_count: pointCount })
  const backend = installFakeBackend({
    commands: { get_undo_redo_state: () => ok(undoState()), ...commands },
  })
  for (const other of others) useFileListStore.getState().addFile(other)
  useFileListStore.getState().addFile(summary)
  const points = shownTrackPoints(trackPoints(pointCount))
  const view = render(<Tools points={points} guarded={guarded} />)
  const sent = (command: string) => backend.calls.filter((call) => call.command === command).map((call) => call.args)
  return { summary, points, backend, view, sent }
}

// The store actions called from now on, in order, each still doing its work.
export function recordActions(): () => string[] {
  const spies: Array<{ name: string; order: () => number[] }> = []
  const watch = <S extends object>(store: StoreApi<S>) => {
    const state = store.getState() as Record<string, unknown>
    for (const [name, value] of Object.entries(state)) {
      if (typeof value !== 'function') continue
      const spy = vi.spyOn(state as Record<string, (...args: unknown[]) => unknown>, name)
      spies.push({ name, order: () => spy.mock.invocationCallOrder })
    }
  }
  watch(useFileListStore)
  watch(useEditorStore)
  return () =>
    spies
      .flatMap(({ name, order }) => order().map((at) => ({ name, at })))
      .sort((a, b) => a.at - b.at)
      .map(({ name }) => name)
}

// Opened by the focus, as from the keyboard, so that where the pointer was last does not matter.
export async function tooltipOf(button: HTMLElement): Promise<string> {
  act(() => {
    button.blur()
    button.focus()
  })
  const text = (await screen.findByRole('tooltip')).textContent ?? ''
  act(() => button.blur())
  await waitFor(() => expect(screen.queryByRole('tooltip')).toBeNull())
  return text
}
