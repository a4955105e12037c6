import { useRef } from 'react'
import { Skeleton } from '@/components/ui/skeleton'
import { useKeepUpperBlockHeight } from '@/workspace/upper-block-height'

// Shown while a track's points load, and while the code of the track's views arrives.
export function LoadingPlaceholder() {
  return (
    <div data-slot="workspace-loading" className="flex min-h-0 flex-1 flex-col gap-2 p-4">
      <Skeleton className="h-10 w-full" />
      <Skeleton className="w-full flex-1" />
    </div>
  )
}

// In place of the statistics, the toolbar and the panels while the shown track's points are
// fetched again, as tall as they were; the map stays and the charts row shows a block of its own.
export function RefetchPlaceholder() {
  const block = useRef<HTMLDivElement>(null)
  useKeepUpperBlockHeight(block)
  return (
    <div ref={block} data-slot="workspace-loading" className="shrink-0 overflow-hidden px-4 pt-4 pb-2">
      <Skeleton className="h-10 w-full" />
    </div>
  )
}
