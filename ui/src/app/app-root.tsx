import { lazy, Suspense, useCallback, useEffect, useState } from 'react'
import { commandClient } from '@/commands/command-client'
import { SidebarProvider } from '@/components/ui/sidebar'
import { Toaster } from '@/components/ui/toaster'
import { announceRestoredTracks } from '@/files/restore-open-tracks'
import { useFileImport } from '@/files/use-file-import'
import { HelpSheet } from '@/help/help-sheet'
import { PostTourDialog } from '@/onboarding/post-tour-dialog'
import { WelcomeDialog } from '@/onboarding/welcome-dialog'
import { UpdateNotifier } from '@/settings/update-notifier'
import { useOnboardingFlag } from '@/settings/use-onboarding-flag'
import { useRecentFiles } from '@/settings/use-recent-files'
import { useFileListStore } from '@/stores/file-list-store'
import { useOnboardingStore } from '@/stores/onboarding-store'
import { AppSidebar } from '@/workspace/app-sidebar'
import { preloadTrackViews } from '@/workspace/track-views'
import { TrackWorkspace } from '@/workspace/track-workspace'

const GuidedTour = lazy(() => import('@/onboarding/guided-tour'))
// Opened now and then; not part of the first screen.
const SettingsDialog = lazy(async () => ({ default: (await import('@/settings/settings-dialog')).SettingsDialog }))

function useHelpShortcut() {
  useEffect(() => {
    const onKeyDown = (event: KeyboardEvent) => {
      if (event.key !== 'F1') return
      event.preventDefault()
      // A held key repeats its press; the sheet toggles once per press.
      if (event.repeat) return
      const onboarding = useOnboardingStore.getState()
      onboarding.setHelpOpen(!onboarding.isHelpOpen)
    }
    document.addEventListener('keydown', onKeyDown)
    return () => document.removeEventListener('keydown', onKeyDown)
  }, [])
}

export function AppRoot() {
  const [settingsOpen, setSettingsOpen] = useState(false)
  const [postTourOpen, setPostTourOpen] = useState(false)
  const [demoTrackId, setDemoTrackId] = useState<string | null>(null)
  const sidebarOpen = useFileListStore((state) => state.sidebarOpen)
  const setSidebarOpen = useFileListStore((state) => state.setSidebarOpen)
  const showWelcome = useOnboardingStore((state) => state.showWelcome)
  const isTourActive = useOnboardingStore((state) => state.isTourActive)
  const setShowWelcome = useOnboardingStore((state) => state.setShowWelcome)
  const setTourActive = useOnboardingStore((state) => state.setTourActive)

  const { markComplete } = useOnboardingFlag(useCallback(() => setShowWelcome(true), [setShowWelcome]))
  const { recentFiles, addRecent } = useRecentFiles()
  const { importViaDialog, reopenRecent, isDragging } = useFileImport((path, name) => {
    void addRecent({ path, name, lastOpened: new Date().toISOString() })
  })
  useHelpShortcut()
  useEffect(announceRestoredTracks, [])
  useEffect(() => {
    // Once the first screen is up and settled, not while it is being built.
    const timer = setTimeout(preloadTrackViews, 1500)
    return () => clearTimeout(timer)
  }, [])

  const forgetDemoTrack = () => {
    setPostTourOpen(false)
    setDemoTrackId(null)
  }

  return (
    <SidebarProvider open={sidebarOpen} onOpenChange={setSidebarOpen} className="h-svh overflow-hidden">
      <AppSidebar
        onImportClick={() => void importViaDialog()}
        recentFiles={recentFiles}
        onReopenRecent={(path) => void reopenRecent(path)}
        onOpenSettings={() => setSettingsOpen(true)}
      />
      <TrackWorkspace isDragging={isDragging} onImportClick={() => void importViaDialog()} />
      <Toaster theme="dark" position="bottom-right" richColors />
      <HelpSheet />
      <UpdateNotifier />
      {showWelcome && (
        <WelcomeDialog
          onStartTour={() => {
            void markComplete()
            setShowWelcome(false)
            setTourActive(true)
          }}
          onSkip={() => {
            void markComplete()
            setShowWelcome(false)
          }}
        />
      )}
      {isTourActive && (
        <Suspense fallback={null}>
          <GuidedTour
            onComplete={(id) => {
              setTourActive(false)
              if (id !== null) {
                setDemoTrackId(id)
                setPostTourOpen(true)
              }
            }}
          />
        </Suspense>
      )}
      {postTourOpen && demoTrackId !== null && (
        <PostTourDialog
          onKeep={forgetDemoTrack}
          onStartFresh={async () => {
            try {
              await commandClient.closeFile(demoTrackId)
            } catch {
              // The demo track is taken off the list all the same.
            }
            useFileListStore.getState().removeFile(demoTrackId)
            forgetDemoTrack()
          }}
        />
      )}
      {settingsOpen && (
        <Suspense fallback={null}>
          <SettingsDialog onClose={() => setSettingsOpen(false)} />
        </Suspense>
      )}
    </SidebarProvider>
  )
}
