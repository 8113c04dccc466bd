#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

namespace tw::render
{
/** Peak and RMS over every channel of everything added. */
class Level
{
public:
    void add (const juce::AudioBuffer<float>& buffer, int numSamples) noexcept;

    /** "peak -6.0 dBFS, RMS -18.2 dBFS" */
    [[nodiscard]] juce::String describe() const;

    [[nodiscard]] float getPeak() const noexcept { return peak; }

private:
    float peak = 0.0f;
    double sumOfSquares = 0.0;
    juce::int64 count = 0;
};

/** False when any of the first numSamples samples of any channel is NaN or infinite. */
[[nodiscard]] bool allFinite (const juce::AudioBuffer<float>& buffer, int numSamples) noexcept;

} // namespace tw::render
