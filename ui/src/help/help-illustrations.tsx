import type { ReactNode } from 'react'
import type { HelpCardId } from '@/help/help-cards'

// Small drawings of what each tool does to a track. Their few labels are the same in every
// language: they name parts of the drawing, like the letters on a map legend.

const line = 'fill-none stroke-primary'
const faint = 'fill-none stroke-muted-foreground opacity-40'
const label = 'text-[10px] font-medium'

const points = (list: ReadonlyArray<readonly [number, number]>) => list.map(([x, y]) => `${x},${y}`).join(' ')

function Scissors({ x, y }: { x: number; y: number }) {
  return (
    <g>
      <circle cx={x} cy={y} r={4} className="fill-destructive" />
      <text x={x} y={y - 10} textAnchor="middle" className="fill-destructive text-[14px]">
        ✂
      </text>
    </g>
  )
}

const drawings: Record<HelpCardId, ReactNode> = {
  'trim-start': (
    <>
      <polyline points={points([[10, 66], [35, 58], [60, 56], [90, 40]])} strokeWidth={2} strokeDasharray="4 4" className={faint} />
      <polyline
        points={points([[90, 40], [120, 54], [150, 30], [180, 48], [210, 24], [240, 44], [270, 32]])}
        strokeWidth={3}
        strokeLinejoin="round"
        className={line}
      />
      <Scissors x={90} y={40} />
    </>
  ),
  'trim-end': (
    <>
      <polyline
        points={points([[10, 32], [40, 44], [70, 24], [100, 48], [130, 30], [160, 54], [190, 40]])}
        strokeWidth={3}
        strokeLinejoin="round"
        className={line}
      />
      <polyline points={points([[190, 40], [220, 56], [245, 58], [270, 66]])} strokeWidth={2} strokeDasharray="4 4" className={faint} />
      <Scissors x={190} y={40} />
    </>
  ),
  crop: (
    <>
      <polyline points={points([[10, 48], [45, 40], [80, 44]])} strokeWidth={3} strokeLinejoin="round" className={line} />
      <polyline
        points={points([[80, 44], [110, 18], [140, 58], [170, 22], [200, 44]])}
        strokeWidth={2}
        strokeDasharray="5 4"
        strokeLinejoin="round"
        className="fill-none stroke-destructive opacity-60"
      />
      <polyline points={points([[200, 44], [235, 40], [270, 48]])} strokeWidth={3} strokeLinejoin="round" className={line} />
      <circle cx={80} cy={44} r={4} className="fill-destructive" />
      <circle cx={200} cy={44} r={4} className="fill-destructive" />
    </>
  ),
  split: (
    <>
      <polyline points={points([[10, 44], [60, 38], [100, 46], [140, 40]])} strokeWidth={3} strokeLinejoin="round" className={line} />
      <line x1={140} y1={40} x2={240} y2={20} strokeWidth={3} strokeLinecap="round" className="stroke-chart-1" />
      <line x1={140} y1={40} x2={240} y2={60} strokeWidth={3} strokeLinecap="round" className="stroke-chart-2" />
      <circle cx={140} cy={40} r={5} className="fill-primary" />
      <text x={240} y={12} textAnchor="middle" className={`${label} fill-chart-1`}>
        Part 1
      </text>
      <text x={240} y={76} textAnchor="middle" className={`${label} fill-chart-2`}>
        Part 2
      </text>
    </>
  ),
  'remove-points': (() => {
    const track = [[20, 50], [60, 26], [100, 54], [140, 22], [180, 52], [220, 28], [260, 46]] as const
    return (
      <>
        <polyline points={points(track)} strokeWidth={1.5} strokeLinejoin="round" className={line} />
        {track.map(([x, y], n) =>
          n % 2 === 0 ? (
            <circle key={x} cx={x} cy={y} r={3.5} className="fill-primary" />
          ) : (
            <g key={x}>
              <circle cx={x} cy={y} r={8} className="fill-destructive opacity-25" />
              <text x={x} y={y + 4} textAnchor="middle" className="fill-destructive text-[12px] font-bold">
                x
              </text>
            </g>
          ),
        )}
      </>
    )
  })(),
  'spike-detection': (
    <>
      <polyline
        points={points([[10, 56], [40, 54], [66, 56], [74, 56], [80, 14], [86, 56], [120, 54], [150, 57], [158, 57], [164, 18], [170, 56], [205, 55]])}
        strokeWidth={1.5}
        strokeLinejoin="round"
        className={line}
      />
      <circle cx={80} cy={14} r={7} strokeWidth={1.5} className="fill-none stroke-destructive" />
      <circle cx={164} cy={18} r={7} strokeWidth={1.5} className="fill-none stroke-destructive" />
      <circle cx={240} cy={36} r={14} strokeWidth={3} className="fill-none stroke-muted-foreground" />
      <line x1={250} y1={46} x2={266} y2={62} strokeWidth={4} strokeLinecap="round" className="stroke-muted-foreground" />
    </>
  ),
  merge: (
    <>
      <line x1={10} y1={24} x2={100} y2={24} strokeWidth={3} className="stroke-chart-1" />
      <line x1={10} y1={56} x2={100} y2={56} strokeWidth={3} className="stroke-chart-4" />
      <line x1={100} y1={24} x2={150} y2={40} strokeWidth={1.5} strokeDasharray="4 3" className="stroke-chart-1" />
      <line x1={100} y1={56} x2={150} y2={40} strokeWidth={1.5} strokeDasharray="4 3" className="stroke-chart-4" />
      <line x1={150} y1={40} x2={270} y2={40} strokeWidth={4} strokeLinecap="round" className="stroke-chart-2" />
      <circle cx={150} cy={40} r={4} className="fill-chart-2" />
      <text x={10} y={15} className={`${label} fill-chart-1`}>
        Track A
      </text>
      <text x={10} y={73} className={`${label} fill-chart-4`}>
        Track B
      </text>
      <text x={210} y={31} textAnchor="middle" className={`${label} fill-chart-2`}>
        Merged
      </text>
    </>
  ),
  export: (
    <>
      <path d="M120 4 H150 L162 16 V52 H120 Z" strokeWidth={2} strokeLinejoin="round" className={line} />
      <path d="M150 4 V16 H162" strokeWidth={2} strokeLinejoin="round" className={line} />
      <text x={141} y={37} textAnchor="middle" className="fill-primary text-[11px] font-bold">
        GPX
      </text>
      <line x1={141} y1={52} x2={141} y2={74} strokeWidth={2.5} strokeLinecap="round" className="stroke-primary" />
      <polyline points={points([[134, 67], [141, 75], [148, 67]])} strokeWidth={2.5} strokeLinecap="round" strokeLinejoin="round" className={line} />
    </>
  ),
}

export function HelpIllustration({ id }: { id: HelpCardId }) {
  return (
    <svg viewBox="0 0 280 80" className="h-auto w-full" aria-hidden data-slot="help-illustration">
      {drawings[id]}
    </svg>
  )
}
