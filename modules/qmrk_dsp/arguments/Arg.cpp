/*
 * Arg holds one numeric parameter: a range, a name and unit, a target value and a smoother that
 * ramps towards it. Setters try the spin lock; when a block reader holds it, they leave a ticketed
 * request instead, and applyRequests replays those in the order they were made on the next call
 * that holds the lock. The audio side reads blocks through readDspBlock and readPlainBlock, which
 * advance the smoother or, if the lock is busy, repeat the last published value. publish keeps
 * three atomics, plain, DSP-mapped and normalised, in step, so lock-free readers and the fallback
 * path see the same point.
 */
namespace qmrk_dsp
{
template <typename SampleType>
Arg<SampleType>::Arg (SampleType minimumValue, SampleType maximumValue, SampleType initialValue,
                      const juce::String& labelName, const juce::String& labelUnit)
    : minimum (minimumValue)
    , maximum (maximumValue)
    , smoother (initialValue)
    , value (initialValue)
    , targetValue (initialValue)
    , normalisedValue (SampleType())
    , name (labelName)
    , unit (labelUnit)
    , dspValue (initialValue)
{
    // The constructor publishes value, which holds initialValue, so the DSP and normalised caches
    // start from it and not from zero.
    smoother.reset (initialRampSteps);
    refreshCachedValues();
}

template <typename SampleType>
Arg<SampleType>::Arg (SampleType constantValue, const juce::String& labelName, const juce::String& labelUnit)
    : Arg (constantValue, constantValue, constantValue, labelName, labelUnit)
{
    // Set after delegation; from here on setValue returns at once and setRange leaves the value
    // alone.
    fixed.store (true);
}

//==============================================================================
template <typename SampleType>
SampleType Arg<SampleType>::toDspValue (SampleType plain) const noexcept
{
    // The base mapping is the identity: the DSP value equals the plain value.
    return plain;
}

template <typename SampleType>
juce::String Arg<SampleType>::getText (int decimals) const
{
    const auto label = readLabel();
    // Shows the target, not the ramp's current point, so the text names where a ramp is heading.
    return label.name + ": " + getValueText (label.target, decimals);
}

template <typename SampleType>
juce::String Arg<SampleType>::getValueText (SampleType plain, int decimals) const
{
    return number (plain, decimals) + unit;
}

template <typename SampleType>
std::optional<SampleType> Arg<SampleType>::getValueForText (const juce::String& text) const
{
    // "12 dB" splits into 12 and "dB"; a number with no unit is accepted too, since isUnit takes
    // an empty unit.
    const auto parsed = splitNumber (text);
    if (!parsed || !isUnit (parsed->unit, unit))
        return {};
    return parsed->number;
}

template <typename SampleType>
SampleType Arg<SampleType>::fromNormalised (SampleType normalised) const noexcept
{
    // Range 20 to 20000 at 0.5 gives 20 + 19980 × 0.5 = 10010.
    return minimum + (maximum - minimum) * normalised;
}

template <typename SampleType>
SampleType Arg<SampleType>::toNormalised (SampleType plain) const noexcept
{
    // A constant has no span to divide by; it sits at the start of its range.
    const auto span = maximum - minimum;
    // Range 0 to 10 with plain 2.5 gives 0.25.
    return span != SampleType() ? (plain - minimum) / span : SampleType();
}

//==============================================================================
template <typename SampleType>
void Arg<SampleType>::setValue (SampleType x, bool normalised, bool immediate)
{
    if (fixed.load())
        return;

    const auto mapped = normalised ? fromNormalised (x) : x;

    // A non-finite value is dropped before anything is stored, so the target never holds one.
    if (!std::isfinite (mapped))
        return;

    const auto v = clampToRange (mapped);
    // Stored before the lock is tried, so getValue returns the new value even when the change
    // itself is deferred.
    targetValue.store (v);

    const juce::SpinLock::ScopedTryLockType tryLock (lock);

    if (tryLock.isLocked())
    {
        // Older deferred requests are replayed first so that this newer value is the last one
        // applied.
        applyRequests();
        immediate ? jumpTo (v) : rampTo (v);
    }
    else if (immediate)
    {
        // Whoever holds the lock is reading a block; the new value shows from the next one on.
        publish (v);
        leaveRequest (jumpRequest, v);
    }
    else
    {
        // A deferred ramp leaves the published values at their old point until a locked call
        // applies it.
        leaveRequest (rampRequest, v);
    }
}

template <typename SampleType>
SampleType Arg<SampleType>::getValue (bool normalised) const noexcept
{
    const auto target = targetValue.load();
    return normalised ? toNormalised (target) : target;
}

template <typename SampleType>
void Arg<SampleType>::fixValue (SampleType x)
{
    if (!std::isfinite (x))
        return;

    const juce::SpinLock::ScopedLockType sl (lock);
    applyRequests();
    jumpTo (x);
    // The jump happens before fixed is set, so the value lands on x; later setValue calls are
    // ignored.
    fixed = true;
}

template <typename SampleType>
void Arg<SampleType>::setRange (SampleType newMinimum, SampleType newMaximum)
{
    if (!(std::isfinite (newMinimum) && std::isfinite (newMaximum)))
        return;

    jassert (newMinimum <= newMaximum);

    const juce::SpinLock::ScopedLockType sl (lock);
    applyRequests();
    // jmin and jmax put reversed bounds in order where the assertion is compiled out.
    minimum = juce::jmin (newMinimum, newMaximum);
    maximum = juce::jmax (newMinimum, newMaximum);

    if (fixed.load())
        return;

    // Clamps the smoother's target, not its current point, and jumps there, ending any ramp:
    // target 15 with the range narrowed to 0 to 10 jumps to 10.
    jumpTo (clampToRange (smoother.getTargetValue()));
}

template <typename SampleType>
void Arg<SampleType>::setName (const juce::String& newName)
{
    const juce::SpinLock::ScopedLockType sl (lock);
    name = newName;
}

template <typename SampleType>
juce::String Arg<SampleType>::getName() const
{
    const juce::SpinLock::ScopedLockType sl (lock);
    return name;
}

template <typename SampleType>
juce::String Arg<SampleType>::getUnit() const
{
    const juce::SpinLock::ScopedLockType sl (lock);
    return unit;
}

template <typename SampleType>
SampleType Arg<SampleType>::getMinimum() const
{
    const juce::SpinLock::ScopedLockType sl (lock);
    return minimum;
}

template <typename SampleType>
SampleType Arg<SampleType>::getMaximum() const
{
    const juce::SpinLock::ScopedLockType sl (lock);
    return maximum;
}

template <typename SampleType>
bool Arg<SampleType>::isFixed() const
{
    return fixed.load();
}

template <typename SampleType>
bool Arg<SampleType>::isRamping() const
{
    const juce::SpinLock::ScopedLockType sl (lock);
    return smoother.isSmoothing();
}

template <typename SampleType>
void Arg<SampleType>::prepareRamp (double sampleRate, double seconds)
{
    const auto steps = sampleRate * seconds;
    // 48000 Hz × 0.05 s gives 2400 steps; NaN, infinite or non-positive products give 0, which
    // makes the smoother jump, and the 1e9 cap keeps the int cast in range.
    const auto numSteps =
        (std::isfinite (steps) && steps > 0.0) ? static_cast<int> (std::floor (juce::jmin (steps, 1.0e9))) : 0;

    const juce::SpinLock::ScopedTryLockType tryLock (lock);

    if (tryLock.isLocked())
    {
        applyRequests();
        setRampLength (numSteps);
    }
    else
    {
        leaveRequest (rampLengthRequest, numSteps);
    }
}

template <typename SampleType>
void Arg<SampleType>::rampTo (SampleType plain) noexcept
{
    smoother.setTargetValue (plain);
    // Reads the target back from the smoother so targetValue matches what the ramp will actually
    // reach.
    targetValue.store (smoother.getTargetValue());

    // With a ramp length of 0 the smoother jumps; the published values must follow it.
    if (!smoother.isSmoothing())
        publish (smoother.getTargetValue());
}

template <typename SampleType>
void Arg<SampleType>::setRampLength (int steps) noexcept
{
    smoother.reset (steps);
    // Resetting with a new length moves the smoother to its target, so the published values follow
    // it there.
    publish (smoother.getTargetValue());
}

template <typename SampleType>
template <typename Value>
void Arg<SampleType>::leaveRequest (Request<Value>& request, Value v) noexcept
{
    // The ticket is written after the value and comes from a shared clock that starts above 0, so
    // 0 marks an empty slot; a newer request of the same kind replaces the older one.
    request.value.store (v);
    request.ticket.store (requestClock.fetch_add (1) + 1);
}

template <typename SampleType>
void Arg<SampleType>::applyRequests() noexcept
{
    struct Taken
    {
        std::uint64_t ticket;
        int kind; // 0 jump, 1 ramp, 2 ramp length
        SampleType value;
        int steps;
    };

    std::array<Taken, 3> taken {};
    size_t count = 0;

    // exchange (0) takes a request and clears its slot in one step, so it is replayed at most
    // once.
    if (const auto ticket = jumpRequest.ticket.exchange (0); ticket != 0)
        taken[count++] = { ticket, 0, jumpRequest.value.load(), 0 };
    if (const auto ticket = rampRequest.ticket.exchange (0); ticket != 0)
        taken[count++] = { ticket, 1, rampRequest.value.load(), 0 };
    if (const auto ticket = rampLengthRequest.ticket.exchange (0); ticket != 0)
        taken[count++] = { ticket, 2, SampleType(), rampLengthRequest.value.load() };

    // In the order the changes were made (at most three).
    for (size_t i = 1; i < count; ++i)
        for (auto j = i; j > 0 && taken[j - 1].ticket > taken[j].ticket; --j)
            std::swap (taken[j - 1], taken[j]);

    // After the sort, tickets ramp 5, length 6 and jump 7 run ramp, then length, then jump.
    for (size_t i = 0; i < count; ++i)
    {
        if (taken[i].kind == 0)
            jumpTo (taken[i].value);
        else if (taken[i].kind == 1)
            rampTo (taken[i].value);
        else
            setRampLength (taken[i].steps);
    }
}

//==============================================================================
template <typename SampleType>
template <typename Map>
bool Arg<SampleType>::fillWith (Values& out, int count, bool fillAll, const std::atomic<SampleType>& idle,
                                Map&& map) noexcept
{
    jassert (count <= static_cast<int> (out.size()));
    // n is clamped to the buffer's size whatever count the caller passes.
    const auto n = juce::jlimit (0, static_cast<int> (out.size()), count);

    if (n == 0)
        return true;

    // Deferred requests are applied before reading, so the block starts from the newest settings.
    applyRequests();

    if (fixed.load() || !smoother.isSmoothing())
    {
        // While idle only out[0] is written unless fillAll is set; the block is reported as
        // constant.
        std::fill_n (out.begin(), fillAll ? n : 1, idle.load());
        return true;
    }

    auto constant = true;
    auto plain = SampleType();

    for (size_t i = 0; i < static_cast<size_t> (n); ++i)
    {
        plain = smoother.getNextValue();
        out[i] = map (plain);
        // Compares mapped values, so a ramp whose mapping returns one value still counts as
        // constant.
        constant = constant && out[i] == out[0];
    }

    // Publishing the last value of the block keeps the fallback and lock-free readers at the
    // ramp's current point.
    publish (plain);
    return constant;
}

template <typename SampleType>
bool Arg<SampleType>::fillDspBlock (Values& out, int count, bool fillAll) noexcept
{
    return fillWith (out, count, fillAll, dspValue, [this] (SampleType p) { return toDspValue (p); });
}

template <typename SampleType>
bool Arg<SampleType>::fillPlainBlock (Values& out, int count, bool normalised, bool fillAll) noexcept
{
    if (normalised)
        return fillWith (out, count, fillAll, normalisedValue, [this] (SampleType p) { return toNormalised (p); });

    return fillWith (out, count, fillAll, value, [] (SampleType p) { return p; });
}

template <typename SampleType>
template <typename Fill>
bool Arg<SampleType>::tryRead (Values& out, int count, bool fillAll, SampleType fallback, Fill&& fill) noexcept
{
    // A try-lock, so the audio thread never waits on a setter.
    const juce::SpinLock::ScopedTryLockType tryLock (lock);

    if (tryLock.isLocked())
        return fill();

    // A setter holds the lock: repeat the last value and let the ramp resume with the next block.
    jassert (count <= static_cast<int> (out.size()));
    const auto n = juce::jlimit (0, static_cast<int> (out.size()), count);

    if (n > 0)
        std::fill_n (out.begin(), fillAll ? n : 1, fallback);

    // A fallback block is always constant.
    return true;
}

template <typename SampleType>
bool Arg<SampleType>::readDspBlock (Values& out, int count, bool fillAll) noexcept
{
    // The fallback is loaded before the lock is tried.
    return tryRead (out, count, fillAll, dspValue.load(), [&] { return fillDspBlock (out, count, fillAll); });
}

template <typename SampleType>
bool Arg<SampleType>::readPlainBlock (Values& out, int count, bool normalised, bool fillAll) noexcept
{
    // The fallback matches the requested form, normalised or plain.
    const auto fallback = normalised ? normalisedValue.load() : value.load();
    return tryRead (out, count, fillAll, fallback, [&] { return fillPlainBlock (out, count, normalised, fillAll); });
}

//==============================================================================
template <typename SampleType>
typename Arg<SampleType>::Label Arg<SampleType>::readLabel() const
{
    const juce::SpinLock::ScopedLockType sl (lock);
    // Read under the lock so the name and the target come as a pair.
    return { targetValue.load(), name };
}

template <typename SampleType>
std::optional<typename Arg<SampleType>::NumberAndUnit> Arg<SampleType>::splitNumber (const juce::String& text)
{
    // Typed by people: a minus sign may be the typographic one, a decimal point a comma.
    auto rest = text.trim().replaceCharacter (static_cast<juce::juce_wchar> (0x2212), '-');
    juce::String digits;

    // The sign is kept in digits; after it, spaces are skipped, so "- 12 dB" reads as -12.
    if (rest.startsWithChar ('+') || rest.startsWithChar ('-'))
    {
        digits << rest.substring (0, 1);
        rest = rest.substring (1).trimStart();
    }

    const auto whole = rest.initialSectionContainingOnly ("0123456789");
    rest = rest.substring (whole.length());
    auto fraction = juce::String();

    // "0,7 kHz" gives whole "0", fraction "7" and the rest " kHz".
    if (rest.startsWithChar ('.') || rest.startsWithChar (','))
    {
        fraction = rest.substring (1).initialSectionContainingOnly ("0123456789");
        rest = rest.substring (1 + fraction.length());
    }

    // At least one digit is needed: "." alone or "dB" is refused.
    if (whole.isEmpty() && fraction.isEmpty())
        return {};

    // Rebuilt in a fixed form: "-12" becomes "-12.0" and ".5" becomes "0.5".
    digits << (whole.isEmpty() ? "0" : whole) << "." << (fraction.isEmpty() ? "0" : fraction);
    const auto number = digits.getDoubleValue();

    // Refuses magnitudes beyond what SampleType can hold, and also NaN, since the comparison fails
    // for it.
    if (!(std::abs (number) <= static_cast<double> (std::numeric_limits<SampleType>::max())))
        return {};

    return NumberAndUnit { static_cast<SampleType> (number), rest.trim() };
}

template <typename SampleType>
bool Arg<SampleType>::isUnit (const juce::String& typed, const juce::String& unitText)
{
    const auto expected = unitText.trim();
    // An empty typed unit, or a match ignoring case, is accepted.
    if (typed.isEmpty() || typed.equalsIgnoreCase (expected))
        return true;
    // Also accepts the unit without its trailing "s": "oct" for "octs"; the length test keeps "ms"
    // from accepting "m".
    return expected.length() > 2 && expected.endsWithIgnoreCase ("s") &&
           typed.equalsIgnoreCase (expected.dropLastCharacters (1));
}

template <typename SampleType>
void Arg<SampleType>::refreshCachedValues() noexcept
{
    publish (value.load());
}

template <typename SampleType>
juce::String Arg<SampleType>::number (SampleType v, int decimals)
{
    return juce::String (v, decimals);
}

template <typename SampleType>
int Arg<SampleType>::truncate (SampleType v) noexcept
{
    if (!std::isfinite (v))
        return 0;

    constexpr auto limit = static_cast<SampleType> (2147483520); // largest float below INT_MAX
    // Clamping before the cast keeps it defined: 3e9 becomes 2147483520.
    return static_cast<int> (juce::jlimit (-limit, limit, v));
}

template <typename SampleType>
juce::String Arg<SampleType>::integer (SampleType v)
{
    return juce::String (truncate (v));
}

template <typename SampleType>
void Arg<SampleType>::publish (SampleType plain) noexcept
{
    value.store (plain);
    dspValue.store (toDspValue (plain));
    normalisedValue.store (toNormalised (plain));
}

template <typename SampleType>
void Arg<SampleType>::jumpTo (SampleType plain) noexcept
{
    // Setting current and target together ends any ramp in progress.
    smoother.setCurrentAndTargetValue (plain);
    targetValue.store (plain);
    publish (plain);
}

template <typename SampleType>
SampleType Arg<SampleType>::clampToRange (SampleType v) const noexcept
{
    // Range 0 to 10: -3 gives 0 and 12 gives 10.
    return v < minimum ? minimum : juce::jmin (maximum, v);
}

} // namespace qmrk_dsp
