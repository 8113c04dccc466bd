// The delay loops at full feedback: repeats of an ordinary signal sustain exactly, and no input,
// however loud and long, can make a loop grow past the bound the loop limit sets.
#include <gtest/gtest.h>

#include "DspTestUtils.h"

using namespace qmrk_dsp;

namespace
{
using Guards = SampleGuards<float>;

float rms (const juce::AudioBuffer<float>& buffer, int start, int length)
{
    double sum = 0.0;
    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
        for (int i = start; i < start + length; ++i)
            sum += static_cast<double> (buffer.getSample (ch, i)) * buffer.getSample (ch, i);
    return static_cast<float> (std::sqrt (sum / (buffer.getNumChannels() * length)));
}

// Full-scale noise for a minute, then ten seconds of silence, on both channels.
juce::AudioBuffer<float> noiseThenSilence (double rate, int seed)
{
    const auto loud = static_cast<int> (60.0 * rate), quiet = static_cast<int> (10.0 * rate);
    auto buffer = tw::test::noise (2, loud + quiet, 1.0f, seed);
    buffer.clear (loud, quiet);
    return buffer;
}

struct LoopCase
{
    const char* stage;
    std::function<void (juce::AudioBuffer<float>&, double rate)> process; // fresh stage, 100 % feedback
    float bound;       // what the loop limit allows the output for a full-scale input
    float impulseGain; // each repeat of an impulse, relative to it, at full feedback
    int period;        // samples between repeats at 48 kHz
    int firstRepeat;
};

// The driver as the plug-in runs it: fully wet, no auto-pan, 10 ms (480 samples at 48 kHz).
// Its line holds x - f·limit(y), so |y| <= max |x| + ceiling; repeats alternate in sign.
void processDriver (juce::AudioBuffer<float>& buffer, double rate)
{
    StereoDelay<float> driver;
    driver.mixer.mix.fixValue (100.0f);
    driver.delay.setRange (5.0f, 100.0f);
    driver.delay.setValue (10.0f, false, true);
    driver.feedback.setValue (100.0f, false, true);
    driver.stereo.setValue (0.0f, false, true);
    driver.prepareAndReset (tw::test::makeSpec (rate, 512, 2));
    tw::test::processInBlocks (driver, buffer, 512);
}

// A chorus without modulation, 10 ms predelay, fully wet: the same loop, its output divided by
// 1 + f, so |out| <= (max |x| + ceiling) / 2; each round trip comes one sample later.
void processChorus (juce::AudioBuffer<float>& buffer, double rate)
{
    ChorusStage<float> chorus { 524.0f };
    chorus.mix.fixValue (100.0f);
    chorus.predelay.setRange (0.1f, 500.0f);
    chorus.depth.setRange (0.0f, 24.0f);
    chorus.depth.setValue (0.0f, false, true);
    chorus.predelay.setValue (10.0f, false, true);
    chorus.feedback.setValue (100.0f, false, true);
    chorus.prepareAndReset (tw::test::makeSpec (rate, 512, 2));
    tw::test::processInBlocks (chorus, buffer, 512);
}

const LoopCase loopCases[] {
    { "driver", processDriver, 1.0f + Guards::loopCeiling, 1.0f, 480, 480 },
    { "chorus", processChorus, (1.0f + Guards::loopCeiling) / 2.0f, 0.5f, 481, 480 },
};
} // namespace

TEST (LoopLimit, IsTheIdentityUpToTheKneeThenBendsSmoothlyBelowTheCeiling)
{
    for (const auto x : { 0.0f, 1.0e-20f, 0.001f, 0.25f, 0.4999f, Guards::loopKnee })
    {
        EXPECT_EQ (Guards::limitLoop (x), x);
        EXPECT_EQ (Guards::limitLoop (-x), -x);
    }

    // Past the knee: the same slope at first, odd, rising (until single precision rounds it to
    // the ceiling) and never beyond the ceiling.
    const auto h = 1.0e-3f;
    EXPECT_NEAR ((Guards::limitLoop (Guards::loopKnee + h) - Guards::loopKnee) / h, 1.0f, 2.0e-3f);
    auto previous = Guards::loopKnee;
    for (const auto x : { 0.6f, 0.8f, 1.0f, 2.0f, 10.0f, 1.0e6f, 1.0e30f })
    {
        const auto y = Guards::limitLoop (x);
        if (x <= 2.0f)
        {
            EXPECT_GT (y, previous) << x;
        }
        EXPECT_GE (y, previous) << x;
        EXPECT_LT (y, x) << x;
        EXPECT_LE (y, Guards::loopCeiling) << x;
        EXPECT_EQ (Guards::limitLoop (-x), -y) << x;
        previous = y;
    }
    EXPECT_LT (Guards::limitLoop (2.0f), Guards::loopCeiling);
    EXPECT_GT (Guards::limitLoop (1.0e30f), 0.99f * Guards::loopCeiling) << "a loud loop still sustains";
}

TEST (LoopLimit, ItsTanhIsTheMathematicalOneInBothPrecisions)
{
    // The curve is computed without the C library (whose tanh differs between platforms in the
    // last bits); it must still be tanh, to within a few units in the last place.
    for (long double u = 0.0L; u < 40.0L; u += 0.0173L)
    {
        const auto exact = std::tanh (u);
        const auto inFloat = SampleGuards<float>::tanhOfPositive (static_cast<float> (u));
        const auto inDouble = SampleGuards<double>::tanhOfPositive (static_cast<double> (u));
        const auto floatArgument = std::tanh (static_cast<long double> (static_cast<float> (u)));
        EXPECT_NEAR (inFloat, floatArgument, 4.0L * std::numeric_limits<float>::epsilon() * floatArgument) << u;
        EXPECT_NEAR (inDouble, exact, 1.0e-12L * exact) << u;
    }
    EXPECT_EQ (Guards::tanhOfPositive (0.0f), 0.0f);
    EXPECT_EQ (Guards::tanhOfPositive (std::numeric_limits<float>::infinity()), 1.0f);
}

TEST (LoopLimit, RepeatsOfAnOrdinarySignalSustainExactlyAtFullFeedback)
{
    constexpr double rate = 48000.0;
    constexpr float amplitude = 0.25f; // below the knee: the loop is the design's, untouched

    for (const auto& c : loopCases)
    {
        SCOPED_TRACE (c.stage);
        auto buffer = tw::test::makeSignal (2, static_cast<int> (10.0 * rate) + 1000,
                                            [=] (int, int i) { return i == 0 ? amplitude : 0.0f; });
        c.process (buffer, rate);

        // After ten seconds every repeat is still the impulse times the repeat gain, sign alternating.
        int checked = 0;
        for (int k = 0;; ++k)
        {
            const auto at = c.firstRepeat + k * c.period;
            if (at >= buffer.getNumSamples())
                break;
            const auto expected = (k % 2 == 0 ? 1.0f : -1.0f) * amplitude * c.impulseGain;
            ASSERT_EQ (buffer.getSample (0, at), expected) << "repeat " << k;
            ASSERT_EQ (buffer.getSample (1, at), expected) << "repeat " << k;
            ++checked;
        }
        EXPECT_GT (checked * c.period, 10.0 * rate - c.period);
    }
}

TEST (LoopLimit, AMinuteOfFullScaleNoiseStaysBoundedAndItsRepeatsSustainWithoutGrowing)
{
    constexpr double rate = 48000.0;
    const auto loud = static_cast<int> (60.0 * rate), second = static_cast<int> (rate);

    for (const auto& c : loopCases)
    {
        SCOPED_TRACE (c.stage);
        auto buffer = noiseThenSilence (rate, 3);
        c.process (buffer, rate);

        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < buffer.getNumSamples(); ++i)
                ASSERT_TRUE (std::isfinite (buffer.getSample (ch, i)) && std::abs (buffer.getSample (ch, i)) <= c.bound)
                    << "channel " << ch << ", sample " << i << ": " << buffer.getSample (ch, i);

        // The loop fills up within the first seconds and then holds its level: the last ten
        // seconds of noise are no louder than the ten before them.
        EXPECT_LE (rms (buffer, loud - 10 * second, 10 * second),
                   1.05f * rms (buffer, loud - 20 * second, 10 * second));

        // Once the input stops, what the loop holds keeps repeating: ten seconds later it has
        // neither died away nor grown.
        const auto afterStop = rms (buffer, loud, second);
        const auto tenSecondsOn = rms (buffer, loud + 9 * second, second);
        EXPECT_GT (afterStop, 0.1f);
        EXPECT_GT (tenSecondsOn, 0.5f * afterStop);
        EXPECT_LE (tenSecondsOn, 1.01f * afterStop);
    }
}
