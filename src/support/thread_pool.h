// A fixed set of worker threads that run submitted tasks in order of submission.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace cobblestrand::support {

class ThreadPool {
  public:
    explicit ThreadPool(std::size_t worker_count);
    ~ThreadPool();  // finishes the queued tasks, then joins the workers

    ThreadPool(const ThreadPool&) = delete;
    ThreadPool& operator=(const ThreadPool&) = delete;

    // Queues a task. A task must not throw; one that does is stopped at the worker's edge so that
    // the worker lives on.
    void submit(std::function<void()> task);

    std::size_t worker_count() const { return workers_.size(); }

  private:
    void work();

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::function<void()>> queue_;
    bool stopping_ = false;
    std::vector<std::thread> workers_;
};

}  // namespace cobblestrand::support
