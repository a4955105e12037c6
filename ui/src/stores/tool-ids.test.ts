import { describe, expect, it } from 'vitest'
import { createI18n } from '@/i18n/i18n'
import { TOOL_IDS, TOOLS } from '@/stores/tool-ids'

describe('tools', () => {
  it('lists the tools in toolbar order with labels from the catalogue', () => {
    const i18n = createI18n()
    expect(TOOLS.map((tool) => [tool.id, i18n.t(tool.labelKey)])).toEqual([
      ['trim-start', 'Trim from start'],
      ['trim-end', 'Trim from end'],
      ['crop', 'Crop section'],
      ['split', 'Split track'],
      ['remove-points', 'Remove points'],
      ['spike-detection', 'Detect GPS spikes'],
      ['merge', 'Merge tracks'],
    ])
    expect(TOOL_IDS).toEqual(TOOLS.map((tool) => tool.id))
  })
})
