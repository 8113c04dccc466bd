/*
 * Implements a gain stage driven by a smoothed argument. prepare sizes one buffer of per-sample
 * gain values to the maximum block size, and reset sets the argument's ramp at the stored rate.
 * process applies pending requests and runs slices no longer than that buffer. Each slice
 * multiplies every shared channel by the argument's DSP values, using a single factor when the
 * block is constant.
 */
namespace qmrk_dsp
{
template <typename SampleType>
Gain<SampleType>::Gain (const juce::String& labelName, SampleType minimumValue, SampleType maximumValue,
                        SampleType initialValue, const juce::String& labelUnit)
    : gain (minimumValue, maximumValue, initialValue, labelName, labelUnit)
{
}

template <typename SampleType>
void Gain<SampleType>::prepare (const juce::dsp::ProcessSpec& spec)
{
    this->storeSampleRate (spec);
    gainValues.resize (spec.maximumBlockSize, SampleType());
}

template <typename SampleType>
void Gain<SampleType>::reset()
{
    gain.prepareRamp (static_cast<double> (this->sampleRate), Arg<SampleType>::rampSeconds);
}

template <typename SampleType>
void Gain<SampleType>::process (const Block& input, Block& output)
{
    this->applyRequests();
    this->forEachSlice (input, output, gainValues.size(),
                        [this] (const Block& in, Block& out) { processSlice (in, out); });
}

template <typename SampleType>
void Gain<SampleType>::processSlice (const Block& input, Block& output) noexcept
{
    const auto numSamples = output.getNumSamples();
    const auto numChannels = juce::jmin (input.getNumChannels(), output.getNumChannels());
    // A constant block needs only gainValues[0], so one vectorised multiply covers each channel.
    const auto constant = gain.readDspBlock (gainValues, static_cast<int> (numSamples), false);

    for (size_t ch = 0; ch < numChannels; ++ch)
    {
        const auto* in = input.getChannelPointer (ch);
        auto* out = output.getChannelPointer (ch);

        if (constant)
        {
            juce::FloatVectorOperations::multiply (out, in, gainValues[0], static_cast<int> (numSamples));
        }
        else
        {
            // While ramping, each sample takes its own factor, e.g. rising from 0.5 to 1 across
            // the block.
            for (size_t i = 0; i < numSamples; ++i)
                out[i] = in[i] * gainValues[i];
        }
    }

    // Channels beyond those present in both blocks are passed to copyChannels.
    this->copyChannels (input, output, numChannels);
}

} // namespace qmrk_dsp
