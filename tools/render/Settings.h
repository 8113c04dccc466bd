#pragma once

#include "CommandLine.h"

class PluginProcessor;

namespace tw::render
{
/** Loads the preset the options name (or keeps the plug-in's default) and applies every --set
    after it; presetName receives the name the summary shows. Message thread. */
Outcome configure (PluginProcessor& processor, const Options& options, juce::String& presetName);

} // namespace tw::render
