#pragma once

namespace qmrk_dsp
{
/** A named, ranged, smoothed and thread-safe value that a stage consumes.

    Plain values live in the argument's physical unit and ramp linearly; toDspValue() maps each
    plain value to the number the DSP uses. No thread that sets or reads a value ever waits for
    another: the audio side reads whole blocks with readDspBlock()/readPlainBlock(), which try
    `lock` once and otherwise fall back to the last published value; setters (host automation
    runs them on the audio thread) try it once too and otherwise leave their change as a request
    that the next holder of the lock carries out first, in the order the changes were made.
    Targets and switch states are published as atomics. Only configuration (fixValue, setRange,
    setName, before processing starts) and label texts on the message thread wait for the lock.
*/
template <typename SampleType>
class Arg
{
public:
    using Values = std::vector<SampleType>;

    /** Ramp length in seconds that every owner prepares. */
    static constexpr double rampSeconds = 0.1;

    /** Ramp length in steps until the owner's first reset (0.1 s at 44100 Hz). */
    static constexpr int initialRampSteps = 4410;

    /** A ranged argument; the initial value is stored as given, without clamping. */
    Arg (SampleType minimumValue, SampleType maximumValue, SampleType initialValue, const juce::String& labelName,
         const juce::String& labelUnit);

    /** A constant: minimum = maximum = the value, fixed from the start. */
    Arg (SampleType constantValue, const juce::String& labelName, const juce::String& labelUnit);

    virtual ~Arg() = default;

    Arg (const Arg&) = delete;
    Arg& operator= (const Arg&) = delete;

    //==============================================================================
    // Mappings. They read the range without taking the lock: call them under it, from the thread
    // that changes the range, or once the owner has stopped changing it (owners set ranges while
    // they configure their stages, before anything else sees the argument).
    [[nodiscard]] virtual SampleType toDspValue (SampleType plain) const noexcept;
    [[nodiscard]] virtual juce::String getText (int decimals) const;
    [[nodiscard]] virtual SampleType fromNormalised (SampleType normalised) const noexcept;
    [[nodiscard]] virtual SampleType toNormalised (SampleType plain) const noexcept;

    /** What getText() shows after the name, for any plain value: "632Hz", "52.5ms", "On". Takes
        no lock, so that hosts can ask for the text of values the argument does not hold. */
    [[nodiscard]] virtual juce::String getValueText (SampleType plain, int decimals) const;

    /** The plain value of a text as getValueText() writes it, unclamped: a number followed by
        nothing or by one of the units this argument writes, in any case, with or without a space
        ("700 Hz", "0.7kHz", "700", "-6 dB"). Nothing for a text that holds no such number. */
    [[nodiscard]] virtual std::optional<SampleType> getValueForText (const juce::String& text) const;

    /** v moved into the range; the minimum wins when v lies below it. */
    [[nodiscard]] SampleType clampToRange (SampleType v) const noexcept;

    /** A text split into its leading number (an optional sign, digits, a decimal point or comma,
        no exponent) and the rest, trimmed; nothing when it does not start with a number that the
        sample type can hold. */
    struct NumberAndUnit
    {
        SampleType number;
        juce::String unit;
    };
    [[nodiscard]] static std::optional<NumberAndUnit> splitNumber (const juce::String& text);

    //==============================================================================
    // Setters and getters, callable from any thread.

    /** Sets the target (mapped from 0..1 when normalised), clamped into the range; ignored when fixed
        or when the value is not a finite number. Without `immediate` the value ramps there. Never
        waits: the target is published at once, the ramp starts as soon as the lock is free.
    */
    void setValue (SampleType x, bool normalised, bool immediate);

    /** The target, or its normalised position; lock-free. */
    [[nodiscard]] SampleType getValue (bool normalised) const noexcept;

    /** Sets the value at once, unclamped, and locks it for the rest of the argument's life. */
    void fixValue (SampleType x);

    /** New bounds; a value outside them is moved inside at once unless the argument is fixed. */
    void setRange (SampleType newMinimum, SampleType newMaximum);

    void setName (const juce::String& newName);
    [[nodiscard]] juce::String getName() const;
    [[nodiscard]] juce::String getUnit() const;
    [[nodiscard]] SampleType getMinimum() const;
    [[nodiscard]] SampleType getMaximum() const;
    [[nodiscard]] bool isFixed() const;
    [[nodiscard]] bool isRamping() const;

    /** Ramp length = floor(rate × seconds) steps; a running ramp ends at its target. Never waits,
        like setValue(). */
    void prepareRamp (double sampleRate, double seconds);

    /** True when the target is not 0; lock-free. */
    [[nodiscard]] bool isOn() const noexcept { return targetValue.load() != SampleType(); }

    /** The last published values; lock-free. */
    [[nodiscard]] SampleType getCurrentValue() const noexcept { return value.load(); }
    [[nodiscard]] SampleType getTarget() const noexcept { return targetValue.load(); }
    [[nodiscard]] SampleType getDspValue() const noexcept { return dspValue.load(); }

    //==============================================================================
    // Audio side.

    /** Caller holds `lock`. Without a running ramp (or when fixed) writes the DSP value into out[0],
        or into out[0..count) with fillAll, and returns true; otherwise takes `count` steps and
        returns true only when all of them gave the same value. count is clipped to out's size.
    */
    bool fillDspBlock (Values& out, int count, bool fillAll) noexcept;

    /** As fillDspBlock(), with plain values or their normalised positions. */
    bool fillPlainBlock (Values& out, int count, bool normalised, bool fillAll) noexcept;

    /** Tries `lock` once: fills with fillDspBlock() when it is free; when a setter holds it, writes
        the last DSP value (as fillAll asks) and leaves the ramp where it is. Returns whether the
        block is constant.
    */
    bool readDspBlock (Values& out, int count, bool fillAll) noexcept;

    /** As readDspBlock(), for plain or normalised values. */
    bool readPlainBlock (Values& out, int count, bool normalised, bool fillAll) noexcept;

    /** Guards every field below; public so that a caller of the fill functions can hold it. */
    mutable juce::SpinLock lock;

protected:
    struct Label
    {
        SampleType target;
        juce::String name;
    };

    /** Target and name, read together under the lock. */
    [[nodiscard]] Label readLabel() const;

    /** Whether a typed unit names the given one: none at all (a bare number counts in the given
        unit), equal in any case, or the given one without its plural "s" (" octs" is also "oct"). */
    [[nodiscard]] static bool isUnit (const juce::String& typed, const juce::String& unitText);

    /** Republishes the current value through this class's mappings; subclasses whose mappings
        differ from the base call it from their constructor.
    */
    void refreshCachedValues() noexcept;

    /** juce::String (v, d): fixed notation with d > 0 decimals, else JUCE's default formatting. */
    [[nodiscard]] static juce::String number (SampleType v, int decimals);

    /** The value truncated toward zero, as text; NaN reads as 0. */
    [[nodiscard]] static juce::String integer (SampleType v);

    /** v truncated toward zero, kept inside the int range. */
    [[nodiscard]] static int truncate (SampleType v) noexcept;

    SampleType minimum, maximum;

private:
    /** A change that found the lock busy: its value and its place in the order of changes (0: none). */
    template <typename Value>
    struct Request
    {
        std::atomic<Value> value {};
        std::atomic<std::uint64_t> ticket { 0 };
    };

    void publish (SampleType plain) noexcept;
    void jumpTo (SampleType plain) noexcept;
    void rampTo (SampleType plain) noexcept;
    void setRampLength (int steps) noexcept;

    /** Caller holds `lock`: carries out the requests left by setters that found it busy. */
    void applyRequests() noexcept;

    template <typename Value>
    void leaveRequest (Request<Value>& request, Value v) noexcept;

    template <typename Map>
    bool fillWith (Values& out, int count, bool fillAll, const std::atomic<SampleType>& idle, Map&& map) noexcept;

    template <typename Fill>
    bool tryRead (Values& out, int count, bool fillAll, SampleType fallback, Fill&& fill) noexcept;

    juce::SmoothedValue<SampleType, juce::ValueSmoothingTypes::Linear> smoother;
    std::atomic<SampleType> value;
    std::atomic<SampleType> targetValue;
    std::atomic<SampleType> normalisedValue;
    std::atomic<bool> fixed { false };
    juce::String name;
    const juce::String unit; // never changes, so texts read it without the lock
    std::atomic<SampleType> dspValue;

    Request<SampleType> jumpRequest, rampRequest;
    Request<int> rampLengthRequest;
    std::atomic<std::uint64_t> requestClock { 0 };
};

} // namespace qmrk_dsp
