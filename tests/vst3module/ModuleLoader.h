// The plug-in's VST3 module loaded through JUCE's hosting code, as a DAW loads it, from the bundle
// the test run names in $TW_VST3_BUNDLE.
#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

namespace tw::test
{
/** A folder or file named by the environment. Wine runs the Windows build with Unix paths in its
    environment; its drive Z: is the Unix root. */
inline juce::File fileFromEnvironment (const char* name)
{
    auto path = juce::SystemStats::getEnvironmentVariable (name, {});
#if JUCE_WINDOWS
    if (path.startsWithChar ('/'))
        path = "Z:" + path.replaceCharacter ('/', '\\');
#endif
    return path.isEmpty() ? juce::File() : juce::File (path);
}

/** An instance of the one plug-in in the module, or nullptr when there is none. */
inline std::unique_ptr<juce::AudioPluginInstance> loadModule (double sampleRate, int blockSize)
{
    auto module = fileFromEnvironment ("TW_VST3_BUNDLE");
#if JUCE_WINDOWS
    // JUCE 7.0.5's Windows host opens the module file inside the bundle, not the bundle's folder.
    if (module.isDirectory())
        module = module.getChildFile ("Contents/x86_64-win").getChildFile (module.getFileName());
#endif
    if (!module.exists())
        return nullptr;

    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> found;
    format.findAllTypesForFile (found, module.getFullPathName());
    if (found.size() != 1)
        return nullptr;

    juce::String error;
    return format.createInstanceFromDescription (*found[0], sampleRate, blockSize, error);
}
} // namespace tw::test
