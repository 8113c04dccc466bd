/*
 * Runs a swept all-pass phaser over channel pairs. prepare sizes every per-sample, per-pair and
 * state buffer. process then takes any pending stage count at a block boundary and hands
 * processSlice slices no longer than the prepared block. For each slice, the arguments are read
 * into per-sample buffers and the oscillator renders two sweep lanes; each channel pair then goes
 * through coefficients, interleaving, the all-pass chain and a dry/wet blend. While a stage-count
 * fade runs, the outgoing chain runs alongside on swapped-out states, and the two outputs are
 * blended by the fade's gains.
 */
namespace qmrk_dsp
{
// stageStates is sized here for the default two channels, so states exist before prepare. The
// oscillator's phase, output-bound and period arguments are replaced with the ones built below.
template <typename SampleType>
Phaser<SampleType>::Phaser()
    : range (SampleType(), SampleType (6), SampleType (2), "Range", " octs")
    , mix ("Mix", SampleType (50), SampleType(), SampleType (100))
    , feedback ("Feedback", SampleType(), SampleType(), SampleType (100))
    , texture ("Fbk Texture", SampleType(), SampleType(), SampleType (100))
    , centerFreq (SampleType (20), SampleType (20000), SampleType (200), "Center Freq.", "Hz",
                  static_cast<double> (std::log2 (1000.0f)))
    , oscillator ("Osc Type")
    , stages (1, maxStages, 10, "Stages", "")
    , stageStates (statesSize (numChannels), SampleType())
    , lfo (2)
    , stageFade (Crossfade<SampleType>::Law::equalPower)
{
    using Standard = typename Oscillator<SampleType>::Standard;
    // The left phase defaults to 0 % and the right to 50 %, so the two sweep lanes start half the
    // phase range apart.
    oscillator.replace (Standard::phaseLeft, std::make_unique<Arg<SampleType>> (SampleType(), SampleType (100),
                                                                                SampleType(), "Phase (L)", "%"));
    oscillator.replace (Standard::phaseRight, std::make_unique<Arg<SampleType>> (SampleType(), SampleType (100),
                                                                                 SampleType (50), "Phase (R)", "%"));
    // The output bounds default to 0 and 1, so breakFrequency's 2·sweep − 1 spans −1..1. With a
    // range of 2 octaves around 200 Hz, the break moves between 50 Hz and 800 Hz.
    oscillator.replace (Standard::minimumOutput, std::make_unique<FreqArg<SampleType>> (SampleType(), "Freq", "Hz"));
    oscillator.replace (Standard::maximumOutput, std::make_unique<FreqArg<SampleType>> (SampleType (1), "Freq", "Hz"));
    oscillator.replace (Standard::period,
                        std::make_unique<PeriodArg_s<SampleType>> (SampleType (0.1), SampleType (4), SampleType (1),
                                                                   "Period", SampleType (1.8)));
    // This leaves 10 pending; prepare later drops that request and takes the running count from
    // the stages argument instead.
    setNumStages (10);
}

template <typename SampleType>
void Phaser<SampleType>::setNumStages (int n)
{
    // A request of 0 becomes 1 and one of 30 becomes 24.
    const auto count = juce::jlimit (1, maxStages, n);
    // Stored before the argument is set, so getNumStages reports the new count at once, before any
    // block has taken it.
    pendingStages.store (count);
    stages.setValue (static_cast<SampleType> (count), false, true);
}

template <typename SampleType>
int Phaser<SampleType>::getNumStages() const noexcept
{
    const auto pending = pendingStages.load();
    // pendingStages is -1 when nothing waits, so only a positive value counts as a request.
    return pending > 0 ? pending : numStages.load();
}

template <typename SampleType>
void Phaser<SampleType>::prepare (const juce::dsp::ProcessSpec& spec)
{
    oscillator.prepare (spec);
    this->storeSampleRate (spec);

    // At 48000 Hz the cap is 24000 − 12 = 23988 Hz. At 20 Hz, 10 − 12 is negative, and the rate/4
    // floor gives 5 Hz.
    const auto rate = this->sampleRate;

    // Nyquist less 12 Hz keeps tan() finite; the floor keeps the cap positive at absurdly low rates.
    maxFrequency = juce::jmax (rate * SampleType (0.5) - SampleType (12), rate * SampleType (0.25));
    piOverFs = this->pi / rate;
    numChannels = static_cast<int> (spec.numChannels);
    blockSize = static_cast<int> (spec.maximumBlockSize);

    // process slices blocks by mixValues.size(), so every per-sample buffer must be sized to the
    // same maximum block.
    for (auto* values : { &mixValues, &feedbackValues, &textureValues, &centerValues, &rangeValues, &lfo[0], &lfo[1] })
        values->resize (spec.maximumBlockSize, SampleType());

    // One entry per channel, rounded up to whole pairs: 3 channels make 2 pairs and 4 entries.
    feedbackState.assign (2 * pairsOf (numChannels), SampleType());
    // With 3 channels this gives 2 pairs × 2 × 24 = 96 states.
    stageStates.assign (statesSize (numChannels), SampleType());

    // Twice the block size, since each holds the two lanes of a pair interleaved.
    for (auto* pairs : { &inputPairs, &outputPairs, &chainInputPairs, &coefficientA, &coefficientB, &coefficientC })
        pairs->resize (2 * spec.maximumBlockSize, SampleType());

    // A count asked for before prepare is dropped; the running count comes from the stages
    // argument, clamped to 1..maxStages.
    pendingStages.store (-1);
    numStages.store (juce::jlimit (1, maxStages, stages.getIntValue()));

    // The fade length set by setStageFadeSeconds only takes effect here, and any fade in progress
    // is stopped.
    stageFade.prepare (static_cast<double> (rate));
    // The fading buffers match the live ones in size, because process swaps the two sets.
    fadingStates.assign (stageStates.size(), SampleType());
    fadingFeedback.assign (feedbackState.size(), SampleType());
    fadingOutputPairs.resize (2 * spec.maximumBlockSize, SampleType());
    fadingChainInputPairs.resize (2 * spec.maximumBlockSize, SampleType());
    fadeOut.resize (spec.maximumBlockSize, SampleType());
    fadeIn.resize (spec.maximumBlockSize, SampleType());
}

template <typename SampleType>
void Phaser<SampleType>::reset()
{
    oscillator.reset();

    const auto rate = static_cast<double> (this->sampleRate);

    // Each smoothed argument has its ramp set up again for the stored rate.
    for (auto* arg : std::initializer_list<Arg<SampleType>*> { &mix, &texture, &centerFreq, &range, &feedback })
        arg->prepareRamp (rate, Arg<SampleType>::rampSeconds);

    // Stopping the fade means the next block runs only the current chain.
    stageFade.stop();
    clearStates();
}

template <typename SampleType>
void Phaser<SampleType>::clearStates() noexcept
{
    std::fill (feedbackState.begin(), feedbackState.end(), SampleType());
    std::fill (stageStates.begin(), stageStates.end(), SampleType());
}

template <typename SampleType>
SampleType Phaser<SampleType>::breakFrequency (SampleType center, SampleType sweep, SampleType octaves) const noexcept
{
    // For center 1000 Hz, sweep 0.75 and 2 octaves: (1.5 − 1)·2 = 1, so the result is 2000 Hz; a
    // sweep of 0.5 gives the center itself.
    const auto fb = center * std::pow (SampleType (2), (SampleType (2) * sweep - SampleType (1)) * octaves);

    // std::min puts a NaN frequency at the cap; the floor keeps G away from the pole at g = -1.
    return juce::jmax (SampleType(), std::min (maxFrequency, fb));
}

template <typename SampleType>
void Phaser<SampleType>::process (const Block& input, Block& output)
{
    this->applyRequests();

    // During a fade, the pending count is not exchanged, so it stays waiting until the fade ends.
    // Otherwise the request is taken and cleared in one step, and a repeated count still clears
    // the states.
    if (const auto count = stageFade.isRunning() ? -1 : pendingStages.exchange (-1); count > 0)
    {
        if (stageFade.isEnabled())
        {
            // The running chain fades out on its own states; the new one starts from silence.
            fadingStages = numStages.load();
            std::swap (stageStates, fadingStates);
            std::swap (feedbackState, fadingFeedback);
            stageFade.start();
        }

        numStages.store (count);
        clearStates();
    }

    // An unprepared phaser (size 0) passes its input through here.
    this->forEachSlice (input, output, mixValues.size(),
                        [this] (const Block& in, Block& out) { processSlice (in, out); });
}

template <typename SampleType>
void Phaser<SampleType>::processSlice (const Block& input, Block& output) noexcept
{
    using Guards = SampleGuards<SampleType>;

    const auto n = output.getNumSamples();
    const auto count = static_cast<int> (n);
    // feedbackState is rounded up to whole pairs; only the prepared channels are processed.
    const auto channels = juce::jmin (output.getNumChannels(), input.getNumChannels(), feedbackState.size(),
                                      static_cast<size_t> (numChannels));

    // When a read reports a constant block, only element 0 of it is used below.
    const auto constantMix = mix.readDspBlock (mixValues, count, false);
    feedback.readDspBlock (feedbackValues, count, true);
    const auto constantTexture = texture.readDspBlock (textureValues, count, true);
    const auto constantCenter = centerFreq.readPlainBlock (centerValues, count, false, false);
    const auto constantRange = range.readPlainBlock (rangeValues, count, false, false);
    // lfo[0] and lfo[1] are the two sweep lanes that drive the break frequency.
    oscillator.renderStereo (lfo, count);

    // The stage count is read once, so the whole slice runs one chain length.
    const auto activeStages = static_cast<size_t> (numStages.load());
    // Texture is skipped, and the kernel gets a null pointer, only when it is constant and at most
    // 0.
    const auto textured = !(constantTexture && textureValues[0] <= SampleType());
    const auto wetOnly = constantMix && mixValues[0] == SampleType (1); // (1 − 1)·u + 1·v is v

    // A feedback of 1.0 becomes 0.99 and one of −1.2 becomes −0.99.
    for (size_t i = 0; i < n; ++i)
        feedbackValues[i] = juce::jlimit (-maxLoopGain, maxLoopGain, feedbackValues[i]);

    const auto mixAt = [&] (size_t i) { return mixValues[constantMix ? 0 : i]; };

    // The fade gains are computed once per slice and shared by every channel pair.
    const auto fading = stageFade.isRunning();
    if (fading)
        stageFade.next (fadeOut.data(), fadeIn.data(), n);

    // With an odd channel count, the last pair has no right input and only lane 0 is written.
    for (size_t first = 0; first < channels; first += 2)
    {
        const auto* left = input.getChannelPointer (first);
        const auto* right = first + 1 < channels ? input.getChannelPointer (first + 1) : nullptr;
        // Only the first pair uses lane 0 for its left channel; channels 2 and up all follow lane
        // 1.
        const auto& sweepLeft = first == 0 ? lfo[0] : lfo[1];
        const auto& sweepRight = lfo[1];
        // Pair p's states start at p × 48, which is maxStages × 2.
        auto* states = stageStates.data() + (first / 2) * static_cast<size_t> (maxStages) * 2;
        // Indexed by channel, so pair p starts at entry 2p.
        auto* fed = feedbackState.data() + first;

        // The coefficients are computed once per pair and reused by the outgoing chain during a
        // fade.
        kernels::allpassCoefficients (sweepLeft.data(), sweepRight.data(), centerValues.data(), constantCenter,
                                      rangeValues.data(), constantRange, maxFrequency, piOverFs,
                                      { coefficientA.data(), coefficientB.data(), coefficientC.data() }, n);
        kernels::interleaveFinite (left, right, inputPairs.data(), n);

        // When the output is fully wet, the dry term is never read, so no chain input is stored.
        const kernels::ChainBlock chain { inputPairs.data(),
                                          outputPairs.data(),
                                          wetOnly ? nullptr : chainInputPairs.data(),
                                          { coefficientA.data(), coefficientB.data(), coefficientC.data() },
                                          feedbackValues.data(),
                                          textured ? textureValues.data() : nullptr,
                                          n };
        // All maxStages slots are expanded at compile time, and activeStages of them run.
        kernels::runAllpassChain (chain, states, fed, activeStages, std::make_index_sequence<maxStages>());

        // The outgoing chain shares the input, coefficients, feedback and texture, but writes to
        // its own outputs, states and feedback entries.
        if (fading)
        {
            auto* outgoingStates = fadingStates.data() + (first / 2) * static_cast<size_t> (maxStages) * 2;
            auto outgoing = chain;
            outgoing.output = fadingOutputPairs.data();
            outgoing.chainInput = wetOnly ? nullptr : fadingChainInputPairs.data();
            kernels::runAllpassChain (outgoing, outgoingStates, fadingFeedback.data() + first,
                                      static_cast<size_t> (fadingStages), std::make_index_sequence<maxStages>());

            // Only the outgoing count's states are guarded, as the rest stay unused.
            for (size_t k = 0; k < 2 * static_cast<size_t> (fadingStages); ++k)
                outgoingStates[k] = Guards::forFeedback (outgoingStates[k]);
        }

        // The lane test skips the missing right channel of an odd last pair.
        for (size_t lane = 0; lane < 2 && first + lane < channels; ++lane)
        {
            auto* out = output.getChannelPointer (first + lane);

            if (fading)
            {
                // Each chain's output as below, the outgoing one fading against the new one.
                const auto chainOutput =
                    [&] (const std::vector<SampleType>& v, const std::vector<SampleType>& u, size_t i)
                {
                    const auto k = 2 * i + lane;
                    return wetOnly ? v[k] : (SampleType (1) - mixAt (i)) * u[k] + mixAt (i) * v[k];
                };

                for (size_t i = 0; i < n; ++i)
                    out[i] = fadeOut[i] * chainOutput (fadingOutputPairs, fadingChainInputPairs, i) +
                             fadeIn[i] * chainOutput (outputPairs, chainInputPairs, i);
            }
            else if (wetOnly)
            {
                for (size_t i = 0; i < n; ++i)
                    out[i] = outputPairs[2 * i + lane];
            }
            else
            {
                // With mix 0.25, dry 0.8 and wet 0.4: 0.75·0.8 + 0.25·0.4 = 0.7.
                for (size_t i = 0; i < n; ++i)
                    out[i] = (SampleType (1) - mixAt (i)) * chainInputPairs[2 * i + lane] +
                             mixAt (i) * outputPairs[2 * i + lane];
            }
        }

        // Once per block: decaying states are dropped before they turn denormal, runaway ones cleared.
        for (size_t k = 0; k < 2 * activeStages; ++k)
            states[k] = Guards::forFeedback (states[k]);
    }

    // Output channels beyond the processed ones get the input copied, or silence where the input
    // has no such channel.
    this->copyChannels (input, output, channels);
}

} // namespace qmrk_dsp
