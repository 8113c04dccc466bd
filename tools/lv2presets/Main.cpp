// Adds the factory presets to a built LV2 bundle, after JUCE has written its Turtle:
//   tw_lv2presets <bundle.lv2 folder> <plug-in URI>
#include "Lv2Presets.h"

#include "PluginProcessor.h"
#include "TemporaryHome.h"

#include <cstdlib>
#include <iostream>

namespace
{

int fail (const juce::StringArray& errors)
{
    for (const auto& error : errors)
        std::cerr << "tw_lv2presets: " << error << '\n';
    return 1;
}
} // namespace

int main (int argc, char* argv[])
{
    if (argc != 3)
    {
        std::cerr << "usage: tw_lv2presets <bundle.lv2 folder> <plug-in URI>\n"
                     "  Writes the factory presets into "
                  << lv2presets::presetsFileName << " and lists them in the bundle's manifest.ttl.\n";
        return 2;
    }

    const auto bundle = juce::File::getCurrentWorkingDirectory().getChildFile (juce::String::fromUTF8 (argv[1]));
    const auto pluginUri = juce::String::fromUTF8 (argv[2]);

    // The processor scans and may create the user-preset folder: during the build that happens in
    // a temporary home, never in the real one, and no user preset can shift the factory ids.
    const tw::tools::TemporaryHome home ("tw-lv2presets");
    // The processor's timer needs a message manager; nothing here opens a display.
    const juce::ScopedJuceInitialiser_GUI juceInitialiser;

    juce::StringArray errors;
    std::vector<lv2presets::FactoryPresetState> presets;
    {
        PluginProcessor processor;
        presets = lv2presets::captureFactoryPresets (processor, errors);
    }

    if (!errors.isEmpty() || !lv2presets::writeBundle (bundle, pluginUri, presets, errors))
        return fail (errors);

    std::cout << "tw_lv2presets: " << presets.size() << " factory presets written to "
              << bundle.getChildFile (lv2presets::presetsFileName).getFullPathName() << '\n';
    return 0;
}
