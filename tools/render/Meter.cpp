/*
 * Level gathers the peak and the sum of squares over every channel of every block it is given, and
 * converts them to dBFS text on request. allFinite scans a block for NaN or infinite samples.
 */
#include "Meter.h"

#include <cmath>

namespace tw::render
{
namespace
{
juce::String decibels (double gain)
{
    // Gain 0.5 gives "-6.0 dBFS". Zero gain, which has no logarithm, gives "-inf dBFS".
    return gain > 0.0 ? juce::String (20.0 * std::log10 (gain), 1) + " dBFS" : juce::String ("-inf dBFS");
}
} // namespace

void Level::add (const juce::AudioBuffer<float>& buffer, int numSamples) noexcept
{
    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
    {
        const auto* data = buffer.getReadPointer (ch);
        for (int i = 0; i < numSamples; ++i)
        {
            peak = juce::jmax (peak, std::abs (data[i]));
            sumOfSquares += static_cast<double> (data[i]) * data[i];
        }
        // count grows once per channel, so the RMS averages over all samples of all channels. A
        // stereo block of 256 frames adds 512.
        count += numSamples;
    }
}

juce::String Level::describe() const
{
    // With nothing added, the RMS is 0 and reads as -inf.
    const auto rms = count > 0 ? std::sqrt (sumOfSquares / static_cast<double> (count)) : 0.0;
    return "peak " + decibels (peak) + ", RMS " + decibels (rms);
}

bool allFinite (const juce::AudioBuffer<float>& buffer, int numSamples) noexcept
{
    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
    {
        const auto* data = buffer.getReadPointer (ch);
        for (int i = 0; i < numSamples; ++i)
            if (!std::isfinite (data[i]))
                return false;
    }
    return true;
}

} // namespace tw::render
