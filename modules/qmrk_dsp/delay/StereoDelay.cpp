/*
 * Implements a feedback delay of up to two channels, then an optional panner and a dry/wet mixer.
 * setMaximumDelayInSamples stores an atomic floor for the line size, read at the next prepare.
 * prepare sizes one shared-position ring from the largest of that floor, the delay argument's
 * maximum and its current value. processSlice writes the delayed signal into wetBuffer, switching
 * delay per sample through applyDelay, which caches the whole and fractional parts. pan then
 * applies the panner, crossfading when the stereo switch changes and a fade is enabled. Finally
 * the mixer combines wet and input.
 */
namespace qmrk_dsp
{
template <typename SampleType>
StereoDelay<SampleType>::StereoDelay()
    : delay (SampleType (5), SampleType (500), SampleType (200), "Delay", "ms")
    , feedback ("Feedback", SampleType (50), SampleType(), SampleType (100))
    , stereo (true, "Stereo")
{
}

template <typename SampleType>
void StereoDelay<SampleType>::setMaximumDelayInSamples (int samples) noexcept
{
    // Negative requests become 0. The store is atomic so any thread may call this.
    minimumLineSamples.store (juce::jmax (0, samples));
}

template <typename SampleType>
int StereoDelay<SampleType>::getMaximumDelayInSamples() const noexcept
{
    // Reports at least 3 even before prepare has set lineSamples.
    return juce::jmax (3, lineSamples);
}

template <typename SampleType>
SampleType StereoDelay<SampleType>::getDelayInSamples() const noexcept
{
    return delaySamples;
}

template <typename SampleType>
int StereoDelay<SampleType>::samplesFor (SampleType milliseconds) const noexcept
{
    const auto samples = static_cast<double> (milliseconds) / 1000.0 * static_cast<double> (this->sampleRate);

    // An hour at any rate is far beyond every use; the cap only keeps the cast defined.
    constexpr double limit = 1.0e9;
    // 200 ms at 48 kHz gives 9600. A non-finite, zero or negative result gives 0.
    return (std::isfinite (samples) && samples > 0.0) ? static_cast<int> (juce::jmin (samples, limit)) : 0;
}

template <typename SampleType>
void StereoDelay<SampleType>::applyDelay (SampleType milliseconds) noexcept
{
    const auto samples = static_cast<double> (milliseconds) / 1000.0 * static_cast<double> (this->sampleRate);
    // The longest readable delay leaves the headroom slots unused.
    const auto longest = static_cast<double> (lineSamples - headroomSamples);

    // At least one sample: the line is read before it is written, so 0 would reach the oldest slot.
    const auto clamped = std::isfinite (samples) ? juce::jlimit (1.0, longest, samples) : 1.0;
    // For example, 200.01 ms at 48 kHz is 9600.48 samples, giving a whole part of 9600 and a
    // fraction of 0.48.
    delaySamples = juce::jlimit (SampleType(), static_cast<SampleType> (getMaximumDelayInSamples()),
                                 static_cast<SampleType> (clamped));
    delayWhole = static_cast<int> (std::floor (delaySamples));
    delayFraction = delaySamples - static_cast<SampleType> (delayWhole);
}

template <typename SampleType>
void StereoDelay<SampleType>::prepare (const juce::dsp::ProcessSpec& spec)
{
    this->storeSampleRate (spec);
    // Remembered so processSlice calls applyDelay only when the delay value changes.
    currentDelayMs = delay.getValue (false);
    numPreparedChannels = spec.numChannels;

    lineSamples = juce::jmax (minimumLineSamples.load(), samplesFor (delay.getMaximum()) + headroomSamples,
                              samplesFor (currentDelayMs) + headroomSamples);
    // Guarantees that the longest delay in applyDelay is at least 1, so its jlimit range is never
    // inverted.
    lineSamples = juce::jmax (lineSamples, headroomSamples + 1);
    ringSize = static_cast<size_t> (juce::nextPowerOfTwo (lineSamples + 2));
    // One line per prepared channel, at least one. The second line is touched only when at least
    // two channels were prepared.
    ring.assign (ringSize * juce::jmax (1u, spec.numChannels), SampleType());
    // One write position serves both channels, which always advance together.
    newest = 0;
    applyDelay (currentDelayMs);

    mixer.prepare (spec);
    panner.prepareAndReset (spec);
    feedbackValues.resize (spec.maximumBlockSize, SampleType());
    delayValues.resize (spec.maximumBlockSize, SampleType());
    wetBuffer.setSize (static_cast<int> (spec.numChannels), static_cast<int> (spec.maximumBlockSize), true, false,
                       true);
    pannedBuffer.setSize (static_cast<int> (spec.numChannels), static_cast<int> (spec.maximumBlockSize), true, false,
                          true);
    stereoFade.prepare (static_cast<double> (this->sampleRate));
    fadeOut.resize (spec.maximumBlockSize, SampleType());
    fadeIn.resize (spec.maximumBlockSize, SampleType());
}

template <typename SampleType>
void StereoDelay<SampleType>::reset()
{
    std::fill (ring.begin(), ring.end(), SampleType());
    newest = 0;
    mixer.reset();
    panner.reset();

    const auto rate = static_cast<double> (this->sampleRate);
    feedback.prepareRamp (rate, Arg<SampleType>::rampSeconds);
    delay.prepareRamp (rate, Arg<SampleType>::rampSeconds);
    stereo.prepareRamp (rate, Arg<SampleType>::rampSeconds);

    // After reset the panning state is taken from the switch at once, without a fade.
    stereoFade.stop();
    panning = stereo.isOn();
}

template <typename SampleType>
void StereoDelay<SampleType>::process (const Block& input, Block& output)
{
    this->applyRequests();
    this->forEachSlice (input, output, feedbackValues.size(),
                        [this] (const Block& in, Block& out) { processSlice (in, out); });
}

template <typename SampleType>
void StereoDelay<SampleType>::processSlice (const Block& input, Block& output) noexcept
{
    using Guards = SampleGuards<SampleType>;

    const auto n = output.getNumSamples();
    const auto wetChannels =
        juce::jmin (static_cast<size_t> (wetBuffer.getNumChannels()), input.getNumChannels(), output.getNumChannels());
    // At most two channels are delayed. Any further wet channels keep the input copied below and
    // stay dry.
    const auto delayedChannels = juce::jmin (wetChannels, numPreparedChannels, size_t (2));

    if (wetChannels == 0 || n == 0)
    {
        this->copyChannels (input, output, 0);
        return;
    }

    auto wet = Block (wetBuffer).getSubsetChannelBlock (0, wetChannels).getSubBlock (0, n);
    wet.copyFrom (input.getSubsetChannelBlock (0, wetChannels));

    feedback.readDspBlock (feedbackValues, static_cast<int> (n), true);
    // Milliseconds are read rather than DSP values because applyDelay converts them to samples.
    const auto constantDelay = delay.readPlainBlock (delayValues, static_cast<int> (n), false, false);

    const auto mask = ringSize - 1;
    SampleType* lines[2] = { ring.data(), ring.data() + ringSize };
    const SampleType* in[2] = { input.getChannelPointer (0),
                                delayedChannels > 1 ? input.getChannelPointer (1) : nullptr };
    SampleType* out[2] = { wet.getChannelPointer (0), delayedChannels > 1 ? wet.getChannelPointer (1) : nullptr };
    auto slot = newest;

    for (size_t i = 0; i < n; ++i)
    {
        // A constant block takes its delay once, at the first sample.
        if (i == 0 || !constantDelay)
        {
            const auto ms = delayValues[constantDelay ? 0 : i];

            // applyDelay's floor and split run only when the value actually changes.
            if (ms != currentDelayMs)
            {
                currentDelayMs = ms;
                applyDelay (ms);
            }
        }

        const auto f = feedbackValues[i];
        // Read relative to slot + 1, the slot about to be written. With delayWhole 1, nearer is
        // the sample written last; with 0 it would be the oldest slot.
        const auto nearer = (slot + 1 - static_cast<size_t> (delayWhole)) & mask;
        const auto further = (nearer - 1) & mask;
        // The write comes after both reads, so the current input is never read back in the same
        // step.
        slot = (slot + 1) & mask;

        for (size_t ch = 0; ch < delayedChannels; ++ch)
        {
            const auto* line = lines[ch];
            const auto y = line[nearer] + delayFraction * (line[further] - line[nearer]);
            // Negative feedback: the guarded delayed output, scaled by f, is subtracted from the
            // input before it is stored.
            lines[ch][slot] = Guards::forFeedback (Guards::finiteOrZero (in[ch][i]) - f * Guards::limitLoop (y));
            out[ch][i] = y;
        }
    }

    // Kept for the next slice so the line continues without a jump.
    newest = slot;
    pan (wet);
    mixer.process (wet, input, output);
}

template <typename SampleType>
void StereoDelay<SampleType>::pan (Block& wet) noexcept
{
    // A switch change is noticed only when no fade runs, so a change during a fade waits for it to
    // end.
    if (!stereoFade.isRunning() && stereo.isOn() != panning)
    {
        if (stereoFade.isEnabled())
            stereoFade.start();
        else
            panning = !panning;
    }

    if (!stereoFade.isRunning())
    {
        if (panning)
            panner.process (wet, wet);
        return;
    }

    const auto n = wet.getNumSamples();
    auto panned = Block (pannedBuffer).getSubsetChannelBlock (0, wet.getNumChannels()).getSubBlock (0, n);
    // The panned version is built on a copy so both signals exist for the crossfade.
    panned.copyFrom (wet);

    // While panning is the outgoing state, the panner holds its last position for the fade.
    if (panning)
        panner.processAtLastPosition (panned, panned);
    else
        panner.process (panned, panned);

    stereoFade.next (fadeOut.data(), fadeIn.data(), n);

    for (size_t ch = 0; ch < wet.getNumChannels(); ++ch)
    {
        auto* dry = wet.getChannelPointer (ch);
        const auto* moved = panned.getChannelPointer (ch);

        // The first source fades out and the second fades in. While panning is on, the panned
        // signal gives way to the unpanned one; otherwise the reverse.
        if (panning)
            Crossfade<SampleType>::blend (moved, dry, dry, fadeOut.data(), fadeIn.data(), n);
        else
            Crossfade<SampleType>::blend (dry, moved, dry, fadeOut.data(), fadeIn.data(), n);
    }

    // The state flips only when the fade has finished, so `panning` names the outgoing state
    // throughout the fade.
    if (!stereoFade.isRunning())
        panning = !panning;
}

} // namespace qmrk_dsp
