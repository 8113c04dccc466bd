/*
 * Unit tests for the qmrk_dsp argument classes and for Mixer, run under GoogleTest. Most tests
 * build several argument kinds, list their cases in a table and check each one in a loop. The
 * tests drive the arguments through setValue, fixValue, setRange and prepareRamp, then read back
 * plain, normalised, DSP and text values. The ramp tests depend on call order: a non-immediate
 * setValue starts a ramp, each readDspBlock or readPlainBlock moves it forward, and holding the
 * argument's lock stops it. The Mixer tests check each output sample against (1 - m) × dry + m ×
 * wet, where m is the mix as a fraction.
 */
#include <gtest/gtest.h>

#include "DspTestUtils.h"

#include <cmath>

using namespace qmrk_dsp;

namespace
{
// Center frequency as the phaser builds it: 20 Hz to 20 kHz over log2(1000) octaves.
FreqArg<float> makeCenterFreq (float initial = 200.0f)
{
    // Normalised 0.5 lands on the geometric mean sqrt (20 × 20000) ≈ 632.46 Hz, which the mapping
    // and inverse tests both rely on.
    return FreqArg<float> (20.0f, 20000.0f, initial, "Center Freq.", "Hz", static_cast<double> (std::log2 (1000.0f)));
}
} // namespace

TEST (ArgumentMappings, NormalisedSettingsMapOntoThePlainRange)
{
    // PercentArg takes its name first, then the initial value, minimum and maximum. The other
    // argument kinds take the range first and the name after it.
    PercentArg<float> percent ("Feedback", 0.0f, 0.0f, 100.0f);
    Arg<float> range (0.0f, 6.0f, 2.0f, "Range", " octs");
    ExpScalingArg<float> depth (1.35f, 0.0f, 24.0f, 20.0f, "Depth", "ms");
    PeriodArg_s<float> period (0.01f, 4.0f, 0.25f, "Period", 1.8f);
    FreqArg<float> center = makeCenterFreq();
    IntArg<float> cusps (1, 9, 2, "Shape", "");
    GainArg_dB<float> gain (-24.0f, 24.0f, 0.0f, "Output Gain", "dB");

    struct Case
    {
        Arg<float>* arg;
        float normalised;
        float expected;
        float tolerance;
    };
    // Worked values: depth at 0.5 gives 24 × 0.5^1.35 ≈ 9.41 ms, and period at 0.3 gives 0.01 +
    // 3.99 × 0.3^1.8 ≈ 0.467 s. Cusps at 0.5 gives 4.5, so the plain value of an integer argument
    // is not rounded here. Gain at 0.75 gives -24 + 48 × 0.75 = 12 dB. Normalised inputs outside
    // 0..1 clamp to the ends exactly, so those cases use zero tolerance.
    const Case cases[] = {
        { &percent, 0.25f, 25.0f, 1.0e-5f },
        { &percent, 2.0f, 100.0f, 0.0f }, // clamped
        { &percent, -1.0f, 0.0f, 0.0f },
        { &range, 0.5f, 3.0f, 1.0e-6f },
        { &depth, 0.5f, 24.0f * std::pow (0.5f, 1.35f), 1.0e-4f },
        { &depth, 1.0f, 24.0f, 1.0e-5f },
        { &period, 0.3f, 0.01f + 3.99f * std::pow (0.3f, 1.8f), 1.0e-5f },
        { &center, 0.0f, 20.0f, 1.0e-4f },
        { &center, 0.5f, 632.4555f, 0.01f },
        { &center, 1.0f, 20000.0f, 0.05f },
        { &cusps, 0.0f, 1.0f, 0.0f }, // n × max = 0, clamped up to the minimum
        { &cusps, 0.5f, 4.5f, 1.0e-6f },
        { &gain, 0.75f, 12.0f, 1.0e-5f },
    };

    for (const auto& c : cases)
    {
        // The first flag marks the input as normalised and the second applies it at once, which is
        // why no ramp may be running afterwards.
        c.arg->setValue (c.normalised, true, true);
        EXPECT_NEAR (c.arg->getValue (false), c.expected, c.tolerance)
            << c.arg->getName().toStdString() << " at " << c.normalised;
        EXPECT_FALSE (c.arg->isRamping());
    }
}

TEST (ArgumentMappings, DspValuesOfPercentAndDecibels)
{
    // The minimum of -120 dB lets the cases reach below the point where the output turns to
    // silence.
    GainArg_dB<float> gain (-120.0f, 24.0f, 0.0f, "Output Gain", "dB");

    struct Case
    {
        float decibels;
        float linear;
    };
    // Every level of -100 dB or lower maps to exactly 0, while -99 dB still follows 10^(dB ×
    // 0.05).
    const Case cases[] = {
        { -120.0f, 0.0f },
        { -100.0f, 0.0f },
        { -99.0f, std::pow (10.0f, -99.0f * 0.05f) },
        { -24.0f, std::pow (10.0f, -1.2f) },
        { 0.0f, 1.0f },
        { 24.0f, std::pow (10.0f, 1.2f) },
    };

    for (const auto& c : cases)
        EXPECT_FLOAT_EQ (gain.toDspValue (c.decibels), c.linear) << c.decibels << " dB";

    EXPECT_NEAR (gain.toDspValue (-24.0f), 0.0631f, 1.0e-4f);
    EXPECT_NEAR (gain.toDspValue (24.0f), 15.849f, 1.0e-3f);

    PercentArg<float> percent ("Mix", 50.0f, 0.0f, 100.0f);
    EXPECT_FLOAT_EQ (percent.getDspValue(), 0.5f);

    GainArg_dB<float> quiet (-24.0f, 24.0f, -24.0f, "Output Gain", "dB");
    // No setter is called here, so the DSP value must already be mapped when the constructor
    // returns.
    EXPECT_FLOAT_EQ (quiet.getDspValue(), std::pow (10.0f, -1.2f)) << "constructor publishes the mapped value";
}

TEST (ArgumentMappings, NormalisedPositionsInvertTheMappings)
{
    PercentArg<float> percent ("Mix", 30.0f, 0.0f, 100.0f);
    FreqArg<float> center = makeCenterFreq (632.4555f);
    // The initial value is 0.5 + 99.5 × 0.16 = 16.42 ms. With exponent 2 its normalised position
    // is sqrt (0.16) = 0.4.
    ExpScalingArg<float> predelay (2.0f, 0.5f, 100.0f, 0.5f + 99.5f * 0.16f, "Predelay", "ms");
    // The value 12 reads as 0.5, which is 12 / 24 and not (12 - 1) / 23. Normalised integers are
    // value over maximum, which matches cusps 0.5 → 4.5 above.
    IntArg<float> stages (1, 24, 12, "Stages", "");

    EXPECT_NEAR (percent.getValue (true), 0.3f, 1.0e-6f);
    EXPECT_NEAR (center.getValue (true), 0.5f, 1.0e-5f);
    EXPECT_NEAR (predelay.getValue (true), 0.4f, 1.0e-5f);
    EXPECT_NEAR (stages.getValue (true), 0.5f, 1.0e-6f);
}

TEST (ArgumentMappings, DegenerateRangesGiveFiniteValues)
{
    Arg<float> constant (0.5f, "Value", "");
    FreqArg<float> zeroHertz (0.0f, "Freq", "Hz");
    IntArg<float> zeroMaximum (0, 0, 0, "Stages", "");
    ExpScalingArg<float> flat (2.0f, 3.0f, 3.0f, 3.0f, "Depth", "ms");
    ExpScalingArg<float> curve (1.35f, 0.0f, 24.0f, 1.0f, "Depth", "ms");

    // Each of these arguments has a zero-width or zero-valued range, and every read must still
    // come out finite.
    const float values[] = { constant.getValue (true),     zeroHertz.getValue (true),    zeroMaximum.getValue (true),
                             flat.getValue (true),         curve.fromNormalised (-0.5f), zeroHertz.toNormalised (0.0f),
                             constant.toNormalised (1.0f), flat.fromNormalised (0.5f) };

    for (auto v : values)
        EXPECT_TRUE (std::isfinite (v)) << v;

    // A negative normalised input on a curved mapping must give the minimum 0, not the NaN that
    // raising a negative to a non-integer power would give.
    curve.setValue (-0.5f, true, true);
    EXPECT_FLOAT_EQ (curve.getValue (false), 0.0f);
}

TEST (ArgumentMappings, NonFiniteSettingsAreIgnored)
{
    PercentArg<float> percent ("Mix", 30.0f, 0.0f, 100.0f);
    const float bad[] = { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                          -std::numeric_limits<float>::infinity() };

    // Each bad value is tried through the immediate path, the ramped normalised path and fixValue.
    // The value must stay at 30, and the argument must never become fixed.
    for (auto x : bad)
    {
        percent.setValue (x, false, true);
        percent.setValue (x, true, false);
        percent.fixValue (x);
    }

    EXPECT_FLOAT_EQ (percent.getValue (false), 30.0f);
    EXPECT_FALSE (percent.isFixed());
}

TEST (ArgumentTexts, LabelsShowTheTargetInItsUnit)
{
    auto center = makeCenterFreq();
    PeriodArg_s<float> period (0.01f, 4.0f, 0.25f, "Period", 1.8f);
    BoolArg<float> stereo (true, "Stereo");
    BoolArg<float> unnamed (false, "");
    IntArg<float> stages (1, 24, 10, "Stages", "");
    const juce::StringArray shapes { "Const", "Sine", "SineTri" };
    ChoiceArg<float> shape ("Osc Type", &shapes, 1.0f);
    Arg<float> range (0.0f, 6.0f, 2.0f, "Range", " octs");
    PercentArg<float> feedback ("Feedback", 12.5f, 0.0f, 100.0f);
    GainArg_dB<float> gain (-24.0f, 24.0f, -3.26f, "Output Gain", "dB");

    struct Case
    {
        Arg<float>* arg;
        float value;
        int decimals;
        const char* text;
    };
    // For frequencies and periods, 1 decimal shows three significant figures (50.0Hz, 632Hz,
    // 2.50kHz) and 2 decimals show four (632.5Hz). Values from 1000 Hz up switch to kHz, and
    // periods under a second switch to ms. An empty name drops the "name: " prefix.
    const Case cases[] = {
        { &center, 200.0f, 1, "Center Freq.: 200Hz" },
        { &center, 632.4555f, 1, "Center Freq.: 632Hz" },
        { &center, 632.4555f, 2, "Center Freq.: 632.5Hz" },
        { &center, 2500.0f, 1, "Center Freq.: 2.50kHz" },
        { &center, 15000.0f, 1, "Center Freq.: 15.0kHz" },
        { &center, 50.0f, 1, "Center Freq.: 50.0Hz" },
        { &period, 0.05f, 1, "Period: 50.0ms" },
        { &period, 0.25f, 1, "Period: 250ms" },
        { &period, 0.25f, 2, "Period: 250.0ms" },
        { &period, 2.0f, 1, "Period: 2.00s" },
        { &stereo, 1.0f, 0, "Stereo: On" },
        { &unnamed, 0.0f, 0, "Off" },
        { &stages, 14.0f, 0, "Stages: 14" },
        { &shape, 1.0f, 0, "Osc Type: Sine" },
        { &shape, 0.0f, 0, "Osc Type: Const" },
        { &shape, 2.0f, 0, "Osc Type: SineTri" },
        { &range, 2.0f, 1, "Range: 2.0 octs" },
        { &feedback, 12.5f, 1, "Feedback: 12.5%" },
        { &feedback, 12.5f, 0, "Feedback: 12.5%" }, // no fixed decimals: JUCE's default formatting
        { &gain, -3.26f, 1, "Output Gain: -3.3dB" },
    };

    for (const auto& c : cases)
    {
        // The value is set as a plain value and at once, so getText shows the case's value and not
        // a ramp target.
        c.arg->setValue (c.value, false, true);
        EXPECT_EQ (c.arg->getText (c.decimals), juce::String (c.text));
    }
}

// The text of any value, as hosts ask for it, is the label's value part; the argument's own
// value does not move. Read back, each text gives the value it shows.
TEST (ArgumentTexts, ValueTextsOfAnyValueReadBack)
{
    auto center = makeCenterFreq();
    PeriodArg_s<float> period (0.01f, 4.0f, 0.25f, "Period", 1.8f);
    BoolArg<float> stereo (true, "Stereo");
    const juce::StringArray shapes { "Const", "Sine", "SineTri" };
    ChoiceArg<float> shape ("Osc Type", &shapes, 1.0f);
    Arg<float> range (0.0f, 6.0f, 2.0f, "Range", " octs");
    GainArg_dB<float> gain (-24.0f, 24.0f, 0.0f, "Output Gain", "dB");

    struct Case
    {
        Arg<float>* arg;
        float value;
        int decimals;
        const char* text;
        float readBack; // the value the text shows
    };
    // readBack differs from value wherever the text rounds: 632.4555 shows as "632" and reads back
    // as 632, and -3.26 reads back as -3.3.
    const Case cases[] = {
        { &center, 632.4555f, 1, "632Hz", 632.0f }, { &center, 2500.0f, 1, "2.50kHz", 2500.0f },
        { &center, 50.0f, 1, "50.0Hz", 50.0f },     { &period, 0.05f, 1, "50.0ms", 0.05f },
        { &period, 0.25f, 1, "250ms", 0.25f },      { &period, 2.0f, 1, "2.00s", 2.0f },
        { &stereo, 0.0f, 0, "Off", 0.0f },          { &shape, 2.0f, 0, "SineTri", 2.0f },
        { &range, 2.0f, 1, "2.0 octs", 2.0f },      { &gain, -3.26f, 1, "-3.3dB", -3.3f },
    };
    for (const auto& c : cases)
    {
        const auto before = c.arg->getValue (false);
        EXPECT_EQ (c.arg->getValueText (c.value, c.decimals), c.text);
        // getValueText only formats the value it is given, so the stored value must not change.
        EXPECT_EQ (c.arg->getValue (false), before) << c.text;
        const auto parsed = c.arg->getValueForText (c.text);
        ASSERT_TRUE (parsed.has_value()) << c.text;
        EXPECT_NEAR (*parsed, c.readBack, 1.0e-5f) << c.text;
    }
}

// Typed text: a number, then nothing or a unit the argument writes, in any case and spacing; the
// value is not clamped (the caller decides). Anything else reads as nothing.
TEST (ArgumentTexts, TypedTextNeedsANumberAndAUnitOfTheArgument)
{
    auto center = makeCenterFreq();
    PeriodArg_s<float> period (0.01f, 4.0f, 0.25f, "Period", 1.8f);
    BoolArg<float> stereo (true, "Stereo");
    Arg<float> range (0.0f, 6.0f, 2.0f, "Range", " octs");
    GainArg_dB<float> gain (-24.0f, 24.0f, 0.0f, "Output Gain", "dB");
    PercentArg<float> mix ("Mix", 50.0f, 0.0f, 100.0f);

    struct Case
    {
        Arg<float>* arg;
        const char* typed;
        std::optional<float> value;
    };
    // Typed values are not clamped: "50 kHz" reads as 50000, above the 20 kHz maximum. A comma
    // works as the decimal point, and a leading "." is accepted. "1e3" is refused. "oct" is
    // accepted for the unit " octs" but "o" is not.
    const Case cases[] = {
        { &center, "700 Hz", 700.0f },
        { &center, "700", 700.0f },
        { &center, " 0.7KHZ ", 700.0f },
        { &center, "1,5 kHz", 1500.0f },
        { &center, "50 kHz", 50000.0f },
        { &center, ".5 kHz", 500.0f },
        { &center, "700 ms", {} },
        { &center, "Hz", {} },
        { &center, "", {} },
        { &period, "250 ms", 0.25f },
        { &period, "2", 2.0f },
        { &period, "2 S", 2.0f },
        { &period, "2 Hz", {} },
        { &gain, "-6 dB", -6.0f },
        { &gain, "+3.5db", 3.5f },
        { &gain, "- 6", -6.0f },
        { &gain, "6 %", {} },
        { &range, "2 octs", 2.0f },
        { &range, "2 oct", 2.0f },
        { &range, "2 o", {} },
        { &mix, "20%", 20.0f },
        { &mix, "1e3", {} },
        { &stereo, "ON", 1.0f },
        { &stereo, "off", 0.0f },
        { &stereo, "1", 1.0f },
        { &stereo, "maybe", {} },
    };
    for (const auto& c : cases)
    {
        const auto parsed = c.arg->getValueForText (c.typed);
        // The presence of a value must match before the number is compared; a parsed value that
        // was not expected fails here.
        ASSERT_EQ (parsed.has_value(), c.value.has_value()) << "\"" << c.typed << "\"";
        if (parsed)
        {
            EXPECT_NEAR (*parsed, *c.value, 1.0e-3f) << c.typed;
        }
    }
}

TEST (ArgumentTexts, TextFollowsTheTargetWhileRamping)
{
    PercentArg<float> mix ("Mix", 0.0f, 0.0f, 100.0f);
    // The third flag is false, so this starts a ramp from 0 towards 100, and the text shows the
    // target while the ramp runs.
    mix.setValue (100.0f, false, false);
    ASSERT_TRUE (mix.isRamping());
    EXPECT_EQ (mix.getText (0), "Mix: 100%");

    mix.setName ("Wet");
    EXPECT_EQ (mix.getText (0), "Wet: 100%");
}

TEST (ArgumentLifecycle, FixedValueIgnoresLaterChanges)
{
    PercentArg<float> mix ("Mix", 50.0f, 0.0f, 100.0f);
    // Once the value is fixed, later immediate and ramped setValue calls both leave it at 100.
    mix.fixValue (100.0f);
    mix.setValue (0.3f, true, true);
    mix.setValue (0.3f, true, false);

    EXPECT_FLOAT_EQ (mix.getValue (false), 100.0f);
    EXPECT_FLOAT_EQ (mix.getDspValue(), 1.0f);
    EXPECT_EQ (mix.getText (0), "Mix: 100%");

    // setRange still moves the maximum to 50, but a fixed value stays at 100, outside the new
    // range.
    mix.setRange (0.0f, 50.0f);
    EXPECT_FLOAT_EQ (mix.getValue (false), 100.0f) << "a fixed value keeps its value when the range moves";
    EXPECT_FLOAT_EQ (mix.getMaximum(), 50.0f);
}

TEST (ArgumentLifecycle, NarrowedRangeMovesTheValueAtOnce)
{
    Arg<float> delay (5.0f, 500.0f, 200.0f, "Delay", "ms");
    // Narrowing the range clamps both the target and the current value to 100 at once, without a
    // ramp.
    delay.setRange (5.0f, 100.0f);

    EXPECT_FLOAT_EQ (delay.getValue (false), 100.0f);
    EXPECT_FLOAT_EQ (delay.getCurrentValue(), 100.0f);
    EXPECT_FALSE (delay.isRamping());

    delay.setRange (150.0f, 300.0f);
    EXPECT_FLOAT_EQ (delay.getValue (false), 150.0f) << "the minimum wins below the range";
}

TEST (ArgumentLifecycle, RampReachesTargetAfterWholeRampLength)
{
    // 64-sample blocks: the 4410-step ramp ends inside block ceil (4410 / 64) = 69.
    constexpr int blockSize = 64;
    // blocksToTarget is 69. The loop reads 68 blocks, 4352 samples, so the ramp has not finished
    // and each read returns false.
    constexpr int blocksToTarget = (Arg<float>::initialRampSteps + blockSize - 1) / blockSize;
    PercentArg<float> percent ("Mix", 0.0f, 0.0f, 100.0f);
    std::vector<float> values (blockSize);

    // The input 2.0 is normalised and clamps to 100 as the target, which getValue reports even
    // while the ramp is running.
    percent.setValue (2.0f, true, false);
    ASSERT_FLOAT_EQ (percent.getValue (false), 100.0f);

    for (int block = 1; block < blocksToTarget; ++block)
        EXPECT_FALSE (percent.readDspBlock (values, blockSize, true)) << "block " << block;

    EXPECT_LT (percent.getDspValue(), 1.0f);

    // While a setter holds the lock the audio side repeats the last value and the ramp stands still.
    const auto before = percent.getDspValue();
    {
        // The lock is a public SpinLock member. While this scope holds it, each read returns true
        // and repeats the last DSP value.
        const juce::SpinLock::ScopedLockType busy (percent.lock);
        for (int block = 0; block < 3; ++block)
        {
            EXPECT_TRUE (percent.readDspBlock (values, blockSize, true));
            EXPECT_FLOAT_EQ (values[blockSize - 1], before);
        }
    }

    // After the lock is released, one more block brings the count to 4416 ≥ 4410 samples, so the
    // ramp lands on exactly 1.0.
    percent.readDspBlock (values, blockSize, true);
    EXPECT_FLOAT_EQ (percent.getDspValue(), 1.0f);
    EXPECT_FLOAT_EQ (values[blockSize - 1], 1.0f);
    EXPECT_FALSE (percent.isRamping());
}

TEST (ArgumentLifecycle, PreparedRampLengthFollowsTheSampleRate)
{
    Arg<float> arg (0.0f, 1000.0f, 0.0f, "Delay", "ms");
    // At 48000 Hz, 0.1 gives 4800 steps. A jump to 480 then moves 480 / 4800 = 0.1 per sample.
    arg.prepareRamp (48000.0, 0.1);
    arg.setValue (480.0f, false, false);

    std::vector<float> values (4800);
    // After 4799 of the 4800 steps the read returns false and the ramp is still running; the
    // single sample that follows finishes it.
    EXPECT_FALSE (arg.readPlainBlock (values, 4799, false, true));
    EXPECT_NEAR (values[0], 0.1f, 1.0e-4f) << "one step of 480 / 4800";
    EXPECT_TRUE (arg.isRamping());

    EXPECT_TRUE (arg.readPlainBlock (values, 1, false, true));
    EXPECT_FLOAT_EQ (values[0], 480.0f);
    EXPECT_FALSE (arg.isRamping());
}

TEST (ArgumentLifecycle, IdleBlocksWriteOneValueUnlessAllAreAsked)
{
    Arg<float> arg (0.0f, 1.0f, 0.25f, "Value", "");
    std::vector<float> values (8, -1.0f);

    // With the flag false, an idle argument writes only values[0], and values[1] keeps its -1
    // marker.
    EXPECT_TRUE (arg.readDspBlock (values, 8, false));
    EXPECT_FLOAT_EQ (values[0], 0.25f);
    EXPECT_FLOAT_EQ (values[1], -1.0f);

    EXPECT_TRUE (arg.readPlainBlock (values, 8, true, true));
    for (auto v : values)
        EXPECT_FLOAT_EQ (v, 0.25f);

    // A count beyond the storage is clipped rather than written past the end.
    std::vector<float> shortStorage (4, -1.0f);
    arg.setValue (1.0f, false, false);
    // A count of 64 into 4 slots writes only those 4, and the last slot shows that the ramp has
    // moved above 0.25.
    arg.readDspBlock (shortStorage, 64, true);
    EXPECT_GT (shortStorage[3], 0.25f);
}

TEST (ArgumentLifecycle, PrepareRampEndsARunningRamp)
{
    PercentArg<float> mix ("Mix", 0.0f, 0.0f, 100.0f);
    mix.setValue (80.0f, false, false);
    ASSERT_TRUE (mix.isRamping());

    // prepareRamp ends the 0 → 80% ramp on its target, giving a DSP value of 0.8.
    mix.prepareRamp (44100.0, 0.1);
    EXPECT_FALSE (mix.isRamping());
    EXPECT_FLOAT_EQ (mix.getDspValue(), 0.8f);
}

TEST (ArgumentLifecycle, IntegerAndSwitchReads)
{
    IntArg<float> stages (1, 24, 10, "Stages", "");
    // getIntValue truncates, so 7.9 reads as 7.
    stages.setValue (7.9f, false, true);
    EXPECT_EQ (stages.getIntValue(), 7);

    BoolArg<float> on (true, "Stereo");
    EXPECT_TRUE (on.isOn());
    on.setValue (0.0f, false, true);
    EXPECT_FALSE (on.isOn());
}

TEST (Mixer, BlendsLinearlyAndCopiesAtTheEnds)
{
    constexpr int n = 32;
    // Wet and dry differ per channel and per sample, so a swapped channel or a wrong index fails
    // the check.
    auto wet = tw::test::makeSignal (2, n, [] (int ch, int i) { return 0.01f * static_cast<float> (i + ch); });
    auto dry =
        tw::test::makeSignal (2, n, [] (int ch, int i) { return -0.5f + 0.003f * static_cast<float> (i * (ch + 1)); });

    struct Case
    {
        float mix;
        bool fix;
    };
    // The 100% case goes through fixValue and the others through immediate setValue, so both paths
    // are checked.
    const Case cases[] = { { 50.0f, false }, { 100.0f, true }, { 0.0f, false }, { 25.0f, false } };

    for (const auto& c : cases)
    {
        Mixer<float> mixer;
        mixer.prepare (tw::test::makeSpec (44100.0, n, 2));

        if (c.fix)
            mixer.mix.fixValue (c.mix);
        else
            mixer.mix.setValue (c.mix, false, true);

        // The output starts filled with 7, so any sample the mixer did not write fails the check.
        auto out = tw::test::makeSignal (2, n, [] (int, int) { return 7.0f; });
        tw::test::Block outBlock (out);
        mixer.process (tw::test::Block (wet), tw::test::Block (dry), outBlock);

        const auto m = c.mix / 100.0f;

        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < n; ++i)
            {
                const auto expected = (1.0f - m) * dry.getSample (ch, i) + m * wet.getSample (ch, i);

                // At 100% the wet sample must be copied exactly; every other mix is compared
                // against the blend within 1e-6.
                if (c.mix >= 100.0f)
                    ASSERT_EQ (out.getSample (ch, i), wet.getSample (ch, i)) << "exact copy of the wet block";
                else
                    ASSERT_NEAR (out.getSample (ch, i), expected, 1.0e-6f) << "mix " << c.mix;
            }
    }
}

TEST (Mixer, RampedMixMovesPerSampleInPlace)
{
    constexpr int n = 4410;
    Mixer<float> mixer;
    mixer.prepare (tw::test::makeSpec (44100.0, n, 1));
    mixer.mix.setValue (0.0f, false, true);
    // This ramps the mix from 0 to 100 over the default 4410 steps. With dry at 0 and wet at 1,
    // each output sample equals the mix fraction at that sample.
    mixer.mix.setValue (100.0f, false, false);

    auto wet = tw::test::makeSignal (1, n, [] (int, int) { return 1.0f; });
    auto buffer = tw::test::makeSignal (1, n, [] (int, int) { return 0.0f; });
    tw::test::Block block (buffer);
    // The same block is passed as dry and as output, so the mixer has to work in place.
    mixer.process (tw::test::Block (wet), block, block);

    EXPECT_NEAR (buffer.getSample (0, 0), 1.0f / 4410.0f, 1.0e-6f);
    // Sample 2204 is the 2205th step, and 2205 / 4410 = 0.5.
    EXPECT_NEAR (buffer.getSample (0, 2204), 0.5f, 1.0e-4f);
    EXPECT_FLOAT_EQ (buffer.getSample (0, n - 1), 1.0f);
}
