/*
 * Tests the Oscillator's static shape function, its stereo and mono rendering, and the
 * StereoOscPanner that derives channel gains from it. Shape tests call Osc::shape directly with a
 * type, a position x in cycles, a shape value s and a channel, then check known values and that
 * every result stays within 0 to 1. Fixture tests prepare an oscillator and set its period, phase
 * offsets, range or shape. They render into preallocated vectors and compare against sine
 * formulas, also checking how the shape argument carries between types and that rendering survives
 * type changes from another thread.
 */
#include <gtest/gtest.h>

#include "DspTestUtils.h"

#include <thread>

using namespace qmrk_dsp;
using Osc = Oscillator<float>;

namespace
{
constexpr float twoPi = 6.2831855f;

struct OscillatorFixture : ::testing::Test
{
    static constexpr int maxBlock = 2048;
    Osc osc { "Osc Type" };
    std::vector<std::vector<float>> stereo { 2, std::vector<float> (maxBlock) };
    std::vector<float> mono = std::vector<float> (maxBlock);

    void prepare (double rate) { osc.prepare (tw::test::makeSpec (rate, maxBlock, 2)); }
};
} // namespace

TEST (OscillatorShapes, ValuesAtKnownPositions)
{
    // The drive inside tanh that the sineSqr cases expect for s = 2: 2^1.4, about 2.64.
    const auto g2 = static_cast<float> (std::pow (2.0, 1.4));

    struct Case
    {
        int type;
        float x;
        float s;
        int channel;
        float expected;
    };
    // For sineTri at x = 1/12 the sine is 0.5, so s·sin is 0.45, and dividing by the same curve at
    // the peak makes x = 0.25 land exactly on 1. Epicycloid gives different values per channel,
    // sine does not, and type numbers outside the shape list (7, -1) give a constant 1.
    const Case cases[] = {
        { Osc::constShape, 0.3f, 0.25f, 0, 0.25f },
        { Osc::sineShape, 0.0f, 0.0f, 0, 0.5f },
        { Osc::sineShape, 0.25f, 0.0f, 0, 1.0f },
        { Osc::sineShape, 0.75f, 0.0f, 1, 0.0f },
        { Osc::sineTriShape, 0.25f, 0.9f, 0, 1.0f },
        { Osc::sineTriShape, 1.0f / 12.0f, 0.9f, 0, std::asin (0.45f) / (2.0f * std::asin (0.9f)) + 0.5f },
        { Osc::sineSqrShape, 0.25f, 2.0f, 0, 1.0f },
        { Osc::sineSqrShape, 1.0f / 12.0f, 2.0f, 0, std::tanh (0.5f * g2) / (2.0f * std::tanh (g2)) + 0.5f },
        { Osc::teardropShape, 0.0f, 0.0f, 0, 0.0f },
        { Osc::teardropShape, 0.5f, 0.0f, 0, 1.0f },
        { Osc::teardropShape, 0.25f, 0.0f, 0, 2.0f / 3.0f },
        { Osc::teardropShape, 0.0f, 1.0f, 0, 1.0f },
        { Osc::teardropShape, 0.5f, 1.0f, 0, 0.0f },
        { Osc::epicycloidShape, 0.0f, 2.0f, 0, 0.75f },
        { Osc::epicycloidShape, 0.0f, 2.0f, 1, 0.5f },
        { Osc::epicycloidShape, 0.25f, 2.0f, 0, 0.5f },
        { Osc::epicycloidShape, 0.25f, 2.0f, 1, 1.0f },
        { 7, 0.4f, 0.0f, 0, 1.0f },
        { -1, 0.4f, 0.0f, 0, 1.0f },
    };

    for (const auto& c : cases)
        EXPECT_NEAR (Osc::shape (c.type, c.x, c.s, c.channel), c.expected, 2.0e-6f)
            << "type " << c.type << " x " << c.x << " s " << c.s << " channel " << c.channel;
}

TEST (OscillatorShapes, StayInsideTheUnitRangeForAnyShapeValue)
{
    // Negative, zero, tiny, edge and over-range values, up to the epicycloid's 9: none may push a
    // result out of 0..1 or make it non-finite.
    const float shapeValues[] = { -5.0f, 0.0f, 1.0e-9f, 0.5f, 0.999f, 1.0f, 3.0f, 8.0f, 9.0f };

    for (int type = Osc::sineShape; type < Osc::numShapes; ++type)
        for (auto s : shapeValues)
            for (int step = 0; step < 64; ++step)
                for (int channel = 0; channel < 2; ++channel)
                {
                    const auto y = Osc::shape (type, static_cast<float> (step) / 64.0f, s, channel);
                    ASSERT_TRUE (std::isfinite (y)) << type << " " << s;
                    ASSERT_GE (y, -1.0e-6f) << type << " " << s;
                    ASSERT_LE (y, 1.0f + 1.0e-6f) << type << " " << s;
                }
}

TEST_F (OscillatorFixture, SineOffsetsGiveAntiphaseAndAFullOffsetIsNone)
{
    prepare (48000.0);
    osc.getPeriod().setValue (0.01f, false, true); // 480 samples per cycle
    // A right offset of half a cycle puts the right channel at sin(2πx + π), so its output is the
    // mirror (1 − sin)/2 of the left.
    osc.getPhaseR().setValue (0.5f, false, true);
    osc.renderStereo (stereo, 960);

    for (int i = 0; i < 960; ++i)
    {
        const auto x = static_cast<float> (i) / 480.0f;
        ASSERT_NEAR (stereo[0][(size_t) i], (std::sin (twoPi * x) + 1.0f) / 2.0f, 1.0e-4f) << i;
        ASSERT_NEAR (stereo[1][(size_t) i], (1.0f - std::sin (twoPi * x)) / 2.0f, 1.0e-4f) << i;
    }

    // Restarts the phase at zero, so the second render begins at x = 0 as the first did.
    osc.reset();
    // Offsets of one full cycle and of zero must land on the same position, so both channels
    // match.
    osc.getPhaseL().setValue (1.0f, false, true);
    osc.getPhaseR().setValue (0.0f, false, true);
    osc.renderStereo (stereo, 480);

    for (size_t i = 0; i < 480; ++i)
        ASSERT_NEAR (stereo[0][i], stereo[1][i], 1.0e-6f) << i;
}

TEST_F (OscillatorFixture, PhaseRunsOnSeamlesslyAcrossBlocks)
{
    // 512-sample blocks with a period of 441 samples: each block advances 512/441 cycles.
    prepare (44100.0);
    osc.getPeriod().setValue (0.01f, false, true);

    for (int block = 0; block < 3; ++block)
    {
        osc.renderStereo (stereo, 512);

        for (int i = 0; i < 512; ++i)
        {
            // x counts samples from the first block, so a lost or repeated sample at a block
            // boundary would shift every later comparison.
            const auto x = static_cast<float> (block * 512 + i) / 441.0f;
            ASSERT_NEAR (stereo[0][(size_t) i], (std::sin (twoPi * x) + 1.0f) / 2.0f, 2.0e-4f) << block << ":" << i;
        }

        // getPhase holds the fractional cycle reached: after one block 512/441 ≈ 1.161 cycles, so
        // 0.161; after three 1536/441 ≈ 3.483, so 0.483.
        const auto cycles = static_cast<double> ((block + 1) * 512) / 441.0;
        EXPECT_NEAR (osc.getPhase(), cycles - std::floor (cycles), 1.0e-4);
    }
}

TEST_F (OscillatorFixture, MonoOutputIsScaledIntoItsRange)
{
    prepare (48000.0);
    osc.getPeriod().setValue (0.01f, false, true);
    osc.getMinimum().setValue (0.2f, false, true);
    osc.getMaximum().setValue (0.6f, false, true);
    osc.renderMono (mono, 480);

    // Mono maps the shape's 0..1 onto 0.2 + 0.4·y: the sine starts at y = 0.5 (0.4), peaks a
    // quarter cycle on at sample 120 (0.6) and bottoms at sample 360 (0.2).
    EXPECT_NEAR (mono[0], 0.4f, 1.0e-5f);
    EXPECT_NEAR (mono[120], 0.6f, 1.0e-4f);
    EXPECT_NEAR (mono[360], 0.2f, 1.0e-4f);

    osc.setType (9); // no such shape: a constant 1, the maximum of the mono range
    osc.renderMono (mono, 16);
    EXPECT_FLOAT_EQ (mono[5], 0.6f);
}

TEST_F (OscillatorFixture, ShapeArgumentKeepsItsPositionAcrossShapes)
{
    prepare (44100.0);

    struct Step
    {
        int type;
        float setTo; // < 0: leave
        float expected;
    };
    // The argument's position is carried as a fraction of its range. Const's 0.5 becomes 0.5/0.999
    // ≈ 0.5005, which is ≈ 0.7497 on sineTri's span from 0.5 by 0.499. SineTri's 0.9 is the
    // fraction (0.9 − 0.5)/0.499 ≈ 0.8016, giving ≈ 7.214 on epicycloid's 0..9 and ≈ 2.425 on
    // sineSqr's span from 0.1 by 2.9.
    const Step steps[] = {
        { Osc::sineTriShape, -1.0f, 0.9f },                            // after Sine: initial value
        { Osc::constShape, 0.5f, 0.5f },                               //
        { Osc::sineTriShape, -1.0f, 0.5f + 0.499f * (0.5f / 0.999f) }, // carried over normalised
        { Osc::sineShape, -1.0f, -1.0f },                              // no argument
        { Osc::sineTriShape, -1.0f, 0.9f },                            // starts afresh after Sine
        { Osc::epicycloidShape, -1.0f, 9.0f * ((0.9f - 0.5f) / 0.499f) },
        { Osc::sineSqrShape, -1.0f, 0.1f + 2.9f * (9.0f * ((0.9f - 0.5f) / 0.499f) / 9.0f) },
    };

    for (const auto& step : steps)
    {
        osc.setType (step.type);
        EXPECT_EQ (osc.getType(), step.type);
        // The type argument's text is the name given to the constructor, "Osc Type", then the
        // chosen shape's name.
        EXPECT_EQ (osc.getTypeArg().getText (0), "Osc Type: " + getOscillatorShapeNames()[step.type]);

        if (step.setTo >= 0.0f)
            osc.setShapeValue (step.setTo);

        auto* arg = osc.getShapeArg();

        if (step.expected < 0.0f)
        {
            EXPECT_EQ (arg, nullptr);
            continue;
        }

        ASSERT_NE (arg, nullptr);
        EXPECT_NEAR (arg->getValue (false), step.expected, 1.0e-4f) << "type " << step.type;
    }
}

TEST_F (OscillatorFixture, ShapeArgumentsExistBeforeTheyAreChosen)
{
    // Changing the shape reuses arguments built with the oscillator, so it never allocates.
    prepare (44100.0);
    osc.setType (Osc::constShape);
    auto* constArg = osc.getShapeArg();
    osc.setType (Osc::teardropShape);
    auto* teardropArg = osc.getShapeArg();
    osc.setType (Osc::sineShape);
    osc.setType (Osc::constShape);
    // Pointer equality shows each shape keeps its own argument object across switches to other
    // types.
    EXPECT_EQ (osc.getShapeArg(), constArg);
    osc.setType (Osc::teardropShape);
    EXPECT_EQ (osc.getShapeArg(), teardropArg);
}

TEST_F (OscillatorFixture, ConstOutputAndShapeRamp)
{
    prepare (44100.0);
    osc.setType (Osc::constShape);
    osc.setShapeValue (0.5f);
    osc.renderStereo (stereo, 64);
    EXPECT_FLOAT_EQ (stereo[0][63], 0.5f);
    EXPECT_FLOAT_EQ (stereo[1][63], 0.5f);

    // A shape argument set with a ramp moves one step per sample.
    osc.getShapeArg()->setValue (0.9f, false, false);
    osc.renderStereo (stereo, 2048);
    // The ramp to 0.9 takes 4410 samples, 0.1 s at this rate, so each sample adds 0.4/4410 and the
    // first rendered sample already carries one step; after 2048 steps the value is ≈ 0.686, still
    // mid-ramp.
    EXPECT_NEAR (stereo[0][0], 0.5f + 0.4f / 4410.0f, 1.0e-6f);
    EXPECT_NEAR (stereo[0][2047], 0.5f + 0.4f * 2048.0f / 4410.0f, 1.0e-4f);
}

TEST_F (OscillatorFixture, UnusablePeriodHoldsThePhase)
{
    prepare (44100.0);
    // The replacement period ranges 0 to 1 s and starts at 0; with a zero period the phase must
    // stay at 0, so the sine output holds its midpoint 0.5.
    osc.replace (Osc::Standard::period, std::make_unique<Arg<float>> (0.0f, 1.0f, 0.0f, "Period", "s"));
    osc.renderStereo (stereo, 256);

    EXPECT_FLOAT_EQ (osc.getPhase(), 0.0f);
    EXPECT_FLOAT_EQ (stereo[0][255], 0.5f);
}

TEST_F (OscillatorFixture, ShapeChangesFromAnotherThreadDuringRendering)
{
    prepare (44100.0);
    std::atomic<bool> done { false };

    // Changes type and shape value while the main thread renders; every sample must stay finite
    // and inside 0..1, whatever mix of old and new settings a block sees.
    std::thread changer (
        [&]
        {
            for (int k = 0; k < 2000 && !done.load(); ++k)
            {
                osc.setType (k % Osc::numShapes);
                osc.setShapeValue (static_cast<float> (k % 7) / 7.0f);
            }
        });

    for (int block = 0; block < 400; ++block)
    {
        osc.renderStereo (stereo, 256);

        for (size_t i = 0; i < 256; ++i)
        {
            ASSERT_TRUE (std::isfinite (stereo[0][i]) && std::isfinite (stereo[1][i]));
            ASSERT_LE (std::abs (stereo[0][i] - 0.5f), 0.5f + 1.0e-6f);
        }
    }

    // Stops the changer if it is still looping, then joins it before the oscillator it touches is
    // destroyed.
    done = true;
    changer.join();
}

//==============================================================================
namespace
{
struct PannerFixture : ::testing::Test
{
    static constexpr int blockSize = 480;
    StereoOscPanner<float> panner;

    void prepare (int channels)
    {
        panner.prepareAndReset (tw::test::makeSpec (48000.0, blockSize, channels));
        // 0.01 s at 48 kHz is 480 samples: one full pan cycle per block.
        panner.oscillator.getPeriod().setValue (0.01f, false, true);
    }

    static juce::AudioBuffer<float> ramp (int channels)
    {
        // Channel 1 sits 0.2 below channel 0, so each output can be traced to its own input.
        return tw::test::makeSignal (channels, blockSize,
                                     [] (int ch, int i)
                                     { return 0.001f * static_cast<float> (i) - 0.2f * static_cast<float> (ch); });
    }
};
} // namespace

TEST_F (PannerFixture, EqualPowerGainsFollowTheSine)
{
    prepare (2);
    const auto input = ramp (2);
    auto buffer = input;
    tw::test::processInBlocks (panner, buffer, blockSize);

    for (int i = 0; i < blockSize; i += 7)
    {
        // p is the sine pan position. The left gain is √(1 − p)·√2 and the right √p·√2, so the
        // squared gains sum to 2 and both are 1 at the centre p = 0.5. At i = 120, p = 1: left is
        // silent and right is scaled by about 1.414.
        const auto p = (std::sin (twoPi * static_cast<float> (i) / 480.0f) + 1.0f) / 2.0f;
        ASSERT_NEAR (buffer.getSample (0, i), std::sqrt (1.0f - p) * std::sqrt (2.0f) * input.getSample (0, i),
                     2.0e-4f);
        ASSERT_NEAR (buffer.getSample (1, i), std::sqrt (p) * std::sqrt (2.0f) * input.getSample (1, i), 2.0e-4f);
    }
}

TEST_F (PannerFixture, NoDepthOrCentredConstPassesAtUnity)
{
    for (int setting = 0; setting < 2; ++setting)
    {
        prepare (2);

        if (setting == 0)
        {
            panner.depth.setValue (0.0f, false, true);
        }
        else
        {
            // A constant 0.5 holds the pan at the centre, where both gains are √0.5·√2 = 1.
            panner.oscillator.setType (Osc::constShape);
            panner.oscillator.setShapeValue (0.5f);
        }

        const auto input = ramp (2);
        auto buffer = input;
        tw::test::processInBlocks (panner, buffer, blockSize);

        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < blockSize; ++i)
                ASSERT_NEAR (buffer.getSample (ch, i), input.getSample (ch, i), 1.0e-6f) << setting;
    }
}

TEST_F (PannerFixture, MonoPassesThroughWhileTheSweepRuns)
{
    prepare (1);
    const auto input = ramp (1);
    auto buffer = input;
    // Half-cycle blocks of 240 samples: two calls cover one cycle, so the phase returns to zero
    // although the mono samples are untouched.
    tw::test::processInBlocks (panner, buffer, blockSize / 2);
    tw::test::Block half = tw::test::Block (buffer).getSubBlock (0, blockSize / 2);

    for (int i = 0; i < blockSize; ++i)
        ASSERT_EQ (buffer.getSample (0, i), input.getSample (0, i));

    EXPECT_NEAR (panner.oscillator.getPhase(), 0.0f, 1.0e-3f) << "one cycle of 480 samples has run";

    // One more half block advances the phase by 240 of 480 samples, to 0.5.
    panner.process (half, half);
    EXPECT_NEAR (panner.oscillator.getPhase(), 0.5f, 1.0e-3f);
}

TEST_F (PannerFixture, ChannelsBeyondTheSecondPassThrough)
{
    prepare (3);
    const auto input = ramp (3);
    auto buffer = input;
    tw::test::processInBlocks (panner, buffer, blockSize);

    for (int i = 0; i < blockSize; ++i)
        ASSERT_EQ (buffer.getSample (2, i), input.getSample (2, i));
}
