/*
 * Blends a wet and a dry block per sample with a smoothed mix value, out = (1 − m)·dry + m·wet,
 * over the channels and samples the three blocks share. process cuts the blocks into slices no
 * longer than mixValues, which prepare sizes to the maximum block. For each slice, processSlice
 * reads that slice's mix values and takes one of three paths: a plain copy, a constant blend or a
 * per-sample blend. prepare must run before process; until then the capacity is 0 and process
 * writes nothing.
 */
namespace qmrk_dsp
{
template <typename SampleType>
Mixer<SampleType>::Mixer()
    : mix ("Mix", static_cast<SampleType> (50), SampleType(), static_cast<SampleType> (100))
{
}

template <typename SampleType>
void Mixer<SampleType>::prepare (const juce::dsp::ProcessSpec& spec)
{
    // A zero, negative or non-finite rate keeps the previous one, 44100 at first.
    if (std::isfinite (spec.sampleRate) && spec.sampleRate > 0.0)
        sampleRate = static_cast<SampleType> (spec.sampleRate);

    mixValues.resize (spec.maximumBlockSize, SampleType());
    mix.prepareRamp (static_cast<double> (sampleRate), Arg<SampleType>::rampSeconds);
}

template <typename SampleType>
void Mixer<SampleType>::reset()
{
    mix.prepareRamp (static_cast<double> (sampleRate), Arg<SampleType>::rampSeconds);
}

template <typename SampleType>
void Mixer<SampleType>::process (const Block& wet, const Block& dry, Block& out) noexcept
{
    const auto numSamples = juce::jmin (wet.getNumSamples(), dry.getNumSamples(), out.getNumSamples());
    const auto numChannels = juce::jmin (wet.getNumChannels(), dry.getNumChannels(), out.getNumChannels());
    const auto capacity = mixValues.size();

    jassert (numSamples <= capacity);

    // An unprepared mixer leaves out untouched.
    if (capacity == 0)
        return;

    // 1000 samples with a capacity of 512 run as slices of 512 and 488.
    for (size_t start = 0; start < numSamples; start += capacity)
    {
        const auto length = juce::jmin (capacity, numSamples - start);
        auto outSlice = out.getSubBlock (start, length);
        processSlice (wet.getSubBlock (start, length), dry.getSubBlock (start, length), outSlice, numChannels, length);
    }
}

template <typename SampleType>
void Mixer<SampleType>::processSlice (const Block& wet, const Block& dry, Block& out, size_t numChannels,
                                      size_t numSamples) noexcept
{
    const auto constant = mix.readDspBlock (mixValues, static_cast<int> (numSamples), false);

    // A channel whose source already is out's buffer is skipped, so in-place use costs nothing.
    const auto copy = [&] (const Block& source)
    {
        for (size_t ch = 0; ch < numChannels; ++ch)
            if (source.getChannelPointer (ch) != out.getChannelPointer (ch))
                juce::FloatVectorOperations::copy (out.getChannelPointer (ch), source.getChannelPointer (ch),
                                                   static_cast<int> (numSamples));
    };

    if (constant)
    {
        const auto m = mixValues[0];

        // The ends copy one input instead of blending: m ≥ 1 copies wet and m ≤ 0 copies dry.
        if (m >= static_cast<SampleType> (1))
        {
            copy (wet);
            return;
        }

        if (m <= SampleType())
        {
            copy (dry);
            return;
        }

        // With m 0.3, each sample becomes 0.7·dry + 0.3·wet.
        const auto d = static_cast<SampleType> (1) - m;

        for (size_t ch = 0; ch < numChannels; ++ch)
        {
            const auto* w = wet.getChannelPointer (ch);
            const auto* x = dry.getChannelPointer (ch);
            auto* o = out.getChannelPointer (ch);

            for (size_t i = 0; i < numSamples; ++i)
                o[i] = d * x[i] + m * w[i];
        }

        return;
    }

    // While the mix ramps, each sample takes its own value.
    for (size_t ch = 0; ch < numChannels; ++ch)
    {
        const auto* w = wet.getChannelPointer (ch);
        const auto* x = dry.getChannelPointer (ch);
        auto* o = out.getChannelPointer (ch);

        for (size_t i = 0; i < numSamples; ++i)
            o[i] = (static_cast<SampleType> (1) - mixValues[i]) * x[i] + mixValues[i] * w[i];
    }
}

} // namespace qmrk_dsp
