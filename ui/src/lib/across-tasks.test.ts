import { afterEach, describe, expect, it, vi } from 'vitest'
import { acrossTasks } from '@/lib/across-tasks'

// Steps that each take the given milliseconds of the clock, counting how far they got.
function* steps(count: number, took: number, clock: { now: number }, done: number[]) {
  for (let step = 0; step < count; step++) {
    clock.now += took
    done.push(step)
    if (step < count - 1) yield
  }
  return 'finished'
}

afterEach(() => vi.restoreAllMocks())

describe('work across tasks', () => {
  it('runs short work within one task and long work across several, to its end', async () => {
    const clock = { now: 0 }
    vi.spyOn(performance, 'now').mockImplementation(() => clock.now)
    let tasks = 0
    const done: number[] = []
    const wanted = () => {
      tasks++
      return true
    }
    expect(await acrossTasks(steps(5, 1, clock, done), wanted)).toBe('finished')
    expect(tasks).toBe(0)
    expect(await acrossTasks(steps(10, 10, clock, done), wanted)).toBe('finished')
    expect(tasks).toBeGreaterThanOrEqual(3)
    expect(done).toHaveLength(15)
  })

  it('stops at the next task once its outcome is no longer wanted', async () => {
    const clock = { now: 0 }
    vi.spyOn(performance, 'now').mockImplementation(() => clock.now)
    const done: number[] = []
    let wanted = true
    const work = acrossTasks(steps(100, 10, clock, done), () => wanted)
    wanted = false
    expect(await work).toBeNull()
    expect(done.length).toBeLessThan(100)
  })
})
