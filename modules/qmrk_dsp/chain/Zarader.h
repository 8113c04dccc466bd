#pragma once

namespace qmrk_dsp
{
/** The effect chain: phaser P, the chorus section (C|a and C|b, averaged in parallel when both
    are on), a second phaser and the chain's own dry/wet mixer.

    The owner configures and drives every member directly. A change of the chorus switches takes
    effect at the start of a block: at once by default, or, with a fade length set, as a
    crossfade from the section's outgoing configuration to the incoming one, during which the
    choruses of both run. A chorus switched on starts from its reset state, its input fading in
    with the fade; one switched off runs on through the fade and is reset when it ends (at once
    without a fade), so that it starts from silence next time. A switch change arriving during a
    fade waits for its end.
*/
template <typename SampleType>
class Zarader : public Processor<SampleType>
{
public:
    using Block = typename Processor<SampleType>::Block;

    /** Longest total delay of each chorus stage, in milliseconds. */
    static constexpr SampleType chorusMaxDelayMs = SampleType (524);

    Zarader();

    void process (const Block& input, Block& output) override;
    void prepare (const juce::dsp::ProcessSpec& spec) override;
    void reset() override;

    /** Any thread: switches chorus a (stage 0) or b (stage 1). A stage switched off is reset once
        it no longer runs, also when it is switched on again before the next block. */
    void setChorusOn (int stage, bool on) noexcept;

    /** How long a change of the chorus switches fades; 0 (the default) makes it instant. Takes
        effect at the next prepare. */
    void setChorusFadeSeconds (double seconds) noexcept { sectionFade.setSeconds (seconds); }

    /** Processing thread, or while nothing processes: whether a chorus switch change is fading. */
    [[nodiscard]] bool isSectionFading() const noexcept { return sectionFade.isRunning(); }

    Phaser<SampleType> phaser;
    Phaser<SampleType> finalPhaser;
    ChorusStage<SampleType> chorusA;
    ChorusStage<SampleType> chorusB;
    Mixer<SampleType> mixer;
    BoolArg<SampleType> chorusAOn;
    BoolArg<SampleType> chorusBOn;

private:
    /** Which choruses the section runs. */
    struct Section
    {
        bool a = true, b = true;
        bool operator== (const Section& other) const noexcept { return a == other.a && b == other.b; }
        bool operator!= (const Section& other) const noexcept { return !(*this == other); }
    };

    void processSlice (const Block& input, Block& output) noexcept;
    void processSection (Block& a, size_t channels, size_t n) noexcept;
    void fadeSection (Block& a, size_t channels, size_t n) noexcept;
    [[nodiscard]] Section requestedSection() noexcept;
    void takeSection (Section next) noexcept;

    juce::AudioBuffer<SampleType> bufferA;
    juce::AudioBuffer<SampleType> bufferB;
    juce::AudioBuffer<SampleType> bufferC; // during a fade: chorus a's output
    size_t capacity = 0;

    // The section running (the outgoing one while a fade runs) and the incoming one.
    Section running, incoming;
    Crossfade<SampleType> sectionFade;
    std::vector<SampleType> fadeOut, fadeIn;
    std::atomic<bool> switchedOffA { false }, switchedOffB { false };
};

} // namespace qmrk_dsp
