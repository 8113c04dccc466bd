// The stages with a feedback loop, fed half a second of noise at 60 dB over full scale with a NaN
// and both infinities in it, then silence: at any feedback their output stays finite and the tail
// does not grow, and below full feedback it dies out in true zeros rather than denormals.
#include <gtest/gtest.h>

#include "DspTestUtils.h"
#include "TestHelpers.h"

namespace feedback
{
constexpr double rate = 44100.0;
constexpr int blockSize = 512;

struct TailCase
{
    float feedback; // percent
    float texture;  // percent, the phaser's only
    bool decays;

    friend std::ostream& operator<< (std::ostream& os, const TailCase& c)
    {
        return os << "feedback " << c.feedback << " %, texture " << c.texture << " %";
    }
};

// The driver stage as the plug-in configures it: fully wet, 5..100 ms, 20 ms, auto-panner on.
struct Driver
{
    using Stage = qmrk_dsp::StereoDelay<float>;
    // Its auto-panner moves the level between the channels: a late window may peak above the first.
    static constexpr double tailSeconds = 12.0;
    static constexpr float allowedGrowth = 1.5f;
    static constexpr TailCase cases[] = { { 50.0f, 0.0f, true }, { 90.0f, 0.0f, true }, { 100.0f, 0.0f, false } };

    static std::unique_ptr<Stage> make (const TailCase& c)
    {
        auto stage = std::make_unique<Stage>();
        stage->mixer.mix.fixValue (100.0f);
        stage->delay.setRange (5.0f, 100.0f);
        stage->setMaximumDelayInSamples (4414);
        stage->delay.setValue (20.0f, false, true);
        stage->feedback.setValue (c.feedback, false, true);
        stage->stereo.setValue (1.0f, false, true);
        return stage;
    }
};

// Phaser P at its harshest: 24 stages swept fast up to the cap near Nyquist, fully wet.
struct Phaser
{
    using Stage = qmrk_dsp::Phaser<float>;
    static constexpr double tailSeconds = 5.0;
    static constexpr float allowedGrowth = 1.0f;
    static constexpr TailCase cases[] = {
        { 50.0f, 0.0f, true },   { 50.0f, 100.0f, true },  { 90.0f, 50.0f, true },
        { 100.0f, 0.0f, false }, { 100.0f, 50.0f, false }, { 100.0f, 100.0f, false },
    };

    static std::unique_ptr<Stage> make (const TailCase& c)
    {
        auto stage = std::make_unique<Stage>();
        stage->mix.setValue (100.0f, false, true);
        stage->feedback.setValue (c.feedback, false, true);
        stage->texture.setValue (c.texture, false, true);
        stage->centerFreq.setValue (20000.0f, false, true);
        stage->range.setValue (6.0f, false, true);
        stage->oscillator.setType (qmrk_dsp::Oscillator<float>::sineShape);
        stage->oscillator.getPeriod().setValue (0.1f, false, true);
        stage->setNumStages (24);
        return stage;
    }
};

// A chorus stage as the chain builds it (524 ms) and the plug-in configures it, at its shortest
// predelay, deepest depth and fastest sweep.
struct Chorus
{
    using Stage = qmrk_dsp::ChorusStage<float>;
    static constexpr double tailSeconds = 5.0;
    static constexpr float allowedGrowth = 1.0f;
    static constexpr TailCase cases[] = { { 50.0f, 0.0f, true }, { 100.0f, 0.0f, false } };

    static std::unique_ptr<Stage> make (const TailCase& c)
    {
        auto stage = std::make_unique<Stage> (524.0f);
        stage->mix.fixValue (100.0f);
        stage->predelay.setRange (0.1f, 500.0f);
        stage->depth.setRange (0.0f, 24.0f);
        stage->feedback.setValue (c.feedback, false, true);
        stage->depth.setValue (24.0f, false, true);
        stage->predelay.setValue (0.1f, false, true);
        stage->oscillator.getPeriod().setValue (0.01f, false, true);
        return stage;
    }
};

} // namespace feedback

namespace
{
template <typename Traits>
struct FeedbackTail : ::testing::Test
{
};

using FeedbackStages = ::testing::Types<feedback::Driver, feedback::Phaser, feedback::Chorus>;
TYPED_TEST_SUITE (FeedbackTail, FeedbackStages, tw::test::TypeIndexNames);
} // namespace

TYPED_TEST (FeedbackTail, NonFiniteBurstLeavesAFiniteTailThatDiesOutBelowFullFeedback)
{
    using Traits = TypeParam;
    using feedback::blockSize;
    using feedback::rate;

    for (const auto& c : Traits::cases)
    {
        SCOPED_TRACE (::testing::PrintToString (c));
        auto stage = Traits::make (c);
        stage->prepareAndReset (tw::test::makeSpec (rate, blockSize, 2));

        auto loud = tw::test::noise (2, 22050, 1000.0f, 13);
        loud.setSample (0, 100, std::numeric_limits<float>::quiet_NaN());
        loud.setSample (1, 200, std::numeric_limits<float>::infinity());
        loud.setSample (0, 300, -std::numeric_limits<float>::infinity());
        tw::test::processInBlocks (*stage, loud, blockSize);

        const auto tailLength = static_cast<int> (rate * Traits::tailSeconds);
        auto tail = tw::test::makeSignal (2, tailLength, [] (int, int) { return 0.0f; });
        tw::test::processInBlocks (*stage, tail, blockSize);

        ASSERT_TRUE (tw::test::allFinite (loud));
        ASSERT_TRUE (tw::test::allFinite (tail));

        const auto early = tw::test::peak (tail, 0, 4410);
        const auto late = tw::test::peak (tail, tailLength - 4410, 4410);
        EXPECT_LE (late, early * Traits::allowedGrowth);

        if (c.decays)
        {
            EXPECT_EQ (late, 0.0f) << "a decaying tail ends in true zeros, not denormals";
        }
    }
}
