/*
 * Renders the low-frequency oscillator one block at a time. Each render call first settles the
 * shape to draw (takeShape), then fills per-sample buffers with the period, offsets, range and
 * shape argument (gatherBlock). It advances the one shared phase accumulator into positions
 * (advanceBlock) and maps those positions through the waveform (renderShape, shape). setType can
 * run on another thread: it readies the new shape's argument and only then stores the type
 * atomically, and the rendering thread reads that type once per block. During a glide the outgoing
 * shape is drawn from the same positions and blended in. prepare must size the buffers before any
 * rendering.
 */
namespace qmrk_dsp
{
namespace detail
{
// Folds a position into 0 <= x < 1; anything unusable becomes 0.
template <typename SampleType>
SampleType wrapUnit (SampleType x) noexcept
{
    // Values already in range come back untouched, without a floor.
    if (x >= SampleType() && x < static_cast<SampleType> (1))
        return x;

    // x − floor(x) maps 1.25 to 0.25 and −0.25 to 0.75.
    x -= std::floor (x);
    // The second test catches infinities and NaN, whose results fail both comparisons. It also
    // catches rounding: in float, −1e-9 − floor(−1e-9) gives exactly 1, which becomes 0 here.
    return (x >= SampleType() && x < static_cast<SampleType> (1)) ? x : SampleType();
}
} // namespace detail

// The phase offsets and the output range start at 0, 0, 0 and 1, and the type starts at Sine.
template <typename SampleType>
Oscillator<SampleType>::Oscillator (const juce::String& typeName)
    : phaseL (std::make_unique<Arg<SampleType>> (SampleType(), SampleType (1), SampleType(), "Phase (L)", ""))
    , phaseR (std::make_unique<Arg<SampleType>> (SampleType(), SampleType (1), SampleType(), "Phase (R)", ""))
    , minimum (std::make_unique<Arg<SampleType>> (SampleType(), SampleType (1), SampleType(), "Min", ""))
    , maximum (std::make_unique<Arg<SampleType>> (SampleType(), SampleType (1), SampleType (1), "Max", ""))
    , period (std::make_unique<PeriodArg_s<SampleType>> (SampleType (0.01), SampleType (2), SampleType (0.1), "Period",
                                                         SampleType (1.8)))
    , typeArg (typeName, &getOscillatorShapeNames(), static_cast<SampleType> (sineShape))
{
    // SineSqr's argument starts at the top of its range: the squarest shape it can make.
    shapeInitials = { SampleType (0.5), SampleType(), SampleType (0.9), SampleType (3), SampleType(), SampleType (2) };

    // Every shape except Sine gets its argument here, so setType never allocates. Sine's slot
    // stays null, which makes shapeArgFor return nullptr for it.
    shapeArgs[constShape] =
        std::make_unique<Arg<SampleType>> (SampleType(), SampleType (0.999), shapeInitials[constShape], "Value", "");
    shapeArgs[sineTriShape] = std::make_unique<Arg<SampleType>> (SampleType (0.5), SampleType (0.999),
                                                                 shapeInitials[sineTriShape], "Shape", "");
    shapeArgs[sineSqrShape] =
        std::make_unique<Arg<SampleType>> (SampleType (0.1), SampleType (3), shapeInitials[sineSqrShape], "Shape", "");
    shapeArgs[teardropShape] = std::make_unique<BoolArg<SampleType>> (false, "Invert");
    // shape() uses this integer as the epicycloid's cusp count.
    shapeArgs[epicycloidShape] = std::make_unique<IntArg<SampleType>> (1, 9, 2, "Shape", "");
}

template <typename SampleType>
void Oscillator<SampleType>::setType (int newType)
{
    // The label follows the request even for a number outside the shapes.
    typeArg.setValue (static_cast<SampleType> (newType), false, true);

    // No lock: host automation changes the shape on the audio thread too. Two changes at once can
    // only differ in which value carries over; the shape stored last wins, with its argument ready.
    auto* current = shapeArgFor (type.load());

    // Only Const, SineTri, SineSqr, Teardrop and Epicycloid have an argument to prepare; Sine and
    // out-of-range numbers skip this.
    if (auto* next = shapeArgFor (newType))
    {
        // Coming from a shape without an argument, the new one starts from its initial value. From
        // another shape with an argument, it takes that argument's normalised value. Switching to
        // the same shape changes nothing.
        if (current == nullptr)
            next->setValue (shapeInitials[(size_t) newType], false, true);
        else if (current != next)
            next->setValue (current->getValue (true), true, true);

        // Ends any ramp on the new argument, so the value just set holds from the first sample
        // that uses it.
        next->prepareRamp (static_cast<double> (sampleRate), Arg<SampleType>::rampSeconds);
    }

    // Published last: the next block finds the new shape with its argument already in place.
    type.store (newType);
}

template <typename SampleType>
void Oscillator<SampleType>::setShapeValue (SampleType v)
{
    // Acts on the shape stored last, even if the renderer still draws another one during a glide.
    if (auto* arg = shapeArgFor (type.load()))
        arg->setValue (v, false, true);
}

template <typename SampleType>
Arg<SampleType>* Oscillator<SampleType>::shapeArgFor (int shapeType) const noexcept
{
    // Negative or too-large numbers give nullptr. A valid number can still give nullptr (Sine).
    return juce::isPositiveAndBelow (shapeType, static_cast<int> (numShapes)) ? shapeArgs[(size_t) shapeType].get()
                                                                              : nullptr;
}

template <typename SampleType>
void Oscillator<SampleType>::prepare (const juce::dsp::ProcessSpec& spec)
{
    // A rate that is zero, negative or not finite keeps the previous one (44100 before any valid
    // prepare), so the phase increments stay finite.
    if (std::isfinite (spec.sampleRate) && spec.sampleRate > 0.0)
        sampleRate = static_cast<SampleType> (spec.sampleRate);

    // Each per-sample buffer holds maximumBlockSize entries. gatherBlock clamps every block to
    // periods.size().
    for (auto* values : { &periods, &phasesL, &phasesR, &minimums, &maximums, &positions, &shapeValues, &glideOut,
                          &glideIn, &oldShape })
        values->resize (spec.maximumBlockSize, SampleType());

    // The glide length is fixed here from the seconds set before, which is why setGlideSeconds
    // waits for prepare.
    glide.prepare (static_cast<double> (sampleRate));
    reset();
}

template <typename SampleType>
void Oscillator<SampleType>::reset()
{
    // Positions start again from 0. The offsets still apply on top of this.
    phase = SampleType();

    const auto rate = static_cast<double> (sampleRate);

    // Every standard argument and every shape argument jumps to its target value.
    for (auto* arg : { phaseL.get(), phaseR.get(), minimum.get(), maximum.get(), period.get() })
        arg->prepareRamp (rate, Arg<SampleType>::rampSeconds);

    for (auto& arg : shapeArgs)
        if (arg != nullptr)
            arg->prepareRamp (rate, Arg<SampleType>::rampSeconds);

    // A pending glide is dropped. The shape requested last becomes the rendered one at once, with
    // no glide.
    glide.stop();
    renderedType = type.load();
}

template <typename SampleType>
int Oscillator<SampleType>::takeShape() noexcept
{
    // While a glide runs, a newer request waits. renderedType stays as it is until the glide ends.
    if (!glide.isRunning())
    {
        if (const auto requested = type.load(); requested != renderedType)
        {
            // The glide starts only when it is enabled; otherwise the new shape replaces the old
            // one at the block boundary.
            if (glide.isEnabled())
            {
                glideFromType = renderedType;
                glide.start();
            }

            renderedType = requested;
        }
    }

    return renderedType;
}

template <typename SampleType>
void Oscillator<SampleType>::glideFromOldShape (SampleType* out, const std::vector<SampleType>& offsets,
                                                bool constantOffset, size_t n, int channel) noexcept
{
    // The outgoing shape's argument no longer ramps: its value holds for the glide.
    const auto* arg = shapeArgFor (glideFromType);
    // A single value is rendered as constant (true below). A shape without an argument gets
    // nullptr.
    const auto value = arg != nullptr ? arg->getCurrentValue() : SampleType();
    renderShape (glideFromType, arg != nullptr ? &value : nullptr, true, oldShape.data(), offsets, constantOffset, n,
                 channel);
    // out is both the incoming shape and the destination. glideOut and glideIn hold the gains that
    // glide.next wrote for this block.
    Crossfade<SampleType>::blend (oldShape.data(), out, out, glideOut.data(), glideIn.data(), n);
}

template <typename SampleType>
typename Oscillator<SampleType>::Gathered Oscillator<SampleType>::gatherBlock (int count, bool stereo,
                                                                               Arg<SampleType>* shapeArg) noexcept
{
    jassert (count <= static_cast<int> (periods.size()));
    // A negative count gives an empty block, and an oversized one is cut to the buffer size.
    const auto n = juce::jlimit (0, static_cast<int> (periods.size()), count);

    // Values that do not change over the block are written once, into entry 0.
    Gathered block;
    block.count = static_cast<size_t> (n);
    block.constantPeriod = period->readPlainBlock (periods, n, false, false);
    block.constantPhaseL = phaseL->readPlainBlock (phasesL, n, true, false);

    // Stereo output is not scaled, so it needs the right offset but no range. Mono needs the range
    // but only the left offset.
    if (stereo)
    {
        block.constantPhaseR = phaseR->readPlainBlock (phasesR, n, true, false);
    }
    else
    {
        block.constantMinimum = minimum->readPlainBlock (minimums, n, false, false);
        block.constantMaximum = maximum->readPlainBlock (maximums, n, false, false);
    }

    // The constant flag is dropped: renderMono and renderStereo read shapeValues per sample.
    if (shapeArg != nullptr)
        shapeArg->readPlainBlock (shapeValues, n, false, true);

    return block;
}

template <typename SampleType>
void Oscillator<SampleType>::advanceBlock (const Gathered& block) noexcept
{
    // A period shorter than one sample (or not a number) holds the phase instead of racing it.
    const auto increment = [this] (SampleType seconds)
    {
        // At 44100 Hz, a 0.1 s period gives cycleLength 4410 and an increment of about 0.000227. A
        // period of 0.00001 s gives 0.441 samples, so the increment is 0. NaN fails the comparison
        // and also gives 0.
        const auto cycleLength = seconds * sampleRate;
        return cycleLength >= SampleType (1) ? SampleType (1) / cycleLength : SampleType();
    };

    const auto step = [this] (SampleType inc)
    {
        // Each sample gets the position before its own advance, so the first sample of a block
        // continues exactly where the last block stopped.
        const auto position = phase;
        phase += inc;

        // One subtraction is enough, because the increment is at most 1 and phase stays below 1.
        // For example, 0.9998 + 0.000227 = 1.000027 becomes 0.000027.
        if (phase >= SampleType (1))
            phase -= SampleType (1);

        return position;
    };

    if (block.constantPeriod)
    {
        // A constant period computes its increment once for the whole block.
        const auto inc = increment (periods[0]);

        for (size_t i = 0; i < block.count; ++i)
            positions[i] = step (inc);
    }
    else
    {
        for (size_t i = 0; i < block.count; ++i)
            positions[i] = step (increment (periods[i]));
    }
}

template <typename SampleType>
void Oscillator<SampleType>::renderShape (int shapeType, const SampleType* values, bool constantValue, SampleType* out,
                                          const std::vector<SampleType>& offsets, bool constantOffset, size_t n,
                                          int channel) noexcept
{
    if (shapeType == sineShape)
    {
        // Sine takes its own kernel, which applies the offsets itself and skips the argument
        // values.
        kernels::sineShape (out, positions.data(), offsets.data(), constantOffset, n);
        return;
    }

    // Const needs no position: its argument values are the output.
    if (shapeType == constShape && values != nullptr)
    {
        if (constantValue)
            std::fill_n (out, n, values[0]);
        else
            std::copy_n (values, n, out);
        return;
    }

    // The remaining shapes wrap position plus offset, for example 0.8 + 0.5 becomes 0.3. A missing
    // argument passes 0.
    for (size_t i = 0; i < n; ++i)
    {
        const auto a = detail::wrapUnit (positions[i] + offsets[constantOffset ? 0 : i]);
        out[i] = shape (shapeType, a, values != nullptr ? values[constantValue ? 0 : i] : SampleType(), channel);
    }
}

template <typename SampleType>
void Oscillator<SampleType>::renderMono (std::vector<SampleType>& out, int count) noexcept
{
    // The shape is fixed for the whole block before any value is read.
    const auto shapeType = takeShape();
    auto* shapeArg = shapeArgFor (shapeType);
    // The block is also limited to the size of out.
    const auto block = gatherBlock (juce::jmin (count, static_cast<int> (out.size())), false, shapeArg);
    const auto n = block.count;
    const auto* values = shapeArg != nullptr ? shapeValues.data() : nullptr;
    advanceBlock (block);
    renderShape (shapeType, values, false, out.data(), phasesL, block.constantPhaseL, n, 0);

    // The glide blends the shapes before the range scaling, so both are mapped into
    // minimum..maximum together.
    if (glide.isRunning())
    {
        glide.next (glideOut.data(), glideIn.data(), n);
        glideFromOldShape (out.data(), phasesL, block.constantPhaseL, n, 0);
    }

    if (block.constantMinimum && block.constantMaximum)
    {
        // With minimum 0.2 and maximum 0.6, a raw 0.5 becomes 0.2 + 0.5 × 0.4 = 0.4. With −1..1, a
        // raw 0.5 becomes 0.
        const auto low = minimums[0], span = maximums[0] - minimums[0];

        for (size_t i = 0; i < n; ++i)
            out[i] = low + out[i] * span;
    }
    else
    {
        for (size_t i = 0; i < n; ++i)
        {
            const auto low = minimums[block.constantMinimum ? 0 : i];
            out[i] = low + out[i] * (maximums[block.constantMaximum ? 0 : i] - low);
        }
    }
}

template <typename SampleType>
void Oscillator<SampleType>::renderStereo (std::vector<std::vector<SampleType>>& out, int count) noexcept
{
    jassert (out.size() >= 2);

    // With fewer than two output vectors, nothing is written and the phase does not move.
    if (out.size() < 2)
        return;

    auto& left = out[0];
    auto& right = out[1];

    const auto shapeType = takeShape();
    auto* shapeArg = shapeArgFor (shapeType);
    // The block is limited to the shorter of the two outputs.
    const auto writable = static_cast<int> (juce::jmin (left.size(), right.size()));
    const auto block = gatherBlock (juce::jmin (count, writable), true, shapeArg);
    const auto* values = shapeArg != nullptr ? shapeValues.data() : nullptr;
    advanceBlock (block);
    // Both channels read the same positions and differ only in their offset and the channel index.
    // Only Epicycloid uses the channel index.
    renderShape (shapeType, values, false, left.data(), phasesL, block.constantPhaseL, block.count, 0);
    renderShape (shapeType, values, false, right.data(), phasesR, block.constantPhaseR, block.count, 1);

    if (glide.isRunning())
    {
        glide.next (glideOut.data(), glideIn.data(), block.count);
        glideFromOldShape (left.data(), phasesL, block.constantPhaseL, block.count, 0);
        glideFromOldShape (right.data(), phasesR, block.constantPhaseR, block.count, 1);
    }
}

template <typename SampleType>
SampleType Oscillator<SampleType>::shape (int shapeType, SampleType x, SampleType s, int channel) noexcept
{
    constexpr auto twoPi = static_cast<SampleType> (6.2831855f);
    constexpr auto one = SampleType (1);
    constexpr auto half = SampleType (0.5);

    switch (shapeType)
    {
        case constShape:
            return s;

        case sineShape:
            // (sin + 1) / 2 runs from 0 at x = 0.75 to 1 at x = 0.25.
            return (std::sin (twoPi * x) + one) * half;

        case sineTriShape:
        {
            // asin needs |k| <= 1 and the scale asin (k) must not vanish.
            const auto k = juce::jlimit (SampleType (1.0e-6), one, s);
            // Dividing by 2·asin(k) keeps the peaks at 0 and 1 for every k. At k = 1, asin(sin) is
            // a triangle: x = 0.25 gives (π/2)/π + 0.5 = 1.
            return std::asin (k * std::sin (twoPi * x)) / (SampleType (2) * std::asin (k)) + half;
        }

        case sineSqrShape:
        {
            // A negative argument is raised to the power as 0.
            const auto g = static_cast<SampleType> (std::pow (static_cast<double> (juce::jmax (SampleType(), s)), 1.4));

            if (g < SampleType (1.0e-6))
                return (std::sin (twoPi * x) + one) * half; // the limit of the curve as g -> 0

            // tanh(g) normalises the saturated sine, so x = 0.25 still reaches exactly 1 and x =
            // 0.75 reaches 0.
            return std::tanh (g * std::sin (twoPi * x)) / (SampleType (2) * std::tanh (g)) + half;
        }

        case teardropShape:
        {
            // g = 2|asin(2x − 1)|/π is 1 at x = 0, 0 at x = 0.5 and 1/3 at x = 0.25.
            const auto g = SampleType (2) * std::abs (std::asin (SampleType (2) * x - one)) /
                           static_cast<SampleType> (juce::MathConstants<float>::pi);
            // An argument at or above 0.5 returns g; below 0.5, the output is mirrored.
            return s >= half ? g : one - g;
        }

        case epicycloidShape:
        {
            const auto cusps = juce::jmax (SampleType(), s);
            // The numerator's amplitude is at most h + 1 = cusps + 2, and scale is twice that, so
            // the result stays in 0..1. With 2 cusps at x = 0, channel 0 gives (3 − 1)/8 + 0.5 =
            // 0.75.
            const auto h = cusps + one;
            const auto scale = SampleType (2) * cusps + SampleType (4);

            if (channel == 1)
                return (h * std::sin (twoPi * x) - std::sin (twoPi * h * x)) / scale + half;

            return (h * std::cos (twoPi * x) - std::cos (twoPi * h * x)) / scale + half;
        }

        default:
            // Numbers outside the shapes give a constant 1.
            return one;
    }
}

template <typename SampleType>
void Oscillator<SampleType>::replace (Standard which, std::unique_ptr<Arg<SampleType>> newArg)
{
    // A null replacement leaves the current argument in place.
    if (newArg == nullptr)
        return;

    // After the swap, newArg holds the old argument, which is destroyed when the function returns.
    std::swap (standardArg (which), newArg);
}

template <typename SampleType>
std::unique_ptr<Arg<SampleType>>& Oscillator<SampleType>::standardArg (Standard which) noexcept
{
    switch (which)
    {
        case Standard::phaseLeft:
            return phaseL;
        case Standard::phaseRight:
            return phaseR;
        case Standard::minimumOutput:
            return minimum;
        case Standard::maximumOutput:
            return maximum;
        case Standard::period:
        // Any value not listed falls back to the period.
        default:
            return period;
    }
}

} // namespace qmrk_dsp
