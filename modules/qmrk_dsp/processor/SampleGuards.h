#pragma once

namespace qmrk_dsp
{
/** Bounds for values that circulate in feedback loops and filter states. */
template <typename SampleType>
struct SampleGuards
{
    /** Below this magnitude a circulating value is dropped before it can decay into denormals. */
    static constexpr SampleType silenceFloor = static_cast<SampleType> (1.0e-15);

    /** Above this magnitude a circulating value can only come from a runaway loop; it is cleared. */
    static constexpr SampleType runawayLimit = static_cast<SampleType> (1.0e15);

    /** The value itself when finite, else 0: lets a stage ignore a corrupt input sample. */
    [[nodiscard]] static SampleType finiteOrZero (SampleType x) noexcept
    {
        return std::isfinite (x) ? x : SampleType();
    }

    /** Loop signals up to this magnitude (-6 dBFS) circulate untouched... */
    static constexpr SampleType loopKnee = static_cast<SampleType> (0.5);

    /** ...and above it bend smoothly toward this one, which they never reach. */
    static constexpr SampleType loopCeiling = static_cast<SampleType> (1.0);

    /** What a delay loop feeds back of its output: the value itself up to loopKnee, then a tanh
        curve that meets it with the same slope and flattens below loopCeiling. At full feedback
        the loop gain is exactly 1 for ordinary levels, so repeats sustain; whatever the input
        keeps adding can no longer pile up without bound. */
    [[nodiscard]] static SampleType limitLoop (SampleType x) noexcept
    {
        const auto magnitude = std::abs (x);
        if (!(magnitude > loopKnee))
            return x;

        constexpr auto span = loopCeiling - loopKnee;
        return std::copysign (loopKnee + span * tanhOfPositive ((magnitude - loopKnee) / span), x);
    }

    /** tanh (u) for u >= 0, within a few units in the last place, from arithmetic alone. The C
        libraries' tanh differ in their last bits from platform to platform (Windows takes its own
        from the system), and a loop would carry such a bit on: the same input must give the same
        output wherever the plug-in runs. */
    [[nodiscard]] static SampleType tanhOfPositive (SampleType u) noexcept
    {
        // tanh u = (1 - e) / (1 + e) with e = exp (-2u) = 2^y: an exact power of two times a
        // Taylor polynomial of 2^f for |f| <= 1/2.
        const auto y = u * static_cast<SampleType> (-2.8853900817779268); // -2 / ln 2
        if (!(y > static_cast<SampleType> (-60)))
            return SampleType (1);

        const auto n = std::floor (y + SampleType (0.5));
        const auto f = y - n;
        constexpr SampleType c[] = { static_cast<SampleType> (1.0),
                                     static_cast<SampleType> (0.6931471805599453),
                                     static_cast<SampleType> (0.2402265069591007),
                                     static_cast<SampleType> (0.055504108664821576),
                                     static_cast<SampleType> (0.009618129107628477),
                                     static_cast<SampleType> (0.0013333558146428441),
                                     static_cast<SampleType> (0.00015403530393381606),
                                     static_cast<SampleType> (1.5252733804059838e-05),
                                     static_cast<SampleType> (1.3215486790144305e-06),
                                     static_cast<SampleType> (1.0178086009239696e-07),
                                     static_cast<SampleType> (7.054911620801121e-09) }; // ln2^k / k!
        auto p = c[10];
        for (int k = 9; k >= 0; --k)
            p = p * f + c[k];
        const auto e = std::ldexp (p, static_cast<int> (n));
        return (SampleType (1) - e) / (SampleType (1) + e);
    }

    /** The value a feedback memory may keep: 0 for NaN, infinities, runaway and near-denormal values. */
    [[nodiscard]] static SampleType forFeedback (SampleType x) noexcept
    {
        const auto magnitude = std::abs (x);
        return (magnitude > silenceFloor && magnitude < runawayLimit) ? x : SampleType();
    }
};

} // namespace qmrk_dsp
