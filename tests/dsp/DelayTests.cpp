/*
 * Checks the StereoDelay driver stage as the plug-in configures it: fully wet, delay range 5 to
 * 100 ms, and a line of at least 4414 samples. configure sets those, then the delay, feedback and
 * auto-panner values, and each test calls it before prepare. Outputs are compared exactly: plain
 * delays per sample rate, echo trains, line sizes, delay changes within and beyond the prepared
 * size, the glide to a new delay, mono input, and silence after a reset.
 */
#include <gtest/gtest.h>

#include "DspTestUtils.h"

using namespace qmrk_dsp;

namespace
{
// The driver stage as the plug-in configures it: fully wet, 5..100 ms, a line of at least 4414 samples.
struct DriverFixture : ::testing::Test
{
    static constexpr int blockSize = 512;
    StereoDelay<float> driver;

    void configure (float delayMs, float feedbackPercent, bool stereo)
    {
        driver.mixer.mix.fixValue (100.0f);
        driver.delay.setRange (5.0f, 100.0f);
        // 4414 is 100 ms at 44100 Hz (4410 samples) plus 4 samples of headroom. The line may come
        // out larger at higher rates.
        driver.setMaximumDelayInSamples (4414);
        driver.delay.setValue (delayMs, false, true);
        driver.feedback.setValue (feedbackPercent, false, true);
        driver.stereo.setValue (stereo ? 1.0f : 0.0f, false, true);
    }

    void prepare (double rate, int channels)
    {
        driver.prepareAndReset (tw::test::makeSpec (rate, blockSize, channels));
    }

    static juce::AudioBuffer<float> impulse (int channels, int samples, float amplitude = 1.0f)
    {
        return tw::test::makeSignal (channels, samples, [=] (int, int i) { return i == 0 ? amplitude : 0.0f; });
    }
};
} // namespace

TEST_F (DriverFixture, OutputIsTheInputDelayedBySamplesOfTheDelayTime)
{
    struct Case
    {
        double rate;
        float delayMs;
        int samples;
    };
    // Delay times in samples: 100 ms at 44100 Hz is 4410, 10 ms at 48000 Hz is 480, and 100 ms at
    // 96000 Hz is 9600, which needs more than the 4414 minimum.
    const Case cases[] = { { 44100.0, 100.0f, 4410 }, { 48000.0, 10.0f, 480 }, { 96000.0, 100.0f, 9600 } };

    for (const auto& c : cases)
    {
        configure (c.delayMs, 0.0f, false);
        prepare (c.rate, 2);

        const auto input = tw::test::noise (2, c.samples + 3000, 0.5f, 7);
        auto buffer = input;
        tw::test::processInBlocks (driver, buffer, blockSize);

        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < buffer.getNumSamples(); ++i)
            {
                // With feedback 0, the output is silence until the delay has passed, then an exact
                // copy of the input shifted by that many samples.
                const auto expected = i < c.samples ? 0.0f : input.getSample (ch, i - c.samples);
                ASSERT_EQ (buffer.getSample (ch, i), expected) << c.rate << " Hz, channel " << ch << ", sample " << i;
            }
    }
}

TEST_F (DriverFixture, FeedbackEchoesAlternateInSign)
{
    // 10 ms at 44100 Hz is exactly 441 samples; feedback 50 %: +1, -0.5, +0.25, -0.125 ... times
    // the impulse, here at the loop limit's knee, the loudest the loop passes untouched.
    constexpr int d = 441;
    constexpr float a = SampleGuards<float>::loopKnee;

    for (int channels : { 2, 1 })
    {
        configure (10.0f, 50.0f, false);
        prepare (44100.0, channels);
        auto buffer = impulse (channels, 5 * d + 10, a);
        tw::test::processInBlocks (driver, buffer, blockSize);

        for (int ch = 0; ch < channels; ++ch)
            for (int i = 0; i < buffer.getNumSamples(); ++i)
            {
                const auto echo = i / d;
                // Echo n at n * 441 has a * (-0.5)^(n-1): sample 441 gives a, 882 gives -0.5a, and
                // 2205 gives 0.0625a. Halving is exact in floating point, so ASSERT_EQ compares
                // without tolerance.
                const auto expected =
                    (i % d == 0 && echo >= 1) ? a * std::pow (-0.5f, static_cast<float> (echo - 1)) : 0.0f;
                ASSERT_EQ (buffer.getSample (ch, i), expected) << channels << " channels, sample " << i;
            }
    }
}

TEST_F (DriverFixture, LineIsSizedInPrepareForTheLongestReachableDelay)
{
    struct Case
    {
        double rate;
        int minimumSize;
        int expected;
    };
    // The size is the larger of the configured minimum and the longest delay in samples plus 4.
    // That gives 9600 + 4 = 9604 at 96000 Hz and 4800 + 4 = 4804 at 48000 Hz, while a minimum of
    // 20000 stays as set.
    const Case cases[] = {
        { 44100.0, 4414, 4414 },  // 100 ms + 4 samples of headroom
        { 96000.0, 4414, 9604 },  // the configured size is only a lower bound
        { 48000.0, 4414, 4804 },  //
        { 44100.0, 20000, 20000 } //
    };

    for (const auto& c : cases)
    {
        StereoDelay<float> stage;
        stage.delay.setRange (5.0f, 100.0f);
        stage.setMaximumDelayInSamples (c.minimumSize);
        stage.prepareAndReset (tw::test::makeSpec (c.rate, blockSize, 2));
        EXPECT_EQ (stage.getMaximumDelayInSamples(), c.expected) << c.rate;
    }
}

TEST_F (DriverFixture, DelayChangesNeverResizeOrClearTheLine)
{
    configure (20.0f, 50.0f, true);
    prepare (44100.0, 2);
    const auto size = driver.getMaximumDelayInSamples();

    auto buffer = tw::test::noise (2, 44100, 0.5f, 3);

    for (int start = 0; start < buffer.getNumSamples(); start += blockSize)
    {
        // Jumps between the ends of the range on every block while processing, and the line size
        // must stay the same after each block.
        driver.delay.setValue (static_cast<float> ((start / blockSize) % 2), true, false); // 5 ms <-> 100 ms
        const auto length = juce::jmin (blockSize, buffer.getNumSamples() - start);
        tw::test::Block block = tw::test::Block (buffer).getSubBlock ((size_t) start, (size_t) length);
        driver.process (block, block);
        ASSERT_EQ (driver.getMaximumDelayInSamples(), size);
    }

    // A range widened after prepare cannot grow the line: the delay waits at its longest until the next prepare.
    driver.delay.setRange (5.0f, 500.0f);
    driver.delay.setValue (500.0f, false, true);
    tw::test::processInBlocks (driver, buffer, blockSize);
    EXPECT_EQ (driver.getMaximumDelayInSamples(), size);
    // The 500 ms request is held at what the line allows, its size less the headroom, here 4410
    // samples. Only the next prepare sizes the line for 500 ms: 22050 samples plus headroom.
    EXPECT_FLOAT_EQ (driver.getDelayInSamples(), static_cast<float> (size - StereoDelay<float>::headroomSamples));

    prepare (44100.0, 2);
    EXPECT_EQ (driver.getMaximumDelayInSamples(), 22050 + StereoDelay<float>::headroomSamples);
}

TEST_F (DriverFixture, DelayTimeGlidesOverTheRamp)
{
    configure (20.0f, 0.0f, false);
    prepare (44100.0, 2);
    // Unlike configure's calls, this one ends in false, and the checks below find a glide rather
    // than a jump. After 2205 samples the delay is half way, at 60 ms or 2646 samples; after 4410
    // samples it reaches 100 ms.
    driver.delay.setValue (100.0f, false, false);

    auto buffer = tw::test::noise (2, 2205, 0.1f, 5);
    tw::test::processInBlocks (driver, buffer, blockSize);
    EXPECT_NEAR (driver.getDelayInSamples(), 60.0f * 44.1f, 0.5f) << "half way: 60 ms";

    tw::test::processInBlocks (driver, buffer, blockSize);
    EXPECT_NEAR (driver.getDelayInSamples(), 4410.0f, 0.01f);
}

TEST_F (DriverFixture, MonoIsDelayedAndPassesTheAutoPannerUnchanged)
{
    configure (10.0f, 0.0f, true);
    prepare (44100.0, 1);

    const auto input = tw::test::noise (1, 3000, 0.5f, 11);
    auto buffer = input;
    tw::test::processInBlocks (driver, buffer, blockSize);

    // One channel with the auto-panner on: the output is still the input shifted by exactly 441
    // samples, 10 ms at 44100 Hz.
    for (int i = 0; i < buffer.getNumSamples(); ++i)
        ASSERT_EQ (buffer.getSample (0, i), i < 441 ? 0.0f : input.getSample (0, i - 441)) << i;
}

TEST_F (DriverFixture, ResetDuringSilenceLeavesSilence)
{
    configure (10.0f, 80.0f, true);
    prepare (44100.0, 2);
    auto buffer = impulse (2, 600);
    tw::test::processInBlocks (driver, buffer, blockSize);
    ASSERT_GT (tw::test::peak (buffer, 0, 600), 0.5f);

    driver.requestReset(); // carried out as the next block starts
    auto silence = tw::test::makeSignal (2, 3000, [] (int, int) { return 0.0f; });
    tw::test::processInBlocks (driver, silence, blockSize);
    // With 80 % feedback the impulse's echoes would still ring, so after the reset every one of
    // the 3000 silent samples must be exactly zero.
    EXPECT_EQ (tw::test::peak (silence, 0, 3000), 0.0f);
}
