#pragma once

#include <juce_core/juce_core.h>

namespace HostText
{
/** A label's value text as hosts and the manual show it: a space between the number and its unit
    ("632Hz" becomes "632 Hz"), and with signed a "+" before a value above zero ("+3.8 dB"). A text
    that does not start with a number, or whose unit already stands apart, keeps its form. */
[[nodiscard]] juce::String fromValueText (const juce::String& valueText, bool isSigned = false);
} // namespace HostText
