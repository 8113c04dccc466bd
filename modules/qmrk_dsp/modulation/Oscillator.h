#pragma once

namespace qmrk_dsp
{
/** The shape names in type order; the index is the shape's type number. */
inline const juce::StringArray& getOscillatorShapeNames()
{
    static const juce::StringArray names { "Const", "Sine", "SineTri", "SineSqr", "Teardrop", "Epicycloid" };
    return names;
}

/** The low-frequency oscillator of every modulated stage.

    Left and right share one phase accumulator, each with its own phase offset. The period, the
    offsets and the mono output range are arguments that owners may replace; the shape argument
    of each waveform exists from construction on, so that changing the shape (which host
    automation can do from the audio thread) never allocates. A shape change is a request: the
    rendering thread picks the shape up at the start of its next block and never waits for the
    thread that changes it. With a glide length set, the output glides from the old shape to the
    new one instead of jumping (both rendered from the shared phase during the glide, so that
    afterwards it is exactly the new shape); a shape change during a glide waits for its end.
*/
template <typename SampleType>
class Oscillator
{
    static_assert (std::is_same_v<SampleType, float>, "the sine kernel is written for float");

public:
    enum Shape
    {
        constShape = 0,
        sineShape,
        sineTriShape,
        sineSqrShape,
        teardropShape,
        epicycloidShape,
        numShapes
    };

    /** The five standard arguments. */
    enum class Standard
    {
        phaseLeft,
        phaseRight,
        minimumOutput,
        maximumOutput,
        period
    };

    /** Starts as a Sine with the phase at 0; typeName labels the shape argument. */
    explicit Oscillator (const juce::String& typeName);

    Oscillator (const Oscillator&) = delete;
    Oscillator& operator= (const Oscillator&) = delete;

    /** Changes the waveform, phase-continuously. When both the old and the new shape have an
        argument, the new one takes the old one's normalised position; a shape chosen after one
        without argument starts from its initial value. Numbers outside 0..5 give a constant 1.
    */
    void setType (int newType);

    /** Sets the current shape's argument at once (for Const, its output value); no-op for Sine. */
    void setShapeValue (SampleType v);

    /** How long a shape change glides; 0 (the default) changes at once. Takes effect at the next
        prepare. */
    void setGlideSeconds (double seconds) noexcept { glide.setSeconds (seconds); }

    /** On the rendering thread, or while nothing renders: whether a shape change is gliding. */
    [[nodiscard]] bool isGliding() const noexcept { return glide.isRunning(); }

    /** Only while nothing renders. */
    void prepare (const juce::dsp::ProcessSpec& spec);

    /** Phase back to 0, every argument ramp ended; on the rendering thread or while nothing renders. */
    void reset();

    /** One block of mono output into out[0..count), scaled into minimum..maximum. */
    void renderMono (std::vector<SampleType>& out, int count) noexcept;

    /** One block of left and right output, each in 0..1, into out[0] and out[1]. */
    void renderStereo (std::vector<std::vector<SampleType>>& out, int count) noexcept;

    /** Replaces a standard argument; for owners while they build their stage, before anything renders. */
    void replace (Standard which, std::unique_ptr<Arg<SampleType>> newArg);

    [[nodiscard]] Arg<SampleType>& get (Standard which) noexcept { return *standardArg (which); }
    [[nodiscard]] Arg<SampleType>& getPhaseL() noexcept { return get (Standard::phaseLeft); }
    [[nodiscard]] Arg<SampleType>& getPhaseR() noexcept { return get (Standard::phaseRight); }
    [[nodiscard]] Arg<SampleType>& getMinimum() noexcept { return get (Standard::minimumOutput); }
    [[nodiscard]] Arg<SampleType>& getMaximum() noexcept { return get (Standard::maximumOutput); }
    [[nodiscard]] Arg<SampleType>& getPeriod() noexcept { return get (Standard::period); }
    [[nodiscard]] const Arg<SampleType>& getPeriod() const noexcept { return *period; }

    /** The shape as an argument, for its label. */
    [[nodiscard]] ChoiceArg<SampleType>& getTypeArg() noexcept { return typeArg; }

    [[nodiscard]] int getType() const noexcept { return type.load(); }

    /** The current shape's argument, or nullptr for a shape without one. Lives as long as the oscillator. */
    [[nodiscard]] Arg<SampleType>* getShapeArg() const noexcept { return shapeArgFor (type.load()); }

    /** The accumulator, 0 <= phase < 1; read it on the rendering thread or while nothing renders. */
    [[nodiscard]] SampleType getPhase() const noexcept { return phase; }

    /** The waveform at position x (0 <= x < 1) for the given shape argument value and channel. */
    [[nodiscard]] static SampleType shape (int shapeType, SampleType x, SampleType s, int channel) noexcept;

private:
    [[nodiscard]] std::unique_ptr<Arg<SampleType>>& standardArg (Standard which) noexcept;
    [[nodiscard]] Arg<SampleType>* shapeArgFor (int shapeType) const noexcept;
    /** Which of the gathered per-sample values hold one value for the whole block (in entry 0). */
    struct Gathered
    {
        size_t count = 0;
        bool constantPeriod = true, constantPhaseL = true, constantPhaseR = true;
        bool constantMinimum = true, constantMaximum = true;
    };

    [[nodiscard]] Gathered gatherBlock (int count, bool stereo, Arg<SampleType>* shapeArg) noexcept;

    /** positions[i] = the accumulator before sample i's advance; the accumulator runs on. */
    void advanceBlock (const Gathered& block) noexcept;

    /** out[i] = shape at positions[i] + the offset (constant or per sample), for the given channel,
        with the shape argument's values (per sample, or one for the block; none: nullptr). */
    void renderShape (int shapeType, const SampleType* values, bool constantValue, SampleType* out,
                      const std::vector<SampleType>& offsets, bool constantOffset, size_t n, int channel) noexcept;

    /** The shape to render this block: the one asked for, unless a glide is still on its way. */
    [[nodiscard]] int takeShape() noexcept;

    /** During a glide: blends the outgoing shape (at its argument's current value) into out. */
    void glideFromOldShape (SampleType* out, const std::vector<SampleType>& offsets, bool constantOffset, size_t n,
                            int channel) noexcept;

    std::unique_ptr<Arg<SampleType>> phaseL, phaseR, minimum, maximum, period;
    SampleType sampleRate = static_cast<SampleType> (44100);
    // Written by setType (after the new shape's argument is ready), read once per block.
    std::atomic<int> type { sineShape };
    ChoiceArg<SampleType> typeArg;
    std::array<std::unique_ptr<Arg<SampleType>>, numShapes> shapeArgs;
    std::array<SampleType, numShapes> shapeInitials {};
    SampleType phase = SampleType();
    std::vector<SampleType> periods, phasesL, phasesR, minimums, maximums, positions;

    // At most one shape argument exists at a time: one value per sample.
    std::vector<SampleType> shapeValues;

    // Rendering thread: the shape rendered, the one glided from and the glide's gains.
    int renderedType = sineShape;
    int glideFromType = sineShape;
    Crossfade<SampleType> glide { Crossfade<SampleType>::Law::equalGain };
    std::vector<SampleType> glideOut, glideIn, oldShape;
};

} // namespace qmrk_dsp
