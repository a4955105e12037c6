/*
 * Runs a callable on a pthread with a chosen stack size, blocks until it ends, and turns a failure
 * into an exit status and a message. The task record lives on the caller's stack, which works
 * because the caller joins the thread before it reads the record or returns.
 */
#include "shell/startup_thread.h"

#include <pthread.h>

#include <exception>

#include "support/file_io.h"

namespace cobblestrand::shell {
namespace {

struct StartupTask {
    const std::function<void()>* build;
    std::optional<std::string> failure;
};

void* run_task(void* argument) {
    auto* task = static_cast<StartupTask*>(argument);
    pthread_setname_np(pthread_self(), "app-context");
    // An exception that left the thread's start function would end the whole process, so it is
    // kept as text for the caller.
    try {
        (*task->build)();
    } catch (const std::exception& error) {
        task->failure = error.what();
    } catch (...) {
        task->failure = "an unknown error";
    }
    return nullptr;
}

}  // namespace

std::optional<StartupFailure> run_on_startup_thread(const std::function<void()>& build,
                                                    std::size_t stack_bytes) {
    StartupTask task{&build, std::nullopt};
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    // The pthread calls return their error number instead of setting errno. A refused stack size
    // skips the creation and is reported the same way.
    int error = pthread_attr_setstacksize(&attributes, stack_bytes);
    pthread_t thread{};
    if (error == 0) {
        error = pthread_create(&thread, &attributes, &run_task, &task);
    }
    pthread_attr_destroy(&attributes);
    if (error != 0) {
        return StartupFailure{
            1, "unable to create thread with 8MiB stack: " + support::system_error_text(error)};
    }
    pthread_join(thread, nullptr);
    if (task.failure) {
        return StartupFailure{kContextFailureStatus,
                              "error while creating the application context: " + *task.failure};
    }
    return std::nullopt;
}

}  // namespace cobblestrand::shell
