import { invoke } from '@/bridge/bridge'

// The operating system's locale, such as "de-DE", or null when it has none.
export function osLocale(): Promise<unknown> {
  return invoke('plugin:os|locale')
}

// The platform name, such as "linux".
export function osPlatform(): Promise<unknown> {
  return invoke('plugin:os|platform')
}
