/*
 * Publishes and reads the snapshot under one mutex, each call holding it only for a copy or an
 * assignment, so readers on any thread get values of their own.
 */
#include "StateSnapshot.h"

void StateSnapshot::publishTree (const juce::ValueTree& state)
{
    // The deep copy is made before locking, so the lock covers only the move.
    auto copy = state.createCopy();
    const std::lock_guard<std::mutex> guard (mutex);
    tree = std::move (copy);
}

void StateSnapshot::publishPreset (const juce::String& newLoadedPreset, const juce::String& newDisplayName)
{
    const std::lock_guard<std::mutex> guard (mutex);
    loadedPreset = newLoadedPreset;
    displayName = newDisplayName;
}

juce::ValueTree StateSnapshot::copyTree() const
{
    const std::lock_guard<std::mutex> guard (mutex);
    return tree.createCopy();
}

juce::String StateSnapshot::getLoadedPreset() const
{
    const std::lock_guard<std::mutex> guard (mutex);
    return loadedPreset;
}

juce::String StateSnapshot::getDisplayName() const
{
    const std::lock_guard<std::mutex> guard (mutex);
    return displayName;
}
