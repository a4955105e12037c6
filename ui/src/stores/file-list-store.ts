import { create } from 'zustand'
import type { TrackSummary } from '@/commands/types'

export interface FileListState {
  files: TrackSummary[]
  selectedFileId: string | null
  sidebarOpen: boolean
  addFile: (summary: TrackSummary) => void
  removeFile: (id: string) => void
  updateFile: (summary: TrackSummary) => void
  handleSplit: (originalId: string, part1: TrackSummary, part2: TrackSummary) => void
  handleUndoSplit: (part1Id: string, part2Id: string, restored: TrackSummary) => void
  handleMerge: (primaryId: string, secondaryId: string, merged: TrackSummary) => void
  handleUndoMerge: (mergedId: string, restored: readonly TrackSummary[]) => void
  selectFile: (id: string | null) => void
  setSidebarOpen: (open: boolean) => void
}

function without(files: TrackSummary[], ...ids: string[]): TrackSummary[] {
  return files.filter((file) => !ids.includes(file.id))
}

export const useFileListStore = create<FileListState>()((set) => ({
  files: [],
  selectedFileId: null,
  sidebarOpen: true,
  // Every import is a new track with its own id, even of a file that is already open.
  addFile: (summary) =>
    set((state) => ({ files: [...state.files, summary], selectedFileId: summary.id })),
  // Another open file is deliberately not selected in its place.
  removeFile: (id) =>
    set((state) => {
      if (!state.files.some((file) => file.id === id) && state.selectedFileId !== id) return state
      return {
        files: without(state.files, id),
        selectedFileId: state.selectedFileId === id ? null : state.selectedFileId,
      }
    }),
  updateFile: (summary) =>
    set((state) => {
      const position = state.files.findIndex((file) => file.id === summary.id)
      if (position < 0) return state
      const files = [...state.files]
      files[position] = summary
      return { files }
    }),
  handleSplit: (originalId, part1, part2) =>
    set((state) => ({
      files: [...without(state.files, originalId), part1, part2],
      selectedFileId: part1.id,
    })),
  handleUndoSplit: (part1Id, part2Id, restored) =>
    set((state) => ({
      files: [...without(state.files, part1Id, part2Id), restored],
      selectedFileId: restored.id,
    })),
  handleMerge: (primaryId, secondaryId, merged) =>
    set((state) => ({
      files: [...without(state.files, primaryId, secondaryId), merged],
      selectedFileId: merged.id,
    })),
  handleUndoMerge: (mergedId, restored) =>
    set((state) => ({
      files: [...without(state.files, mergedId), ...restored],
      selectedFileId: restored[0]?.id ?? null,
    })),
  selectFile: (id) => set({ selectedFileId: id }),
  setSidebarOpen: (open) => set({ sidebarOpen: open }),
}))
