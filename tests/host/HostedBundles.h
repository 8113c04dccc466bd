/*
 * Loads the built VST3 and LV2 bundles into plug-in instances through JUCE's hosting formats, at
 * the shared test rate of 44100 Hz and block size of 512 that the host tests also use when they
 * drive processBlock. Each loader takes the first description found and returns null when there is
 * none, so callers must check the result before use.
 */
#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace tw::test
{
// Loads the built bundles through JUCE's own hosting code, as a DAW would.
inline constexpr double sampleRate = 44100.0;
inline constexpr int blockSize = 512;

inline std::unique_ptr<juce::AudioPluginInstance> loadVst3()
{
    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> found;
    format.findAllTypesForFile (found, TW_VST3_BUNDLE);
    if (found.isEmpty())
        return nullptr;

    juce::String error;
    return format.createInstanceFromDescription (*found[0], sampleRate, blockSize, error);
}

inline std::unique_ptr<juce::AudioPluginInstance> loadLv2()
{
    static juce::LV2PluginFormat format;
    const juce::File bundle (TW_LV2_BUNDLE);
    const auto uris = format.searchPathsForPlugins (
        juce::FileSearchPath (bundle.getParentDirectory().getFullPathName()), false, false);

    juce::OwnedArray<juce::PluginDescription> found;
    // Only URIs containing that name are described, so other plug-ins found in the bundle's parent
    // folder are skipped.
    for (const auto& uri : uris)
        if (uri.containsIgnoreCase ("tanglewave"))
            format.findAllTypesForFile (found, uri);
    if (found.isEmpty())
        return nullptr;

    juce::String error;
    return format.createInstanceFromDescription (*found[0], sampleRate, blockSize, error);
}

} // namespace tw::test
