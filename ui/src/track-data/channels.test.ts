import { describe, expect, it } from 'vitest'
import { createI18n } from '@/i18n/i18n'
import { CHANNELS } from '@/track-data/channels'

describe('channels', () => {
  it('lists the channels in chip order, each with a chart title in the catalogue', () => {
    const i18n = createI18n()
    expect(CHANNELS.map((channel) => [channel.id, i18n.t(channel.titleKey)])).toEqual([
      ['elevation', 'Elevation'],
      ['heart_rate', 'Heart Rate'],
      ['power', 'Power'],
      ['cadence', 'Cadence'],
      ['speed', 'Speed'],
      ['temperature', 'Temperature'],
    ])
  })
})
