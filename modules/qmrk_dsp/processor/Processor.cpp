/*
 * Holds the steps every stage shares. prepareAndReset runs the rate store, prepare and reset in
 * that order, then drops any reset request made earlier, since the stage has just reset.
 * storeSampleRate keeps the last usable rate, and copyChannels fills the output channels a stage
 * does not process.
 */
namespace qmrk_dsp
{
template <typename SampleType>
void Processor<SampleType>::prepareAndReset (const juce::dsp::ProcessSpec& spec)
{
    storeSampleRate (spec);
    prepare (spec);
    reset();
    resetRequested.store (false);
}

template <typename SampleType>
void Processor<SampleType>::storeSampleRate (const juce::dsp::ProcessSpec& spec) noexcept
{
    const auto rate = static_cast<SampleType> (spec.sampleRate);

    // A rate of 0 or NaN leaves the stored one, 44100 at first.
    if (std::isfinite (rate) && rate > SampleType())
        sampleRate = rate;
}

template <typename SampleType>
void Processor<SampleType>::copyChannels (const Block& input, Block& output, size_t firstChannel) noexcept
{
    const auto numSamples = output.getNumSamples();
    // When the input is shorter than the output, only the samples the input has are copied.
    const auto samplesFromInput = juce::jmin (numSamples, input.getNumSamples());

    for (auto ch = firstChannel; ch < output.getNumChannels(); ++ch)
    {
        auto* out = output.getChannelPointer (ch);

        if (ch < input.getNumChannels())
        {
            const auto* in = input.getChannelPointer (ch);

            if (in != out)
                juce::FloatVectorOperations::copy (out, in, static_cast<int> (samplesFromInput));
        }
        else
        {
            juce::FloatVectorOperations::clear (out, static_cast<int> (numSamples));
        }
    }
}

} // namespace qmrk_dsp
