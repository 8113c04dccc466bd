/*
 * Pans channels 0 and 1 with equal power, driven by an oscillator fixed to output −1..1 and a
 * depth. The pan position is p = (lfo·d + 1)/2, clamped to 0..1. The gains are √(1−p)·√2 on the
 * left and √p·√2 on the right, so p = 0.5 gives unity on both sides. process splits each block
 * into slices no longer than the buffers that prepare sized, and renders the oscillator and depth
 * per slice. The last position is stored so processAtLastPosition can hold the pan still while the
 * oscillator and depth stay where they are.
 */
namespace qmrk_dsp
{
template <typename SampleType>
StereoOscPanner<SampleType>::StereoOscPanner()
    : oscillator ("Osc Type")
    , depth ("Depth", SampleType (100), SampleType(), SampleType (100))
{
    // Both offsets are 0 and the range is −1..1, so renderMono returns bipolar values: a sine at
    // 0.5 becomes 0, the centre.
    oscillator.getPhaseL().fixValue (SampleType());
    oscillator.getPhaseR().fixValue (SampleType());
    oscillator.getMinimum().fixValue (SampleType (-1));
    oscillator.getMaximum().fixValue (SampleType (1));
}

template <typename SampleType>
void StereoOscPanner<SampleType>::prepare (const juce::dsp::ProcessSpec& spec)
{
    this->storeSampleRate (spec);
    oscillator.prepare (spec);
    lfoValues.resize (spec.maximumBlockSize, SampleType());
    depthValues.resize (spec.maximumBlockSize, SampleType());
}

template <typename SampleType>
void StereoOscPanner<SampleType>::reset()
{
    oscillator.reset();
    // The depth jumps to its target, and the held position returns to the centre.
    depth.prepareRamp (static_cast<double> (this->sampleRate), Arg<SampleType>::rampSeconds);
    lastPosition = SampleType (0.5);
}

template <typename SampleType>
void StereoOscPanner<SampleType>::processAtLastPosition (const Block& input, Block& output) noexcept
{
    constexpr auto sqrt2 = static_cast<SampleType> (1.41421354f);

    if (juce::jmin (input.getNumChannels(), output.getNumChannels()) < 2)
    {
        this->copyChannels (input, output, 0);
        return;
    }

    const auto n = juce::jmin (input.getNumSamples(), output.getNumSamples());
    // At position 0.5, both gains are √0.5·√2 = 1. At position 1, the left gain is 0 and the right
    // is √2.
    const auto left = std::sqrt (SampleType (1) - lastPosition) * sqrt2;
    const auto right = std::sqrt (lastPosition) * sqrt2;
    juce::FloatVectorOperations::multiply (output.getChannelPointer (0), input.getChannelPointer (0), left,
                                           static_cast<int> (n));
    juce::FloatVectorOperations::multiply (output.getChannelPointer (1), input.getChannelPointer (1), right,
                                           static_cast<int> (n));
    this->copyChannels (input, output, 2);
}

template <typename SampleType>
void StereoOscPanner<SampleType>::process (const Block& input, Block& output)
{
    this->applyRequests();
    // No slice is longer than the buffers prepare sized.
    this->forEachSlice (input, output, lfoValues.size(),
                        [this] (const Block& in, Block& out) { processSlice (in, out); });
}

template <typename SampleType>
void StereoOscPanner<SampleType>::processSlice (const Block& input, Block& output) noexcept
{
    constexpr auto sqrt2 = static_cast<SampleType> (1.41421354f);
    const auto n = output.getNumSamples();
    // Depth and oscillator advance before the channel check.
    const auto constant = depth.readDspBlock (depthValues, static_cast<int> (n), false);
    oscillator.renderMono (lfoValues, static_cast<int> (n));

    if (juce::jmin (input.getNumChannels(), output.getNumChannels()) < 2)
    {
        this->copyChannels (input, output, 0);
        return;
    }

    const auto* inL = input.getChannelPointer (0);
    const auto* inR = input.getChannelPointer (1);
    auto* outL = output.getChannelPointer (0);
    auto* outR = output.getChannelPointer (1);

    for (size_t i = 0; i < n; ++i)
    {
        const auto d = constant ? depthValues[0] : depthValues[i];

        // Clamped so that a depth or oscillator value outside its usual range cannot reach sqrt of a negative.
        const auto p =
            juce::jlimit (SampleType(), SampleType (1), (lfoValues[i] * d + SampleType (1)) * SampleType (0.5));
        const auto left = inL[i];
        const auto right = inR[i];
        outL[i] = std::sqrt (SampleType (1) - p) * (sqrt2 * left);
        outR[i] = std::sqrt (p) * (sqrt2 * right);
    }

    // An empty slice keeps the previous stored position.
    if (n > 0)
    {
        const auto d = constant ? depthValues[0] : depthValues[n - 1];
        lastPosition =
            juce::jlimit (SampleType(), SampleType (1), (lfoValues[n - 1] * d + SampleType (1)) * SampleType (0.5));
    }

    // Channels from 2 on are copied through unpanned.
    this->copyChannels (input, output, 2);
}

} // namespace qmrk_dsp
