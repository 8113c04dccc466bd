/*
 * Frequency argument on a logarithmic normalised scale: each step of 1/octaves in position doubles
 * the frequency, starting from the minimum. Texts switch between Hz and kHz by size, and parsing
 * accepts either unit. Both constructors republish the cached values once octaves is stored; the
 * constant form uses one octave.
 */
namespace qmrk_dsp
{
template <typename SampleType>
FreqArg<SampleType>::FreqArg (SampleType constantValue, const juce::String& labelName, const juce::String& labelUnit)
    : Arg<SampleType> (constantValue, labelName, labelUnit)
    , octaves (1.0)
{
    this->refreshCachedValues();
}

template <typename SampleType>
FreqArg<SampleType>::FreqArg (SampleType minimumValue, SampleType maximumValue, SampleType initialValue,
                              const juce::String& labelName, const juce::String& labelUnit, double octaveSpan)
    : Arg<SampleType> (minimumValue, maximumValue, initialValue, labelName, labelUnit)
    , octaves (octaveSpan)
{
    this->refreshCachedValues();
}

template <typename SampleType>
juce::String FreqArg<SampleType>::getValueText (SampleType hertz, int decimals) const
{
    // Exactly 1000 Hz stays in the Hz branches. With decimals 1, 2500 gives "2.50kHz" and 12000
    // gives "12.0kHz".
    if (hertz > static_cast<SampleType> (1000))
    {
        const auto kilohertz = hertz / static_cast<SampleType> (1000);
        const auto shown = hertz < static_cast<SampleType> (10000) ? decimals + 1 : decimals;
        return this->number (kilohertz, shown) + "kHz";
    }

    // With decimals 1, 632 gives "632Hz" (truncated), while 50 falls through to "50.0Hz".
    if (hertz > static_cast<SampleType> (100))
        return (decimals == 1 ? this->integer (hertz) : this->number (hertz, decimals - 1)) + "Hz";

    return this->number (hertz, decimals) + "Hz";
}

template <typename SampleType>
std::optional<SampleType> FreqArg<SampleType>::getValueForText (const juce::String& text) const
{
    const auto parsed = this->splitNumber (text);
    if (!parsed)
        return {};
    // A bare number matches "Hz" first, so "700" means 700 Hz; "0.7kHz" gives 700.
    if (this->isUnit (parsed->unit, "Hz"))
        return parsed->number;
    if (this->isUnit (parsed->unit, "kHz"))
        return parsed->number * static_cast<SampleType> (1000);
    return {};
}

template <typename SampleType>
SampleType FreqArg<SampleType>::fromNormalised (SampleType normalised) const noexcept
{
    // Computed in double. Minimum 20 Hz with 10 octaves: 0.5 gives 640 Hz and 1 gives 20480 Hz.
    // The maximum plays no part, so only the setter's clamp bounds the result.
    return static_cast<SampleType> (static_cast<double> (this->minimum) *
                                    std::pow (2.0, static_cast<double> (normalised) * octaves));
}

template <typename SampleType>
SampleType FreqArg<SampleType>::toNormalised (SampleType plain) const noexcept
{
    // A non-positive minimum or value, NaN, or zero octaves give 0, which keeps log2 and the
    // division defined. The result is not clamped, so values above minimum × 2^octaves exceed 1.
    if (!(this->minimum > SampleType() && plain > SampleType()) || octaves == 0.0)
        return SampleType();

    return static_cast<SampleType> (static_cast<double> (std::log2 (plain / this->minimum)) / octaves);
}

} // namespace qmrk_dsp
