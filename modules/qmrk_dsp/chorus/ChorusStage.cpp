/*
 * Implements a per-channel modulated delay with negative feedback. prepare must run first: it
 * sizes one power-of-two ring per channel from the longest delay, plus scratch vectors of the
 * maximum block size. reset clears the rings, the feedback state and the oscillator, and sets the
 * argument ramps. process applies pending requests and runs slices no longer than the scratch
 * vectors. Each slice reads the argument and LFO values for the block and has
 * kernels::chorusDelays turn them into whole and fractional read offsets. It then runs the
 * recursive delay loop sample by sample and passes the delayed signal to kernels::chorusOutput for
 * mixing.
 */
namespace qmrk_dsp
{
// A non-finite or negative longest delay becomes 0 ms, leaving a line of headroom only.
template <typename SampleType>
ChorusStage<SampleType>::ChorusStage (SampleType longestDelayMs)
    : mix ("Mix", SampleType (50), SampleType(), SampleType (100))
    , feedback ("Feedback", SampleType(), SampleType(), SampleType (100))
    , depth (SampleType (1.35), SampleType (0.5), SampleType (100), SampleType (20), "Depth", "ms")
    , predelay (SampleType (2), SampleType (0.5), SampleType (100), SampleType (6), "Predelay", "ms")
    , oscillator ("Osc Type")
    , maxDelayMs (std::isfinite (longestDelayMs) ? juce::jmax (SampleType(), longestDelayMs) : SampleType())
    , lfo (2)
{
    using Standard = typename Oscillator<SampleType>::Standard;
    oscillator.replace (Standard::phaseLeft, std::make_unique<Arg<SampleType>> (SampleType(), SampleType (100),
                                                                                SampleType(), "Phase (L)", "%"));
    oscillator.replace (Standard::phaseRight, std::make_unique<Arg<SampleType>> (SampleType(), SampleType (100),
                                                                                 SampleType (50), "Phase (R)", "%"));
    // Both output bounds become constant arguments, fixed at 0 and 1 rather than adjustable.
    oscillator.replace (Standard::minimumOutput, std::make_unique<FreqArg<SampleType>> (SampleType(), "Freq", "Hz"));
    oscillator.replace (Standard::maximumOutput, std::make_unique<FreqArg<SampleType>> (SampleType (1), "Freq", "Hz"));
    oscillator.replace (Standard::period,
                        std::make_unique<PeriodArg_s<SampleType>> (SampleType (0.01), SampleType (4), SampleType (0.25),
                                                                   "Period", SampleType (1.8)));
}

template <typename SampleType>
int ChorusStage<SampleType>::getMaximumDelayInSamples() const noexcept
{
    return maxDelaySamples;
}

template <typename SampleType>
void ChorusStage<SampleType>::prepare (const juce::dsp::ProcessSpec& spec)
{
    this->storeSampleRate (spec);
    // Milliseconds-to-samples factor for the delay kernel: 48000 Hz gives 48.
    samplesPerMs = this->sampleRate / SampleType (1000);
    oscillator.prepare (spec);

    // For example, 524 ms at 48 kHz is 25152 samples, plus 4 slots of headroom gives 25156. The
    // 1e9 cap keeps the double-to-int cast defined.
    const auto longest = static_cast<double> (maxDelayMs) * static_cast<double> (this->sampleRate) / 1000.0;
    maxDelaySamples = headroomSamples + static_cast<int> (juce::jmin (longest, 1.0e9));
    // A power of two lets the read and write indices wrap with `& (ringSize - 1)`: 25156 + 2
    // rounds up to 32768.
    ringSize = static_cast<size_t> (juce::nextPowerOfTwo (maxDelaySamples + 2));
    // At least one line is allocated even for a spec with no channels.
    ring.assign (ringSize * juce::jmax (1u, spec.numChannels), SampleType());
    newest.assign (juce::jmax (1u, spec.numChannels), 0);

    // Sized to the exact channel count; processSlice never processes more channels than this.
    feedbackState.assign (spec.numChannels, SampleType());

    // Every per-sample scratch vector gets the maximum block size. process slices by
    // mixValues.size(), so no slice overruns any of them. The two lfo vectors exist from the
    // constructor.
    for (auto* values :
         { &mixValues, &feedbackValues, &depthValues, &predelayValues, &lfo[0], &lfo[1], &delayFraction, &delayed })
        values->resize (spec.maximumBlockSize, SampleType());

    delayWhole.resize (spec.maximumBlockSize, 0);
}

template <typename SampleType>
void ChorusStage<SampleType>::reset()
{
    oscillator.reset();
    // Emptying the rings and write positions makes a stage start from silence after reset.
    std::fill (ring.begin(), ring.end(), SampleType());
    std::fill (newest.begin(), newest.end(), size_t (0));

    const auto rate = static_cast<double> (this->sampleRate);

    for (auto* arg : std::initializer_list<Arg<SampleType>*> { &mix, &feedback, &depth, &predelay })
        arg->prepareRamp (rate, Arg<SampleType>::rampSeconds);

    std::fill (feedbackState.begin(), feedbackState.end(), SampleType());
}

template <typename SampleType>
void ChorusStage<SampleType>::process (const Block& input, Block& output)
{
    this->applyRequests();
    // Slices are capped at the prepared block size, the length of every scratch vector.
    this->forEachSlice (input, output, mixValues.size(),
                        [this] (const Block& in, Block& out) { processSlice (in, out); });
}

template <typename SampleType>
void ChorusStage<SampleType>::processSlice (const Block& input, Block& output) noexcept
{
    using Guards = SampleGuards<SampleType>;

    const auto n = output.getNumSamples();
    const auto count = static_cast<int> (n);
    const auto channels = juce::jmin (output.getNumChannels(), input.getNumChannels(), feedbackState.size());
    const auto longestDelay = static_cast<SampleType> (maxDelaySamples);
    const auto mask = ringSize - 1;

    // The returned flag marks a constant block, in which only mixValues[0] is relied on.
    const auto constantMix = mix.readDspBlock (mixValues, count, false);
    feedback.readDspBlock (feedbackValues, count, true);
    // Depth and predelay stay in milliseconds because chorusDelays converts to samples with
    // samplesPerMs itself.
    depth.readPlainBlock (depthValues, count, false, true);
    predelay.readPlainBlock (predelayValues, count, false, true);
    oscillator.renderStereo (lfo, count);

    const auto wetOnly = constantMix && mixValues[0] == SampleType (1); // ((1 − 1)·x + 1·y) is y

    for (size_t ch = 0; ch < channels; ++ch)
    {
        // Channel 0 follows the first LFO output and every other channel the second.
        const auto& sweep = ch == 0 ? lfo[0] : lfo[1];
        const auto* in = input.getChannelPointer (ch);
        auto* out = output.getChannelPointer (ch);
        auto* line = ring.data() + ch * ringSize;
        auto slot = newest[ch];
        auto state = feedbackState[ch];

        // Recomputed per channel because each channel's sweep differs.
        kernels::chorusDelays (sweep.data(), predelayValues.data(), depthValues.data(), maxDelayMs, samplesPerMs,
                               longestDelay, delayWhole.data(), delayFraction.data(), n);

        // The feedback makes this loop recursive: each sample is pushed before the line is read,
        // so a delay of 0 returns the sample just pushed.
        for (size_t i = 0; i < n; ++i)
        {
            slot = (slot + 1) & mask;
            // Negative feedback: the previous sample's scaled output is subtracted from the input.
            // Non-finite input enters the line as 0.
            line[slot] = Guards::finiteOrZero (in[i]) - state;

            const auto back = static_cast<size_t> (delayWhole[i]);
            // Unsigned wrap plus the mask handles reads behind slot 0. With ringSize 8, slot 2 and
            // back 5: (2 - 5) & 7 = 5.
            const auto nearer = line[(slot - back) & mask];
            // Linear interpolation toward the older sample. A fraction of 0.25 gives 0.75 × nearer
            // + 0.25 × the one pushed before it.
            const auto y = nearer + delayFraction[i] * (line[(slot - back - 1) & mask] - nearer);
            delayed[i] = y;
            // The scaled output becomes the state subtracted at the next push, after passing
            // through both guards.
            state = Guards::forFeedback (Guards::limitLoop (y) * feedbackValues[i]);
        }

        // Stored so the next slice continues the same line and feedback without a gap.
        newest[ch] = slot;
        feedbackState[ch] = state;

        kernels::chorusOutput (in, delayed.data(), mixValues.data(), constantMix, wetOnly, feedbackValues.data(), out,
                               n);
    }

    // Channels from `channels` on are left to copyChannels.
    this->copyChannels (input, output, channels);
}

} // namespace qmrk_dsp
