import { create } from 'zustand'
import type { MergePreviewResult, MergeType, SpikeCandidate } from '@/commands/types'
import type { ToolId } from '@/stores/tool-ids'

export { TOOL_IDS, type ToolId } from '@/stores/tool-ids'

export interface PendingSplitUndo {
  part1Id: string
  part2Id: string
}

export interface PendingMergeUndo {
  primaryId: string
  secondaryId: string
  mergedId: string
}

// One editor state for the whole page. Point indices are global point indices. Sets are replaced,
// never changed in place, so that a subscriber sees a new value whenever the content changes.
export interface EditorState {
  activeTool: ToolId | null
  selectionStart: number | null
  // Only the crop tool picks a second point.
  selectionEnd: number | null
  markedPoints: ReadonlySet<number>
  isPreviewActive: boolean
  // Undo and redo state of the selected track, with the back end's history labels.
  canUndo: boolean
  canRedo: boolean
  undoDescription: string | null
  redoDescription: string | null
  // Raised after every successful change of a track, so that its points are fetched again.
  dataVersion: number
  pendingSplitUndo: PendingSplitUndo | null
  spikeCandidates: SpikeCandidate[]
  // `point_index` values of the candidates that the user unticked.
  spikesExcluded: ReadonlySet<number>
  isDetectingSpikes: boolean
  mergeSecondaryId: string | null
  mergeType: MergeType | null
  mergePreview: MergePreviewResult | null
  mergeShowPrimary: boolean
  mergeShowSecondary: boolean
  mergeShowMerged: boolean
  pendingMergeUndo: PendingMergeUndo | null

  setActiveTool: (tool: ToolId | null) => void
  setSelectionStart: (index: number | null) => void
  setSelectionEnd: (index: number | null) => void
  toggleMarkedPoint: (index: number) => void
  clearSelection: () => void
  clearMarkedPoints: () => void
  setPreviewActive: (active: boolean) => void
  updateUndoState: (
    canUndo: boolean,
    canRedo: boolean,
    undoDescription: string | null,
    redoDescription: string | null,
  ) => void
  incrementDataVersion: () => void
  setPendingSplitUndo: (pending: PendingSplitUndo | null) => void
  setSpikeCandidates: (candidates: SpikeCandidate[]) => void
  toggleSpikeExcluded: (pointIndex: number) => void
  clearSpikes: () => void
  setIsDetectingSpikes: (detecting: boolean) => void
  setMergeSecondaryId: (id: string | null) => void
  setMergeType: (type: MergeType | null) => void
  setMergePreview: (preview: MergePreviewResult | null) => void
  toggleMergeShowPrimary: () => void
  toggleMergeShowSecondary: () => void
  toggleMergeShowMerged: () => void
  setPendingMergeUndo: (pending: PendingMergeUndo | null) => void
}

function toggled(set: ReadonlySet<number>, value: number): ReadonlySet<number> {
  const next = new Set(set)
  if (!next.delete(value)) next.add(value)
  return next
}

// What a tool works on; every tool starts with it clean.
function cleanToolState() {
  return {
    selectionStart: null,
    selectionEnd: null,
    markedPoints: new Set<number>(),
    isPreviewActive: false,
    spikeCandidates: [],
    spikesExcluded: new Set<number>(),
    isDetectingSpikes: false,
    mergeSecondaryId: null,
    mergeType: null,
    mergePreview: null,
    mergeShowPrimary: true,
    mergeShowSecondary: true,
    mergeShowMerged: true,
  } satisfies Partial<EditorState>
}

export const useEditorStore = create<EditorState>()((set) => ({
  activeTool: null,
  ...cleanToolState(),
  canUndo: false,
  canRedo: false,
  undoDescription: null,
  redoDescription: null,
  dataVersion: 0,
  pendingSplitUndo: null,
  pendingMergeUndo: null,

  // Every tool starts clean, also when the same tool is chosen again; the undo state, the data
  // version and the pending split and merge undo outlive tool changes.
  setActiveTool: (tool) => set({ activeTool: tool, ...cleanToolState() }),
  setSelectionStart: (index) => set({ selectionStart: index }),
  setSelectionEnd: (index) => set({ selectionEnd: index }),
  toggleMarkedPoint: (index) => set((state) => ({ markedPoints: toggled(state.markedPoints, index) })),
  clearSelection: () => set({ selectionStart: null, selectionEnd: null, isPreviewActive: false }),
  clearMarkedPoints: () => set({ markedPoints: new Set() }),
  setPreviewActive: (active) => set({ isPreviewActive: active }),
  updateUndoState: (canUndo, canRedo, undoDescription, redoDescription) =>
    set({ canUndo, canRedo, undoDescription, redoDescription }),
  incrementDataVersion: () => set((state) => ({ dataVersion: state.dataVersion + 1 })),
  setPendingSplitUndo: (pending) => set({ pendingSplitUndo: pending }),
  setSpikeCandidates: (candidates) => set({ spikeCandidates: candidates, spikesExcluded: new Set() }),
  toggleSpikeExcluded: (pointIndex) =>
    set((state) => ({ spikesExcluded: toggled(state.spikesExcluded, pointIndex) })),
  clearSpikes: () => set({ spikeCandidates: [], spikesExcluded: new Set(), isDetectingSpikes: false }),
  setIsDetectingSpikes: (detecting) => set({ isDetectingSpikes: detecting }),
  setMergeSecondaryId: (id) => set({ mergeSecondaryId: id }),
  setMergeType: (type) => set({ mergeType: type }),
  setMergePreview: (preview) => set({ mergePreview: preview }),
  toggleMergeShowPrimary: () => set((state) => ({ mergeShowPrimary: !state.mergeShowPrimary })),
  toggleMergeShowSecondary: () => set((state) => ({ mergeShowSecondary: !state.mergeShowSecondary })),
  toggleMergeShowMerged: () => set((state) => ({ mergeShowMerged: !state.mergeShowMerged })),
  setPendingMergeUndo: (pending) => set({ pendingMergeUndo: pending }),
}))
