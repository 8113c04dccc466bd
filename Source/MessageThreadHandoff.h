#pragma once

#include <juce_events/juce_events.h>

#include <functional>
#include <optional>

/**
    Message-thread work for callers on other threads that must never wait for it without bound.

    Hosts create, restore, save and destroy the plug-in from threads of their own; hosts that attach
    no run loop to it leave JUCE to run its own message thread beside them, which runs the parameter
    tree's and the processor's timers, the editor and the undo history. Some hosts also build the
    plug-in on a worker while their own message thread waits for that worker: a caller that waited
    for the message thread there would wait forever. So every wait here is bounded; when it runs
    out, the message thread is evidently stuck (most likely waiting for the caller) and the work
    goes ahead on the calling thread.
*/
namespace MessageThreadHandoff
{
/** How long a host thread waits for the message thread before it goes ahead on its own. */
inline constexpr int timeoutMs = 1000;

/** True on the message thread, and when there is no message manager at all. */
[[nodiscard]] bool isMessageThreadOrNone() noexcept;

/** Runs fn on the message thread and waits for it; when the message thread has not started it
    within timeoutMs, runs it on the calling thread instead. It runs exactly once either way, and
    has finished when this returns. True when it ran on the message thread. */
bool run (std::function<void()> fn);

/** While held, the message thread sits between two of its messages (a MessageManager lock), if it
    could be had within timeoutMs. Does nothing on the message thread or without a message manager. */
class BoundedHold
{
public:
    BoundedHold() { hold(); }
    ~BoundedHold() { release(); }

    void hold();
    void release() noexcept;

private:
    std::optional<juce::MessageManager::Lock> lock;
    bool held = false;

    JUCE_DECLARE_NON_COPYABLE (BoundedHold)
};
} // namespace MessageThreadHandoff
