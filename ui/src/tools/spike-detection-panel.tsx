import { LoaderCircleIcon, RadarIcon, XIcon } from 'lucide-react'
import { memo, useLayoutEffect, useMemo, useRef, useState, type ReactNode, type RefObject } from 'react'
import { useTranslation } from 'react-i18next'
import type { SpikeCandidate } from '@/commands/types'
import { Button } from '@/components/ui/button'
import { Checkbox } from '@/components/ui/checkbox'
import { Slider } from '@/components/ui/slider'
import { mergeClassNames } from '@/lib/merge-class-names'
import { useEditorStore } from '@/stores/editor-store'
import {
  cancelSpikeDetection,
  detectSpikes,
  impliedSpeedText,
  kilometresPerHour,
  maxSpeedForSensitivity,
  removeSpikes,
  selectedCandidates,
  severityColour,
} from '@/tools/spike-detection'

const indexText = (candidate: SpikeCandidate) => `#${candidate.point_index}`
const distancesText = (candidate: SpikeCandidate) =>
  `${Math.round(candidate.distance_from_prev)}m / ${Math.round(candidate.distance_from_next)}m`

interface ColumnTexts {
  index: string
  speed: string
  distances: string
}

const longest = (texts: readonly string[]) => texts.reduce((a, b) => (b.length > a.length ? b : a), '')

// The longest text of each column over the whole list; with tabular figures, the longest is the
// widest.
function longestTexts(candidates: readonly SpikeCandidate[]): ColumnTexts {
  return {
    index: longest(candidates.map(indexText)),
    speed: longest(candidates.map((candidate) => impliedSpeedText(candidate.implied_speed))),
    distances: longest(candidates.map(distancesText)),
  }
}

// A cell as wide as the widest value of its column in the whole list, and never narrower than its
// least width: every row then has the same columns and its severity bar the same room, whatever
// the values, and rows that wrap in a narrow panel all wrap alike (the distances then stand at the
// right of a line of their own). An invisible copy of the widest value lies under the cell's own.
function ColumnCell({
  slot,
  widest,
  className,
  children,
}: {
  slot?: string
  widest: string
  className: string
  children: ReactNode
}) {
  return (
    <span
      data-slot={slot}
      data-widest={widest}
      className={mergeClassNames(
        'grid shrink-0 whitespace-nowrap tabular-nums before:invisible before:content-[attr(data-widest)] before:[grid-area:1/1]',
        className,
      )}
    >
      <span className="[grid-area:1/1]">{children}</span>
    </span>
  )
}

// Ticking one candidate redraws its row alone.
const CandidateRow = memo(function CandidateRow({
  candidate,
  isExcluded,
  widest,
}: {
  candidate: SpikeCandidate
  isExcluded: boolean
  widest: ColumnTexts
}) {
  const { point_index: index, severity } = candidate
  return (
    <div
      data-slot="spike-candidate"
      className={mergeClassNames(
        'flex flex-wrap items-center gap-2 rounded px-2 py-1.5 text-xs',
        isExcluded ? 'opacity-50' : 'hover:bg-accent/50',
      )}
    >
      <Checkbox
        className="size-3.5"
        checked={!isExcluded}
        aria-label={`#${index}`}
        onCheckedChange={() => useEditorStore.getState().toggleSpikeExcluded(index)}
      />
      <ColumnCell widest={widest.index} className="min-w-12 font-mono text-muted-foreground">
        {indexText(candidate)}
      </ColumnCell>
      <ColumnCell
        slot="spike-speed"
        widest={widest.speed}
        className={mergeClassNames('min-w-14 font-medium', severity > 0.5 ? 'text-red-400' : 'text-foreground')}
      >
        {impliedSpeedText(candidate.implied_speed)}
      </ColumnCell>
      <div className="h-1.5 min-w-8 flex-1 overflow-hidden rounded-full bg-muted">
        <div
          data-slot="spike-severity"
          className="h-full rounded-full"
          style={{ width: `${Math.round(severity * 100)}%`, backgroundColor: severityColour(severity) }}
        />
      </div>
      <ColumnCell slot="spike-distances" widest={widest.distances} className="ml-auto min-w-20 text-right text-muted-foreground">
        {distancesText(candidate)}
      </ColumnCell>
    </div>
  )
})

// Rows are built a batch at a time, as far as the list is scrolled and a little beyond: a long
// track has a thousand candidates and more, and each row's checkbox costs a style recalculation,
// which for all of them at once would hold the first frame for a second or more.
const ROWS_PER_BATCH = 50
// How close to the end of the rows built so far the list may come before the next batch.
const ROWS_AHEAD_PX = 300

function useRowsInView(list: RefObject<HTMLDivElement | null>, candidates: readonly SpikeCandidate[]) {
  const [built, setBuilt] = useState({ of: candidates, count: ROWS_PER_BATCH })
  const count = built.of === candidates ? built.count : ROWS_PER_BATCH
  const buildMore = () => {
    const element = list.current
    // A list that is not laid out has nothing to fill.
    if (element === null || element.clientHeight === 0 || count >= candidates.length) return
    if (element.scrollTop + element.clientHeight + ROWS_AHEAD_PX < element.scrollHeight) return
    setBuilt({ of: candidates, count: count + ROWS_PER_BATCH })
  }
  // Until the rows fill the list's height and the margin below it: each commit measures the list
  // and asks for one more batch while it is short, before the frame is painted.
  // eslint-disable-next-line react-hooks/set-state-in-effect
  useLayoutEffect(buildMore)
  return { count, buildMore }
}

// Detection and review of GPS spikes beside the map.
export function SpikeDetectionPanel() {
  const { t } = useTranslation()
  // Starts afresh whenever the panel is built: each time the tool is chosen and after every
  // reload of the track's points.
  const [sensitivity, setSensitivity] = useState(50)
  const candidates = useEditorStore((state) => state.spikeCandidates)
  const excluded = useEditorStore((state) => state.spikesExcluded)
  const isDetecting = useEditorStore((state) => state.isDetectingSpikes)
  // A second Remove All before the answer would send the same indices again, which by then name
  // other, good points.
  const [isRemoving, setIsRemoving] = useState(false)
  const removing = useRef(false)
  const maxSpeedMs = maxSpeedForSensitivity(sensitivity)
  const selectedCount = selectedCandidates(candidates, excluded).length
  const list = useRef<HTMLDivElement>(null)
  const rows = useRowsInView(list, candidates)
  const widest = useMemo(() => longestTexts(candidates), [candidates])

  const removeAll = async () => {
    if (removing.current) return
    removing.current = true
    setIsRemoving(true)
    try {
      await removeSpikes()
    } finally {
      removing.current = false
      setIsRemoving(false)
    }
  }

  return (
    <aside
      data-slot="spike-detection-panel"
      className="flex w-80 max-w-[50%] min-h-0 shrink-0 flex-col overflow-y-auto border-l bg-card"
    >
      <div className="flex items-center gap-2 border-b px-3 py-2">
        <RadarIcon className="size-4 text-muted-foreground" aria-hidden />
        <h2 className="flex-1 text-sm font-semibold">{t('editing.spike_detection.title')}</h2>
        <Button variant="ghost" size="icon" className="size-6" aria-label={t('common.cancel')} onClick={cancelSpikeDetection}>
          <XIcon className="size-3.5" aria-hidden />
        </Button>
      </div>

      <div className="flex flex-col gap-3 border-b px-3 py-3">
        <div className="flex items-center justify-between text-xs text-muted-foreground">
          <span>{t('editing.spike_detection.sensitivity')}</span>
          <span>{t('editing.spike_detection.max_speed', { kmh: kilometresPerHour(maxSpeedMs) })}</span>
        </div>
        <div>
          <Slider
            min={0}
            max={100}
            step={1}
            value={[sensitivity]}
            onValueChange={([value]) => setSensitivity(value)}
            aria-label={t('editing.spike_detection.sensitivity')}
          />
          <div className="mt-1 flex justify-between text-[10px] text-muted-foreground">
            <span>{t('editing.spike_detection.conservative')}</span>
            <span>{t('editing.spike_detection.aggressive')}</span>
          </div>
        </div>
        <Button size="sm" className="w-full" disabled={isDetecting} onClick={() => void detectSpikes(maxSpeedMs)}>
          {isDetecting ? (
            <>
              <LoaderCircleIcon className="size-3.5 animate-spin" aria-hidden />
              {t('editing.spike_detection.detecting')}
            </>
          ) : (
            t('editing.spike_detection.detect_button')
          )}
        </Button>
      </div>

      <div
        ref={list}
        data-slot="spike-candidates"
        className="min-h-12 flex-1 overflow-y-auto p-2"
        onScroll={rows.buildMore}
      >
        {candidates.length === 0 ? (
          <p className="py-4 text-center text-xs text-muted-foreground">
            {isDetecting ? t('editing.spike_detection.analyzing') : t('editing.spike_detection.empty_prompt')}
          </p>
        ) : (
          candidates.slice(0, rows.count).map((candidate) => (
            <CandidateRow
              key={candidate.point_index}
              candidate={candidate}
              isExcluded={excluded.has(candidate.point_index)}
              widest={widest}
            />
          ))
        )}
      </div>

      {candidates.length > 0 && (
        <div className="flex flex-col gap-2 border-t px-3 py-3">
          <p className="text-xs text-muted-foreground">
            {t('editing.spike_detection.selected_summary', { count: selectedCount })}
          </p>
          <div className="flex gap-2">
            <Button variant="outline" size="sm" className="h-auto min-h-8 flex-1 whitespace-normal" onClick={cancelSpikeDetection}>
              {t('common.cancel')}
            </Button>
            <Button
              variant="destructive"
              size="sm"
              className="h-auto min-h-8 flex-1 whitespace-normal"
              disabled={selectedCount === 0 || isRemoving}
              onClick={() => void removeAll()}
            >
              {t('editing.spike_detection.remove_all')}
            </Button>
          </div>
        </div>
      )}
    </aside>
  )
}
