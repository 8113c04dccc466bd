#pragma once

namespace qmrk_dsp
{
/** A chain of first-order all-pass filters (trapezoidal form) whose common break frequency an
    oscillator sweeps around a centre frequency, with a one-sample feedback loop around the chain
    whose fed-back signal can be bent toward its magnitude (the texture).

    The state of every possible stage is allocated in prepare(), so a new stage count only changes
    how many of them run: setNumStages() asks for it from any thread, and the phaser switches,
    from cleared states, at the start of its next block. With a fade length set, the outgoing
    chain keeps running on its own states while the new one starts from cleared states, and the
    output crossfades from one to the other; a count asked for during the fade waits for its end.
*/
template <typename SampleType>
class Phaser : public Processor<SampleType>
{
    static_assert (std::is_same_v<SampleType, float>, "the all-pass kernels are written for float");

public:
    using Block = typename Processor<SampleType>::Block;

    /** The most all-pass stages a chain can run. */
    static constexpr int maxStages = 24;

    /** The largest loop gain the feedback may reach. At exactly 1 a swept chain can ring up
        without bound; just below it, the loop still rings long but always dies away.
    */
    static constexpr SampleType maxLoopGain = SampleType (0.99);

    Phaser();

    void process (const Block& input, Block& output) override;
    void prepare (const juce::dsp::ProcessSpec& spec) override;
    void reset() override;

    /** Any thread: from the next block on, n stages (held within 1..maxStages) run from cleared
        states, also when n is the current count. */
    void setNumStages (int n);

    /** The count asked for last, or the one running when nothing is pending. */
    [[nodiscard]] int getNumStages() const noexcept;

    /** How long a new stage count fades in; 0 (the default) switches at once. Takes effect at the
        next prepare. */
    void setStageFadeSeconds (double seconds) noexcept { stageFade.setSeconds (seconds); }

    /** Processing thread, or while nothing processes: whether a new stage count is fading in. */
    [[nodiscard]] bool isStageCountFading() const noexcept { return stageFade.isRunning(); }

    /** The highest break frequency: 12 Hz below Nyquist. */
    [[nodiscard]] SampleType getMaxFrequency() const noexcept { return maxFrequency; }

    /** center × 2^((2·sweep − 1) × octaves), held within 0..getMaxFrequency(). */
    [[nodiscard]] SampleType breakFrequency (SampleType center, SampleType sweep, SampleType octaves) const noexcept;

    Arg<SampleType> range;
    PercentArg<SampleType> mix;
    PercentArg<SampleType> feedback;
    PercentArg<SampleType> texture;
    FreqArg<SampleType> centerFreq;
    Oscillator<SampleType> oscillator;
    IntArg<SampleType> stages;

private:
    void processSlice (const Block& input, Block& output) noexcept;
    void clearStates() noexcept;

    static size_t pairsOf (int channels) noexcept { return (static_cast<size_t> (juce::jmax (1, channels)) + 1) / 2; }
    static size_t statesSize (int channels) noexcept
    {
        return pairsOf (channels) * 2 * static_cast<size_t> (maxStages);
    }

    int numChannels = 2;
    int blockSize = 1;
    std::atomic<int> numStages { 10 };     // running; written by the processing thread
    std::atomic<int> pendingStages { -1 }; // asked for, until the next block takes it
    SampleType maxFrequency = SampleType();
    SampleType piOverFs = SampleType();
    std::vector<SampleType> mixValues, feedbackValues, textureValues;
    std::vector<SampleType> centerValues, rangeValues;
    std::vector<SampleType> feedbackState;

    // Channels go in pairs (0 and 1, 2 and 3, ...): per pair, maxStages stages of two states each,
    // the layout the two-lane chain works on. feedbackState has one entry per channel of the pairs.
    std::vector<SampleType> stageStates;

    // Per block, in stereo pairs: the chain's input, output and input less feedback; the stage coefficients.
    std::vector<SampleType> inputPairs, outputPairs, chainInputPairs;
    std::vector<SampleType> coefficientA, coefficientB, coefficientC;
    std::vector<std::vector<SampleType>> lfo;

    // While a new stage count fades in: the outgoing chain's count, states and block outputs.
    Crossfade<SampleType> stageFade;
    int fadingStages = 0;
    std::vector<SampleType> fadingStates, fadingFeedback, fadingOutputPairs, fadingChainInputPairs;
    std::vector<SampleType> fadeOut, fadeIn;
};

} // namespace qmrk_dsp
