// The editing tools in the order in which the toolbar shows them, each with its label's key.
export const TOOLS = [
  { id: 'trim-start', labelKey: 'editing.toolbar.trim_start' },
  { id: 'trim-end', labelKey: 'editing.toolbar.trim_end' },
  { id: 'crop', labelKey: 'editing.toolbar.crop' },
  { id: 'split', labelKey: 'editing.toolbar.split' },
  { id: 'remove-points', labelKey: 'editing.toolbar.remove_points' },
  { id: 'spike-detection', labelKey: 'editing.toolbar.spike_detection' },
  { id: 'merge', labelKey: 'editing.toolbar.merge' },
] as const

export type ToolId = (typeof TOOLS)[number]['id']

export const TOOL_IDS: readonly ToolId[] = TOOLS.map((tool) => tool.id)
