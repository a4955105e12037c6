import { Toaster } from '@/components/ui/toaster'

// The root of the page. The sidebar, the workspace and the dialogs are placed here as they come.
export function AppRoot() {
  return <Toaster theme="dark" position="bottom-right" richColors />
}
