#pragma once

#include "PluginProcessor.h"

/** The processor's stages, for tests that look inside: the processor befriends this one struct,
    which only the tests define. */
struct ProcessorInspector
{
    static auto& driver (PluginProcessor& p) noexcept { return p.driver; }
    static auto& chain (PluginProcessor& p) noexcept { return p.chain; }
    static auto& lowCut (PluginProcessor& p) noexcept { return p.lowCut; }
    static auto& mixer (PluginProcessor& p) noexcept { return p.mixer; }
    static auto& output (PluginProcessor& p) noexcept { return p.output; }
    static auto& oscSwitch (PluginProcessor& p) noexcept { return p.oscSwitch; }
};
