// What hosts show of the parameters' values: the stage arguments' own texts for the values the
// dispatch would give them, and the way back from a typed text.
#include "HostText.h"

#include "PluginProcessor.h"

juce::String HostText::fromValueText (const juce::String& valueText, bool isSigned)
{
    const auto number = valueText.initialSectionContainingOnly ("+-0123456789.");
    const auto unit = valueText.substring (number.length());
    if (number.isEmpty())
        return valueText;

    const auto sign =
        isSigned && !number.startsWithChar ('-') && !number.startsWithChar ('+') && number.containsAnyOf ("123456789")
            ? "+"
            : "";
    const auto gap = unit.isEmpty() || unit.startsWithChar (' ') ? "" : " ";
    return sign + number + gap + unit;
}

juce::String PluginProcessor::getHostText (ParameterRef ref, float value) const
{
    const auto* row = ModelTree::find (ref);
    if (row == nullptr)
        return {};

    if (row->form == ParameterForm::layers)
        return juce::String (juce::jlimit (ModelTree::minLayers, ModelTree::maxLayers, juce::roundToInt (value)));

    const auto* arg = shownArgument (ref);
    if (arg == nullptr)
        return {};

    if (row->form == ParameterForm::toggle)
        return arg->getValueText (value >= 0.5f ? 1.0f : 0.0f, row->labelDecimals);

    // As the dispatch sets it: mapped onto the argument's range and clamped there.
    const auto plain = arg->clampToRange (arg->fromNormalised (juce::jlimit (0.0f, 1.0f, value)));
    const auto isSigned = arg->fromNormalised (0.0f) < 0.0f;
    return HostText::fromValueText (arg->getValueText (plain, row->labelDecimals), isSigned);
}

float PluginProcessor::getHostValue (ParameterRef ref, const juce::String& text) const
{
    const auto* row = ModelTree::find (ref);
    if (row == nullptr)
        return 0.0f;

    const auto* current = model.getRawParameterValue (juce::String (row->id.data(), row->id.size()));
    const auto unchanged = current != nullptr ? current->load() : 0.0f;

    if (row->form == ParameterForm::layers)
    {
        // A count, as the label shows it; the arguments' own reader, so no exponent reaches JUCE's.
        const auto parsed = qmrk_dsp::Arg<float>::splitNumber (text);
        if (!parsed || !(parsed->unit.isEmpty() || parsed->unit.equalsIgnoreCase ("layers")))
            return unchanged;
        return static_cast<float> (juce::roundToInt (juce::jlimit (
            static_cast<float> (ModelTree::minLayers), static_cast<float> (ModelTree::maxLayers), parsed->number)));
    }

    const auto* arg = shownArgument (ref);
    const auto plain = arg != nullptr ? arg->getValueForText (text) : std::nullopt;
    if (!plain)
        return unchanged;

    if (row->form == ParameterForm::toggle)
        return *plain >= 0.5f ? 1.0f : 0.0f;

    // The inverse of the dispatch's mapping; the parameter then snaps it to its step.
    return juce::jlimit (0.0f, 1.0f, arg->toNormalised (arg->clampToRange (*plain)));
}
