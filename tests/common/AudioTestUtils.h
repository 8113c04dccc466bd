#pragma once

#include <gtest/gtest.h>

#include <juce_audio_processors/juce_audio_processors.h>

#include <cmath>
#include <limits>

namespace tw::test
{
[[nodiscard]] inline bool allFinite (const juce::AudioBuffer<float>& buffer)
{
    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            if (!std::isfinite (buffer.getSample (ch, i)))
                return false;

    return true;
}

/** Largest absolute sample difference: infinity when the shapes differ, NaN when a NaN is met, so
    that no bound, upper or lower, holds for buffers that cannot be compared. */
[[nodiscard]] inline float maxDifference (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    if (a.getNumChannels() != b.getNumChannels() || a.getNumSamples() != b.getNumSamples())
        return std::numeric_limits<float>::infinity();

    float largest = 0.0f;
    for (int ch = 0; ch < a.getNumChannels(); ++ch)
        for (int i = 0; i < a.getNumSamples(); ++i)
        {
            const auto difference = std::abs (a.getSample (ch, i) - b.getSample (ch, i));
            if (std::isnan (difference))
                return difference;
            largest = std::max (largest, difference);
        }

    return largest;
}

/** Every sample of actual within tolerance of expected (0: identical); names the first that is not. */
[[nodiscard]] inline ::testing::AssertionResult matchWithin (const juce::AudioBuffer<float>& actual,
                                                             const juce::AudioBuffer<float>& expected, float tolerance)
{
    if (actual.getNumChannels() != expected.getNumChannels() || actual.getNumSamples() != expected.getNumSamples())
        return ::testing::AssertionFailure()
               << actual.getNumChannels() << " x " << actual.getNumSamples() << " samples against "
               << expected.getNumChannels() << " x " << expected.getNumSamples();

    for (int ch = 0; ch < actual.getNumChannels(); ++ch)
        for (int i = 0; i < actual.getNumSamples(); ++i)
            if (!(std::abs (actual.getSample (ch, i) - expected.getSample (ch, i)) <= tolerance))
                return ::testing::AssertionFailure()
                       << "channel " << ch << ", sample " << i << ": " << actual.getSample (ch, i) << " against "
                       << expected.getSample (ch, i);

    return ::testing::AssertionSuccess();
}

/** One input bus and one output bus of the given sets. */
[[nodiscard]] inline juce::AudioProcessor::BusesLayout layoutOf (const juce::AudioChannelSet& in,
                                                                 const juce::AudioChannelSet& out)
{
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (in);
    layout.outputBuses.add (out);
    return layout;
}

} // namespace tw::test
