#pragma once

namespace qmrk_dsp
{
/** The gains of a short fade from an outgoing signal to an incoming one, sample by sample, for
    stages that turn a structural change (a section switched, a filter's order changed, an LFO's
    shape moved) into a transition instead of a jump.

    Its length is given in seconds and turned into samples for each rate; a length of 0 makes
    every change instant. The processing thread alone starts, advances and stops it. On the
    fade's last sample the incoming gain is exactly 1 and the outgoing one exactly 0, so that from
    there on the incoming signal passes untouched.
*/
template <typename SampleType>
class Crossfade
{
public:
    enum class Law
    {
        /** cos/sin of an angle that eases in and out (smoothstep): the sum of two unrelated
            signals keeps its power, and both gains leave and reach their ends with zero slope,
            so that a chain starting from cleared states comes in without an edge. */
        equalPower,
        /** Raised-cosine gains that add up to 1: a signal faded against itself keeps its level. */
        equalGain
    };

    explicit Crossfade (Law fadeLaw = Law::equalGain) noexcept
        : law (fadeLaw)
    {
    }

    void setSeconds (double seconds) noexcept
    {
        lengthSeconds = std::isfinite (seconds) ? juce::jmax (0.0, seconds) : 0.0;
    }
    [[nodiscard]] double getSeconds() const noexcept { return lengthSeconds; }

    /** Takes the length for this rate and stops a fade in progress. */
    void prepare (double sampleRate) noexcept
    {
        const auto samples = std::isfinite (sampleRate) && sampleRate > 0.0 ? lengthSeconds * sampleRate : 0.0;
        length = static_cast<int> (juce::jlimit (0.0, 1.0e7, std::round (samples)));
        stop();
    }

    /** True when changes fade; false when they are instant. */
    [[nodiscard]] bool isEnabled() const noexcept { return length > 0; }
    [[nodiscard]] int getLengthInSamples() const noexcept { return length; }

    void start() noexcept { position = 0; }
    void stop() noexcept { position = length; }
    [[nodiscard]] bool isRunning() const noexcept { return position < length; }

    /** The gains of the next n samples, advancing the fade; past its end, 0 and 1. */
    void next (SampleType* outgoing, SampleType* incoming, size_t n) noexcept
    {
        for (size_t i = 0; i < n; ++i)
        {
            if (position >= length - 1)
            {
                position = length;
                outgoing[i] = SampleType();
                incoming[i] = SampleType (1);
                continue;
            }

            const auto t = static_cast<SampleType> (++position) / static_cast<SampleType> (length);
            constexpr auto halfPi = static_cast<SampleType> (juce::MathConstants<double>::halfPi);
            constexpr auto pi = static_cast<SampleType> (juce::MathConstants<double>::pi);

            if (law == Law::equalPower)
            {
                const auto eased = t * t * (SampleType (3) - SampleType (2) * t);
                outgoing[i] = std::cos (halfPi * eased);
                incoming[i] = std::sin (halfPi * eased);
            }
            else
            {
                incoming[i] = SampleType (0.5) - SampleType (0.5) * std::cos (pi * t);
                outgoing[i] = SampleType (1) - incoming[i];
            }
        }
    }

    /** out[i] = outgoing gain × from[i] + incoming gain × to[i], with gains from next(). */
    static void blend (const SampleType* from, const SampleType* to, SampleType* out, const SampleType* fromGains,
                       const SampleType* toGains, size_t n) noexcept
    {
        for (size_t i = 0; i < n; ++i)
            out[i] = fromGains[i] * from[i] + toGains[i] * to[i];
    }

private:
    Law law;
    double lengthSeconds = 0.0;
    int length = 0;
    int position = 0;
};

} // namespace qmrk_dsp
