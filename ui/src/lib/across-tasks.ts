// Long work on the page's one thread, done a piece at a time: between pieces the page draws its
// frames and answers the pointer. The work is a generator that yields after each piece; pieces run
// one after another within a task until it has taken about TASK_BUDGET_MS, then the next task
// goes on. `isWanted` is asked before each task: once it says no, the work stops and gives null.
const TASK_BUDGET_MS = 24

function nextTask(): Promise<void> {
  return new Promise((resolve) => {
    const channel = new MessageChannel()
    channel.port1.onmessage = () => {
      channel.port1.close()
      resolve()
    }
    channel.port2.postMessage(null)
  })
}

export async function acrossTasks<T>(steps: Generator<void, T>, isWanted: () => boolean): Promise<T | null> {
  let started = performance.now()
  for (;;) {
    const step = steps.next()
    if (step.done) return step.value
    if (performance.now() - started < TASK_BUDGET_MS) continue
    await nextTask()
    if (!isWanted()) return null
    started = performance.now()
  }
}
