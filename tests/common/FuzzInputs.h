#pragma once

#include <juce_core/juce_core.h>

namespace tw::test
{
/** Every input kept for a fuzz target: the crash regressions (fuzz/regressions/<target>/) and the
    committed corpus (fuzz/corpus/<target>/). The ordinary tests replay them all. */
inline juce::Array<juce::File> fuzzInputs (const char* target)
{
    const auto fuzz = juce::File (TW_SOURCE_DIR).getChildFile ("fuzz");
    auto inputs = fuzz.getChildFile ("regressions").getChildFile (target).findChildFiles (juce::File::findFiles, false);
    inputs.addArray (fuzz.getChildFile ("corpus").getChildFile (target).findChildFiles (juce::File::findFiles, false));
    inputs.sort();
    return inputs;
}
} // namespace tw::test
