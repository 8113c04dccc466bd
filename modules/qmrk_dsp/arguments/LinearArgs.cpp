/*
 * Implements three Arg subclasses that change only how a plain value reaches the DSP or reads as
 * text. PercentArg hands the DSP plain / 100. GainArg_dB hands it the linear factor for a decibel
 * level. BoolArg spans 0..1 and shows and parses "On"/"Off". The two numeric constructors call
 * refreshCachedValues themselves: any virtual call made from there reaches this class's
 * toDspValue, which a call from the base constructor could not.
 */
namespace qmrk_dsp
{
template <typename SampleType>
PercentArg<SampleType>::PercentArg (const juce::String& labelName, SampleType initialValue, SampleType minimumValue,
                                    SampleType maximumValue)
    : Arg<SampleType> (minimumValue, maximumValue, initialValue, labelName, "%")
{
    this->refreshCachedValues();
}

template <typename SampleType>
SampleType PercentArg<SampleType>::toDspValue (SampleType plain) const noexcept
{
    // 50 % reaches the DSP as 0.5, and 100 % as 1.
    return plain / static_cast<SampleType> (100);
}

//==============================================================================
template <typename SampleType>
GainArg_dB<SampleType>::GainArg_dB (SampleType minimumValue, SampleType maximumValue, SampleType initialValue,
                                    const juce::String& labelName, const juce::String& labelUnit)
    : Arg<SampleType> (minimumValue, maximumValue, initialValue, labelName, labelUnit)
{
    this->refreshCachedValues();
}

template <typename SampleType>
SampleType GainArg_dB<SampleType>::toDspValue (SampleType plain) const noexcept
{
    // Negated so that a NaN level also gives 0. So do -100 dB itself and anything below it.
    if (!(plain > silenceDecibels))
        return SampleType();

    // 10^(dB × 0.05) is 10^(dB / 20). For example, 0 dB gives 1, -6 dB about 0.501 and +20 dB
    // gives 10.
    return std::pow (static_cast<SampleType> (10), plain * static_cast<SampleType> (0.05));
}

//==============================================================================
template <typename SampleType>
BoolArg<SampleType>::BoolArg (bool initiallyOn, const juce::String& labelName)
    : Arg<SampleType> (SampleType(), static_cast<SampleType> (1),
                       initiallyOn ? static_cast<SampleType> (1) : SampleType(), labelName, {})
{
}

template <typename SampleType>
juce::String BoolArg<SampleType>::getText (int decimals) const
{
    const auto label = this->readLabel();
    const auto word = getValueText (label.target, decimals);
    // With the name "Stereo" and a target of 1, this gives "Stereo: On"; with an empty name it
    // gives just "On".
    return label.name.isEmpty() ? word : label.name + ": " + word;
}

template <typename SampleType>
juce::String BoolArg<SampleType>::getValueText (SampleType plain, int) const
{
    // Any value between the two ends reads as the nearer word: 0.4 reads "Off" and 0.5 reads "On".
    return plain >= static_cast<SampleType> (0.5) ? "On" : "Off";
}

template <typename SampleType>
std::optional<SampleType> BoolArg<SampleType>::getValueForText (const juce::String& text) const
{
    const auto word = text.trim();
    // Parsing compares against getValueText's own words, so display and parsing use the same
    // spelling; "on" and "ON" both match.
    if (word.equalsIgnoreCase (getValueText (static_cast<SampleType> (1), 0)))
        return static_cast<SampleType> (1);
    if (word.equalsIgnoreCase (getValueText (SampleType(), 0)))
        return SampleType();
    // Other text, such as "1" or "0.7", goes untrimmed to the base parser.
    return Arg<SampleType>::getValueForText (text);
}

} // namespace qmrk_dsp
