// Text a host hands over for a parameter (typed into a generic editor, sent by a control surface):
// every parameter reads it as a value inside its range, whose own text reads back to that value.
#include "FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    // Hosts pass text as JUCE strings, which are always well-formed.
    if (!qmrk_gui::isValidUtf8Text (data, size))
        return 0;

    const auto text = juce::String::fromUTF8 (reinterpret_cast<const char*> (data), static_cast<int> (size));
    for (auto* parameter : tw::fuzz::processor().getParameters())
    {
        const auto value = parameter->getValueForText (text);
        if (!(value >= 0.0f && value <= 1.0f))
            __builtin_trap();

        const auto shown = parameter->getText (value, 0);
        if (shown.isEmpty() || parameter->getText (parameter->getValueForText (shown), 0) != shown)
            __builtin_trap();
    }
    return 0;
}
