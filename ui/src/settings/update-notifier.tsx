import { useEffect } from 'react'
import { commandClient } from '@/commands/command-client'
import { createUpdateCheck } from '@/settings/update-flow'

// Once per start of the front end; the updater and the process control are fetched only when
// they are needed, so that neither is part of the main script.
const updateCheck = createUpdateCheck({
  selfUpdatesEnabled: commandClient.selfUpdatesEnabled,
  loadUpdater: () => import('@/settings/updater-client'),
  loadProcess: () => import('@/settings/process-client'),
})

// Looks for an update when the program starts and offers it.
export function UpdateNotifier() {
  useEffect(() => updateCheck.attach(), [])
  return null
}
