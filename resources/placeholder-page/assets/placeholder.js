// The stand-in page of a build without the front end: it shows that the window, the embedded
// files and the message bridge work, and loads one module on demand like the real front end does.
const status = document.getElementById('status')

async function showBridge() {
  const bridge = window.__COBBLESTRAND_BRIDGE__
  if (!bridge) {
    status.textContent = 'The message bridge is missing.'
    return
  }
  const { describeBuild } = await import('./placeholder-details.js')
  status.textContent = describeBuild(await bridge.invoke('self_updates_enabled', {}))
  document.documentElement.dataset.ready = 'true'
}

showBridge().catch((failure) => {
  status.textContent = 'The message bridge failed: ' + String(failure)
})
