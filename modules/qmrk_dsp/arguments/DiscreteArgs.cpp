/*
 * Gives whole-number and list-index arguments a linear normalised scale anchored at 0 rather than
 * at the minimum. fromNormalised multiplies by the maximum, and toNormalised divides by it through
 * fractionOfMaximum, so a maximum of 0 yields 0. Each constructor ends with refreshCachedValues(),
 * because the base constructor ran the base mappings. Texts come from truncation: IntArg prints
 * the integer, and ChoiceArg looks the index up in a list it only points to.
 */
namespace qmrk_dsp
{
namespace detail
{
// plain / maximum, 0 for a maximum of 0 (a one-entry list or a 0..0 range).
template <typename SampleType>
SampleType fractionOfMaximum (SampleType plain, SampleType maximum) noexcept
{
    return maximum != SampleType() ? plain / maximum : SampleType();
}
} // namespace detail

template <typename SampleType>
IntArg<SampleType>::IntArg (int minimumValue, int maximumValue, int initialValue, const juce::String& labelName,
                            const juce::String& labelUnit)
    : Arg<SampleType> (static_cast<SampleType> (minimumValue), static_cast<SampleType> (maximumValue),
                       static_cast<SampleType> (initialValue), labelName, labelUnit)
{
    // The base constructor ran before this class existed, so its virtual calls used the base
    // mappings; this republishes the values through IntArg's.
    this->refreshCachedValues();
}

template <typename SampleType>
juce::String IntArg<SampleType>::getValueText (SampleType plain, int) const
{
    return this->integer (plain);
}

template <typename SampleType>
SampleType IntArg<SampleType>::fromNormalised (SampleType normalised) const noexcept
{
    // Range 2..8: 0.5 gives 4, and 0 gives 0, which the setter's clamp then raises to 2.
    return normalised * this->maximum;
}

template <typename SampleType>
SampleType IntArg<SampleType>::toNormalised (SampleType plain) const noexcept
{
    return detail::fractionOfMaximum (plain, this->maximum);
}

template <typename SampleType>
int IntArg<SampleType>::getIntValue() const noexcept
{
    // Reads the atomically published target, so a ramp in progress does not change the result.
    return this->truncate (this->getTarget());
}

//==============================================================================
template <typename SampleType>
ChoiceArg<SampleType>::ChoiceArg (const juce::String& labelName, const juce::StringArray* choiceNames,
                                  SampleType initialValue)
    : Arg<SampleType> (SampleType(),
                       static_cast<SampleType> (choiceNames != nullptr ? juce::jmax (0, choiceNames->size() - 1) : 0),
                       initialValue, labelName, {})
    , choices (choiceNames)
{
    this->refreshCachedValues();
}

template <typename SampleType>
juce::String ChoiceArg<SampleType>::getValueText (SampleType plain, int) const
{
    // A juce::StringArray returns an empty string for an index outside the list.
    return choices != nullptr ? (*choices)[this->truncate (plain)] : juce::String();
}

template <typename SampleType>
std::optional<SampleType> ChoiceArg<SampleType>::getValueForText (const juce::String& text) const
{
    // Names match after trimming and in any case. A text such as "2" that names no choice falls
    // through to the number reader and becomes index 2.
    if (choices != nullptr)
        if (const auto index = choices->indexOf (text.trim(), true); index >= 0)
            return static_cast<SampleType> (index);
    return Arg<SampleType>::getValueForText (text);
}

template <typename SampleType>
SampleType ChoiceArg<SampleType>::fromNormalised (SampleType normalised) const noexcept
{
    // Four names give a maximum of 3, so 1/3 selects index 1.
    return normalised * this->maximum;
}

template <typename SampleType>
SampleType ChoiceArg<SampleType>::toNormalised (SampleType plain) const noexcept
{
    return detail::fractionOfMaximum (plain, this->maximum);
}

} // namespace qmrk_dsp
