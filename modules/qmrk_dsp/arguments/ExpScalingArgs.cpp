/*
 * Maps a 0..1 position onto a range along a power curve, so with an exponent above 1 most of the
 * travel lies near the minimum. PeriodArg_s adds millisecond and second texts on top. The
 * constructor republishes the cached values once the exponent is stored, since the base
 * constructor used the base mappings.
 */
namespace qmrk_dsp
{
template <typename SampleType>
ExpScalingArg<SampleType>::ExpScalingArg (SampleType curveExponent, SampleType minimumValue, SampleType maximumValue,
                                          SampleType initialValue, const juce::String& labelName,
                                          const juce::String& labelUnit)
    : Arg<SampleType> (minimumValue, maximumValue, initialValue, labelName, labelUnit)
    , exponent (curveExponent)
    , logExponent (curveExponent > SampleType() ? std::log (curveExponent) : SampleType())
{
    this->refreshCachedValues();
}

template <typename SampleType>
SampleType ExpScalingArg<SampleType>::fromNormalised (SampleType normalised) const noexcept
{
    const auto position = juce::jmax (SampleType(), normalised);
    // Exponent 2, range 0..1000: position 0.5 gives 0.25 × 1000 + 0 = 250.
    return std::pow (position, exponent) * (this->maximum - this->minimum) + this->minimum;
}

template <typename SampleType>
SampleType ExpScalingArg<SampleType>::toNormalised (SampleType plain) const noexcept
{
    const auto span = this->maximum - this->minimum;

    // A zero span would divide by zero below, so every value maps to position 0.
    if (span == SampleType())
        return SampleType();

    const auto linear = juce::jlimit (SampleType(), static_cast<SampleType> (1), (plain - this->minimum) / span);
    // 250 in 0..1000 gives a fraction of 0.25, and with exponent 2 that becomes 0.25^(1/2) = 0.5.
    // An exponent of 0 or less returns the plain linear fraction.
    return exponent > SampleType() ? std::pow (linear, static_cast<SampleType> (1) / exponent) : linear;
}

//==============================================================================
template <typename SampleType>
PeriodArg_s<SampleType>::PeriodArg_s (SampleType minimumValue, SampleType maximumValue, SampleType initialValue,
                                      const juce::String& labelName, SampleType curveExponent)
    : ExpScalingArg<SampleType> (curveExponent, minimumValue, maximumValue, initialValue, labelName, {})
{
}

template <typename SampleType>
juce::String PeriodArg_s<SampleType>::getValueText (SampleType seconds, int decimals) const
{
    const auto milliseconds = seconds * static_cast<SampleType> (1000);

    // With decimals 1, 0.05 s shows as "50.0ms".
    if (seconds < static_cast<SampleType> (0.1))
        return this->number (milliseconds, decimals) + "ms";

    // With decimals 1, 0.25 s shows as "250ms". With decimals 0, number() gets −1 and falls back
    // to default formatting.
    if (seconds < static_cast<SampleType> (1))
        return (decimals == 1 ? this->integer (milliseconds) : this->number (milliseconds, decimals - 1)) + "ms";

    // With decimals 1, 2 s shows as "2.00s".
    return this->number (seconds, decimals + 1) + "s";
}

template <typename SampleType>
std::optional<SampleType> PeriodArg_s<SampleType>::getValueForText (const juce::String& text) const
{
    const auto parsed = this->splitNumber (text);
    if (!parsed)
        return {};
    // A bare number is tested against "s" first, so it counts as seconds; "300 ms" gives 0.3.
    if (this->isUnit (parsed->unit, "s"))
        return parsed->number;
    if (this->isUnit (parsed->unit, "ms"))
        return parsed->number / static_cast<SampleType> (1000);
    return {};
}

} // namespace qmrk_dsp
