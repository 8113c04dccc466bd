#include "MessageThreadHandoff.h"

#include <condition_variable>
#include <mutex>
#include <thread>

namespace MessageThreadHandoff
{
bool isMessageThreadOrNone() noexcept
{
    auto* mm = juce::MessageManager::getInstanceWithoutCreating();
    return mm == nullptr || mm->isThisTheMessageThread();
}

bool run (std::function<void()> fn)
{
    if (isMessageThreadOrNone())
    {
        fn();
        return true;
    }

    // Shared with the posted message, which may run after this call has returned (it then finds
    // the job claimed and does nothing).
    struct Job
    {
        std::function<void()> fn;
        std::atomic<bool> claimed { false };
        juce::WaitableEvent done;
    };
    auto job = std::make_shared<Job>();
    job->fn = std::move (fn);

    const auto posted = juce::MessageManager::callAsync (
        [job]
        {
            if (!job->claimed.exchange (true))
            {
                job->fn();
                job->done.signal();
            }
        });

    if (posted && job->done.wait (timeoutMs))
        return true;

    if (!job->claimed.exchange (true))
    {
        job->fn();
        return false;
    }

    // The message thread started it just now: it finishes without waiting for anyone.
    job->done.wait (-1);
    return true;
}

void BoundedHold::hold()
{
    auto* mm = juce::MessageManager::getInstanceWithoutCreating();
    if (held || mm == nullptr || mm->isThisTheMessageThread() || mm->currentThreadHasLockedMessageManager())
        return;

    // A fresh lock each time: an abort that comes too late must not cut the next wait short.
    lock.emplace();

    std::mutex mutex;
    std::condition_variable finished;
    auto done = false;
    std::thread watchdog (
        [&]
        {
            std::unique_lock<std::mutex> guard (mutex);
            if (!finished.wait_for (guard, std::chrono::milliseconds (timeoutMs), [&] { return done; }))
                lock->abort();
        });

    held = lock->tryEnter();

    {
        const std::lock_guard<std::mutex> guard (mutex);
        done = true;
    }
    finished.notify_all();
    watchdog.join();
}

void BoundedHold::release() noexcept
{
    if (held)
        lock->exit();
    held = false;
}
} // namespace MessageThreadHandoff
