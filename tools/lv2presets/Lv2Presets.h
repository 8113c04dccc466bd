#pragma once

#include <juce_core/juce_core.h>

#include <vector>

class PluginProcessor;

/**
    The factory library as LV2 presets of the plug-in's bundle. Each preset carries the plug-in's
    whole state as JUCE's LV2 wrapper stores and restores it: the getStateInformation blob, in
    JUCE's own base-64 form, as an atom:String under <plug-in URI>:StateString. The state is the
    one the processor writes after the browser has loaded that preset, so a host that applies the
    preset ends with that preset current and unmodified.

    Preset URIs are <plug-in URI>/preset/<stem>, where the stem is the preset's file name without
    its extension ("cowboy_bebop" for "Cowboy bebop"). Sessions keep the URI of the last preset,
    so a stem never changes once shipped.
*/
namespace lv2presets
{
/** The Turtle file in the bundle that holds every preset. */
inline constexpr const char* presetsFileName = "presets.ttl";
/** Appended to the plug-in URI: the state key of JUCE's LV2 wrapper (juce_LV2_Client.cpp). */
inline constexpr const char* stateKeySuffix = ":StateString";

struct FactoryPresetState
{
    juce::String name;
    /** Full category path with "//" between levels; empty for the presets of the root. */
    juce::String category;
    /** What getStateInformation writes right after the browser loaded the preset. */
    juce::MemoryBlock state;
};

/** <plug-in URI>/preset/<file-name stem>; empty when the stem holds characters that a URI path
    segment cannot carry as they are. */
[[nodiscard]] juce::String makePresetUri (const juce::String& pluginUri, const juce::String& presetName);

[[nodiscard]] juce::String makeStateKey (const juce::String& pluginUri);

/** Loads every preset of the compiled factory library into the processor as the browser does and
    takes its state, in registration order. Problems are appended to errors. */
[[nodiscard]] std::vector<FactoryPresetState> captureFactoryPresets (PluginProcessor& processor,
                                                                     juce::StringArray& errors);

/** The content of presets.ttl: the state key's declaration, then one pset:Preset per preset. */
[[nodiscard]] juce::String makePresetsTurtle (const juce::String& pluginUri,
                                              const std::vector<FactoryPresetState>& presets);

/** The manifest's entries that point hosts at presets.ttl, one per preset. */
[[nodiscard]] juce::String makeManifestEntries (const juce::String& pluginUri,
                                                const std::vector<FactoryPresetState>& presets);

/** Writes presets.ttl into the bundle and appends the entries to the manifest that JUCE wrote.
    Refuses a manifest that lacks JUCE's prefixes or already lists presets.ttl. */
[[nodiscard]] bool writeBundle (const juce::File& bundle, const juce::String& pluginUri,
                                const std::vector<FactoryPresetState>& presets, juce::StringArray& errors);

} // namespace lv2presets
