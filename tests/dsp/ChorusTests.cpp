/*
 * Checks one chorus stage built for a 524 ms line and configured as the plug-in does: fully wet,
 * predelay 0.1 to 500 ms, depth 0 to 24 ms. Impulses and seeded noise run through
 * tw::test::processInBlocks in 512-sample blocks. The outputs are compared exactly against
 * feedback echo trains, the dry path scaled for feedback, line sizes per sample rate, the split of
 * the two sweeps across channels, and the memory left after a reset.
 */
#include <gtest/gtest.h>

#include "DspTestUtils.h"

using namespace qmrk_dsp;

namespace
{
// A chorus stage as the chain builds it (524 ms) and the plug-in configures it.
struct ChorusFixture : ::testing::Test
{
    static constexpr int blockSize = 512;
    ChorusStage<float> chorus { 524.0f };

    ChorusFixture()
    {
        chorus.mix.fixValue (100.0f);
        chorus.predelay.setRange (0.1f, 500.0f);
        chorus.depth.setRange (0.0f, 24.0f);
    }

    void prepare (double rate, int channels = 2)
    {
        chorus.prepareAndReset (tw::test::makeSpec (rate, blockSize, channels));
    }

    static juce::AudioBuffer<float> impulse (int channels, int samples)
    {
        return tw::test::makeSignal (channels, samples, [] (int, int i) { return i == 0 ? 1.0f : 0.0f; });
    }
};
} // namespace

TEST_F (ChorusFixture, FeedbackEchoesArriveOneSampleLaterEachRound)
{
    // 10 ms at 48000 Hz is 480 samples; echoes of 1/(1+f), -f/(1+f), f²/(1+f) ... at D, 2D+1, 3D+2 ...
    // times the impulse, here at the loop limit's knee, the loudest the loop passes untouched.
    constexpr int d = 480;
    constexpr float a = SampleGuards<float>::loopKnee;
    const float feedbacks[] = { 0.5f, 0.25f };

    // Each round sets the values before prepare, so the second feedback starts on an empty line.
    // With f = 0.5 the echoes land at 480, 961, 1442 and 1923 with a/1.5, -a/3, a/6 and -a/12; the
    // 1930-sample buffer just holds the fourth.
    for (auto f : feedbacks)
    {
        chorus.depth.setValue (0.0f, false, true);
        chorus.predelay.setValue (10.0f, false, true);
        chorus.feedback.setValue (f * 100.0f, false, true);
        prepare (48000.0);

        auto buffer = impulse (2, 4 * d + 10);
        buffer.applyGain (a);
        tw::test::processInBlocks (chorus, buffer, blockSize);

        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < buffer.getNumSamples(); ++i)
            {
                auto expected = 0.0f;

                for (int k = 0; k < 4; ++k)
                    if (i == (k + 1) * d + k)
                        expected = a * std::pow (-f, static_cast<float> (k)) / (1.0f + f);

                // ASSERT_FLOAT_EQ allows a few units of rounding, since pow and the division here
                // need not round as the stage does. Off the echoes, the output must be 0.
                ASSERT_FLOAT_EQ (buffer.getSample (ch, i), expected) << "f " << f << ", sample " << i;
            }
    }
}

TEST_F (ChorusFixture, DryMixPassesTheInputScaledForTheFeedback)
{
    const float feedbacks[] = { 0.0f, 50.0f };

    for (auto f : feedbacks)
    {
        ChorusStage<float> dry (524.0f);
        dry.mix.setValue (0.0f, false, true);
        dry.feedback.setValue (f, false, true);
        dry.prepareAndReset (tw::test::makeSpec (44100.0, blockSize, 2));

        const auto input = tw::test::noise (2, 3000, 0.5f, 1);
        auto buffer = input;
        tw::test::processInBlocks (dry, buffer, blockSize);

        // Mix 0 leaves the input divided by 1 + feedback/100: unchanged at 0 %, and x / 1.5 at 50
        // %, compared exactly.
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < input.getNumSamples(); ++i)
                ASSERT_EQ (buffer.getSample (ch, i), input.getSample (ch, i) / (1.0f + f / 100.0f)) << f;
    }
}

TEST_F (ChorusFixture, LineHoldsTheLongestDelayAndDepthIsCutToFit)
{
    struct Case
    {
        double rate;
        int lineSize;
    };
    const Case cases[] = { { 44100.0, 23112 }, { 48000.0, 25156 } };

    for (const auto& c : cases)
    {
        prepare (c.rate);
        // 524 ms is 25152 samples at 48000 Hz and 23108.4 at 44100 Hz; the expected sizes lie a
        // few samples above these.
        EXPECT_EQ (chorus.getMaximumDelayInSamples(), c.lineSize) << c.rate;
    }

    // Predelay 500 ms, depth 30 ms on a 524 ms stage: the depth is cut to 24 ms, and a constant
    // sweep of 0.5 rests at 500 + 12 ms = 24576 samples at 48000 Hz.
    chorus.depth.setRange (0.5f, 100.0f);
    chorus.depth.setValue (30.0f, false, true);
    chorus.predelay.setValue (500.0f, false, true);
    chorus.oscillator.setType (Oscillator<float>::constShape);
    chorus.oscillator.setShapeValue (0.5f);
    prepare (48000.0);

    auto buffer = impulse (1, 25000);
    tw::test::processInBlocks (chorus, buffer, blockSize);

    // Only sample 24576 = 512 * 48 may hold 1, and every other sample must be 0. A constant sweep
    // must therefore give one fixed delay and no dry signal.
    for (int i = 0; i < buffer.getNumSamples(); ++i)
        ASSERT_EQ (buffer.getSample (0, i), i == 24576 ? 1.0f : 0.0f) << i;
}

TEST_F (ChorusFixture, LeftSweepDrivesChannelZeroAndTheRightOneTheRest)
{
    chorus.depth.setValue (10.0f, false, true);
    chorus.predelay.setValue (5.0f, false, true);
    chorus.oscillator.getPeriod().setValue (0.05f, false, true);
    // Three channels. Channel 0 must equal a one-channel stage with the same settings, channels 1
    // and 2 must equal each other, and somewhere channel 0 must differ from channel 1.
    prepare (44100.0, 3);

    ChorusStage<float> mono (524.0f);
    mono.mix.fixValue (100.0f);
    mono.depth.setValue (10.0f, false, true);
    mono.predelay.setValue (5.0f, false, true);
    mono.oscillator.getPeriod().setValue (0.05f, false, true);
    mono.prepareAndReset (tw::test::makeSpec (44100.0, blockSize, 1));

    const auto source = tw::test::noise (1, 4000, 0.5f, 2);
    auto three = tw::test::makeSignal (3, 4000, [&] (int, int i) { return source.getSample (0, i); });
    auto one = source;
    tw::test::processInBlocks (chorus, three, blockSize);
    tw::test::processInBlocks (mono, one, blockSize);

    auto channelsDiffer = false;

    for (int i = 0; i < 4000; ++i)
    {
        ASSERT_EQ (three.getSample (1, i), three.getSample (2, i)) << i;
        ASSERT_EQ (three.getSample (0, i), one.getSample (0, i)) << i;
        channelsDiffer = channelsDiffer || three.getSample (0, i) != three.getSample (1, i);
    }

    EXPECT_TRUE (channelsDiffer) << "left and right sweeps are half a cycle apart";
}

TEST_F (ChorusFixture, ResetClearsTheDelayMemory)
{
    chorus.feedback.setValue (70.0f, false, true);
    prepare (44100.0);
    auto loud = tw::test::noise (2, 8000, 0.9f, 3);
    tw::test::processInBlocks (chorus, loud, blockSize);

    chorus.requestReset(); // carried out as the next block starts
    // The stage ran with 70 % feedback, so its loop would otherwise still sound. After the reset,
    // all 30000 silent samples must be exactly zero, from the first block on.
    auto silence = tw::test::makeSignal (2, 30000, [] (int, int) { return 0.0f; });
    tw::test::processInBlocks (chorus, silence, blockSize);
    EXPECT_EQ (tw::test::peak (silence, 0, silence.getNumSamples()), 0.0f);
}
