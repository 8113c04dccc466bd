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
        return std::copysign (loopKnee + span * std::tanh ((magnitude - loopKnee) / span), x);
    }

    /** The value a feedback memory may keep: 0 for NaN, infinities, runaway and near-denormal values. */
    [[nodiscard]] static SampleType forFeedback (SampleType x) noexcept
    {
        const auto magnitude = std::abs (x);
        return (magnitude > silenceFloor && magnitude < runawayLimit) ? x : SampleType();
    }
};

} // namespace qmrk_dsp
