import { Skeleton } from '@/components/ui/skeleton'

// Shown while a track's points load, and while the code of the track's views arrives.
export function LoadingPlaceholder() {
  return (
    <div data-slot="workspace-loading" className="flex min-h-0 flex-1 flex-col gap-2 p-4">
      <Skeleton className="h-10 w-full" />
      <Skeleton className="w-full flex-1" />
    </div>
  )
}
