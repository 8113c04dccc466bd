#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <mutex>

/**
    What a host thread needs to write the state document or name the program without touching the
    message thread's objects: a copy of the state tree as the last restore left it, and the current
    preset's names. The message thread publishes them; any thread reads them. The mutex guards only
    the copying, never a wait for another thread.
*/
class StateSnapshot
{
public:
    /** The state tree as it is now (a deep copy is kept). */
    void publishTree (const juce::ValueTree& state);

    /** The current preset as the state document names it ("LoadedPreset") and as hosts show it. */
    void publishPreset (const juce::String& loadedPreset, const juce::String& displayName);

    /** A deep copy of the published tree. */
    [[nodiscard]] juce::ValueTree copyTree() const;
    [[nodiscard]] juce::String getLoadedPreset() const;
    [[nodiscard]] juce::String getDisplayName() const;

private:
    mutable std::mutex mutex;
    juce::ValueTree tree;
    juce::String loadedPreset, displayName;
};
