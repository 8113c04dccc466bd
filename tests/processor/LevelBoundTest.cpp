// No setting makes the output run away: a minute of full-scale noise through the loudest loops
// stays finite, stops growing once the loops are full, and peaks at most 6 dB above what the same
// setting makes with its delay loops open. The loop limit's ceiling is full scale, so all the
// loops can add to a full-scale input is as much again. (The open setting itself may peak above
// full scale: its all-pass chains turn uniform noise into noise with higher peaks, the phaser's
// own loop and the auto-panner add theirs; that is the design's sound at that level, not growth.)
#include "ProcessorFixtures.h"

using namespace tw::test;

namespace
{
struct BoundCase
{
    const char* name;
    std::vector<std::pair<const char*, float>> settings; // after the "Default" preset
};

const BoundCase boundCases[] {
    { "driver loop at its top", { { "DriverFeedback", 1.0f } } },
    { "both chorus loops at their top",
      { { "CEnabled_a", 1.0f }, { "CEnabled_b", 1.0f }, { "CFeedback_a", 1.0f }, { "CFeedback_b", 1.0f } } },
    { "every loop at its top",
      { { "DriverFeedback", 1.0f },
        { "TFeedback", 1.0f },
        { "CEnabled_a", 1.0f },
        { "CEnabled_b", 1.0f },
        { "CFeedback_a", 1.0f },
        { "CFeedback_b", 1.0f },
        { "Mix", 1.0f } } },
    { "every loop at its top, texture folded",
      { { "DriverFeedback", 1.0f },
        { "TFeedback", 1.0f },
        { "TFeedbackTexture", 1.0f },
        { "CEnabled_a", 1.0f },
        { "CEnabled_b", 1.0f },
        { "CFeedback_a", 1.0f },
        { "CFeedback_b", 1.0f },
        { "Mix", 0.5f } } },
    { "shortest loops at their top, 24 stages",
      { { "DriverDelay", 0.0f },
        { "DriverFeedback", 1.0f },
        { "TFeedback", 1.0f },
        { "PLayers", 12.0f },
        { "CEnabled_a", 1.0f },
        { "CEnabled_b", 1.0f },
        { "CPredelay_a", 0.0f },
        { "CPredelay_b", 0.0f },
        { "CDepth_a", 0.0f },
        { "CDepth_b", 0.0f },
        { "CFeedback_a", 1.0f },
        { "CFeedback_b", 1.0f },
        { "Mix", 1.0f } } },
    { "swept loops at their top, stereo off",
      { { "DriverFeedback", 1.0f },
        { "CEnabled_a", 1.0f },
        { "CDepth_a", 1.0f },
        { "CPeriod_a", 0.0f },
        { "CFeedback_a", 1.0f },
        { "Stereo", 0.0f },
        { "Mix", 1.0f } } },
};

struct Level
{
    float peak = 0.0f;
    std::vector<double> rmsPerTenSeconds;
    bool finite = true;
};

/** Full-scale white noise through a fresh processor at an output gain of 0 dB. */
Level renderFullScaleNoise (const BoundCase& c, int channels, int seconds, bool loopsOpen)
{
    constexpr double rate = 48000.0;
    constexpr int blockSize = 480; // ten seconds are a whole number of blocks
    const auto blocksPerTenSeconds = static_cast<int> (10.0 * rate) / blockSize;

    IsolatedHome home;
    PluginProcessor processor;
    const auto layout = channels == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
    juce::AudioProcessor::BusesLayout buses;
    buses.inputBuses.add (layout);
    buses.outputBuses.add (layout);
    EXPECT_TRUE (processor.setBusesLayout (buses));
    processor.setRateAndBufferSizeDetails (rate, blockSize);
    processor.prepareToPlay (rate, blockSize);
    setParameter (processor, "OutputGain", 0.5f);
    for (const auto& [id, value] : c.settings)
        setParameter (processor, id, value);
    if (loopsOpen)
        for (const auto* id : { "DriverFeedback", "CFeedback_a", "CFeedback_b" })
            setParameter (processor, id, 0.0f);

    juce::Random random (11);
    juce::AudioBuffer<float> buffer (channels, blockSize);
    juce::MidiBuffer midi;
    Level level;
    double sum = 0.0;

    for (int b = 0; b < seconds / 10 * blocksPerTenSeconds; ++b)
    {
        for (int ch = 0; ch < channels; ++ch)
            for (int i = 0; i < blockSize; ++i)
                buffer.setSample (ch, i, random.nextFloat() * 2.0f - 1.0f);

        processor.processBlock (buffer, midi);

        for (int ch = 0; ch < channels; ++ch)
            for (int i = 0; i < blockSize; ++i)
            {
                const auto x = buffer.getSample (ch, i);
                level.finite = level.finite && std::isfinite (x);
                level.peak = std::max (level.peak, std::abs (x));
                sum += static_cast<double> (x) * x;
            }

        if ((b + 1) % blocksPerTenSeconds == 0)
        {
            level.rmsPerTenSeconds.push_back (std::sqrt (sum / (10.0 * rate * channels)));
            sum = 0.0;
        }
    }
    return level;
}
} // namespace

TEST (LevelBound, AMinuteOfFullScaleNoiseStaysFiniteStopsGrowingAndPeaksWithinSixDecibelsOfTheOpenLoops)
{
    const auto sixDecibels = std::pow (10.0f, 6.0f / 20.0f);

    for (const auto& c : boundCases)
        for (const auto channels : { 2, 1 })
        {
            SCOPED_TRACE (std::string (c.name) + (channels == 1 ? ", mono" : ", stereo"));
            const auto closed = renderFullScaleNoise (c, channels, 60, false);
            const auto open = renderFullScaleNoise (c, channels, 10, true);

            EXPECT_TRUE (closed.finite);
            EXPECT_LE (closed.peak, sixDecibels * open.peak)
                << juce::Decibels::gainToDecibels (closed.peak) << " dBFS with the loops closed, "
                << juce::Decibels::gainToDecibels (open.peak) << " dBFS open";

            // Full loops hold their level: the last ten seconds are no louder than the ten before.
            const auto& rms = closed.rmsPerTenSeconds;
            ASSERT_EQ (rms.size(), 6u);
            EXPECT_LE (rms[5], 1.05 * rms[4]) << rms[4] << " then " << rms[5];
        }
}
