// Renders through the in-process entry point and checks the written files.
#include "PluginProcessor.h"
#include "RenderTestSupport.h"

#include <gtest/gtest.h>

namespace tw::render::test
{
namespace
{
// Each test gets its own temporary folder, so names such as in.wav and out.wav can repeat across
// tests without clashing.
class RenderTest : public ::testing::Test
{
protected:
    /** Writes a test signal as in.wav and returns it. */
    juce::File makeInput (int numChannels, int numSamples, double sampleRate, const juce::String& name = "in.wav")
    {
        const auto file = folder.get().getChildFile (name);
        // Written with the default 32 bits, so the input is a float WAV that keeps the generated
        // samples exactly.
        writeAudio (file, makeTestSignal (numChannels, numSamples, sampleRate), sampleRate);
        return file;
    }

    /** Renders input into a fresh file named outName; fails the test unless the render succeeds. */
    Audio render (const juce::File& input, const juce::String& outName, juce::StringArray options = {})
    {
        // The output is written into the same folder as the input.
        return renderOrFail (folder.get(), input, outName, std::move (options));
    }

    tw::test::TempFolder folder;
};

struct LengthCase
{
    int numChannels;
    double sampleRate;
    int numSamples;
    const char* tail;
    // This is tail seconds × rate, rounded up. For example, 0.5 × 44100 gives 22050.
    int expectedTailSamples;
};

TEST_F (RenderTest, OutputHasTheInputsChannelsRateAndLengthPlusTail)
{
    // One row checks a zero tail. The last row uses an odd rate and length so that rounding up has
    // an effect.
    const LengthCase cases[] {
        { 1, 44100.0, 11025, "0.5", 22050 },
        { 2, 48000.0, 4800, "0", 0 },
        { 2, 44100.0, 1000, "1", 44100 },
        { 1, 22050.0, 777, "0.25", 5513 }, // 5512.5 rounds up
    };

    for (const auto& c : cases)
    {
        // All rows share one loop body, so failures are labelled with the row's channel count and
        // rate.
        SCOPED_TRACE (juce::String (c.numChannels) + " ch, " + juce::String (c.sampleRate) + " Hz");
        // Each row overwrites the previous row's in.wav, and renderOrFail replaces out.wav.
        const auto input = makeInput (c.numChannels, c.numSamples, c.sampleRate);
        const juce::StringArray options { "--tail", c.tail };

        const auto audio = render (input, "out.wav", options);
        EXPECT_EQ (audio.buffer.getNumChannels(), c.numChannels);
        EXPECT_EQ (audio.sampleRate, c.sampleRate);
        EXPECT_EQ (audio.buffer.getNumSamples(), c.numSamples + c.expectedTailSamples);
        // With no --bits option, a .wav output is expected as 32-bit float.
        EXPECT_EQ (audio.bitsPerSample, 32);
        EXPECT_TRUE (audio.isFloat);
        // Guards against a silent render passing the shape checks above.
        EXPECT_GT (audio.buffer.getMagnitude (0, audio.buffer.getNumSamples()), 0.01f);
    }
}

TEST_F (RenderTest, TheTailCarriesTheEchoes)
{
    const auto input = makeInput (2, 4410, 44100.0);
    // The input lasts 0.1 s (4410 samples), and the 1 s tail follows it. Mix=1 is what this test
    // uses to make the effect audible after the input ends.
    const auto audio = render (input, "out.wav", { "--tail", "1", "--set", "Mix=1" });
    // The feedback delays ring on after the input stops.
    EXPECT_GT (audio.buffer.getMagnitude (4410, 4410), 1.0e-3f);
}

TEST_F (RenderTest, OutputFormatFollowsTheExtensionAndBits)
{
    const auto input = makeInput (1, 2000, 44100.0);

    // No --bits option is given, yet an .aiff output is expected as 24-bit integer rather than
    // float.
    const auto aiff = render (input, "out.aiff", { "--tail", "0" });
    EXPECT_TRUE (aiff.formatName.containsIgnoreCase ("AIFF")) << aiff.formatName;
    EXPECT_EQ (aiff.bitsPerSample, 24);
    EXPECT_EQ (aiff.buffer.getNumSamples(), 2000);

    // --bits 16 with a .wav name must give 16-bit integer samples.
    const auto wav16 = render (input, "out16.wav", { "--tail", "0", "--bits", "16" });
    EXPECT_TRUE (wav16.formatName.containsIgnoreCase ("WAV")) << wav16.formatName;
    EXPECT_EQ (wav16.bitsPerSample, 16);
    EXPECT_FALSE (wav16.isFloat);
}

TEST_F (RenderTest, AiffInputIsRead)
{
    const auto input = folder.get().getChildFile ("in.aiff");
    // Written as 24-bit AIFF, so the renderer must decode a non-WAV integer input.
    writeAudio (input, makeTestSignal (2, 3000, 48000.0), 48000.0, 24);
    const auto audio = render (input, "out.wav", { "--tail", "0.1" });
    EXPECT_EQ (audio.buffer.getNumChannels(), 2);
    // A 0.1 s tail at 48000 Hz adds 4800 samples.
    EXPECT_EQ (audio.buffer.getNumSamples(), 3000 + 4800);
}

TEST_F (RenderTest, DryMixPassesTheInputThroughSampleForSample)
{
    // Mix 0 at 0 dB output gain leaves only the untouched input: no latency, no tail.
    for (const auto numChannels : { 1, 2 })
    {
        SCOPED_TRACE (numChannels);
        const auto signal = makeTestSignal (numChannels, 5000, 44100.0);
        const auto input = folder.get().getChildFile ("in.wav");
        writeAudio (input, signal, 44100.0);

        // OutputGain=0.5 is the setting this test treats as 0 dB. The 0.1 s tail adds 4410
        // samples, and they must stay silent.
        const auto audio = render (input, "out.wav", { "--set", "Mix=0", "--set", "OutputGain=0.5", "--tail", "0.1" });
        // This is a fatal assertion, so the copy below never reads past a short buffer.
        ASSERT_EQ (audio.buffer.getNumSamples(), 5000 + 4410);

        // Only the first 5000 samples line up with the input. The rest is the tail.
        juce::AudioBuffer<float> head (numChannels, 5000);
        for (int ch = 0; ch < numChannels; ++ch)
            head.copyFrom (ch, 0, audio.buffer, ch, 0, 5000);
        // Any delay or change to the dry path would show here as a difference above 1e-6.
        EXPECT_LT (maxDifference (head, signal), 1.0e-6f);
        EXPECT_LT (audio.buffer.getMagnitude (5000, 4410), 1.0e-6f);
    }
}

TEST_F (RenderTest, OutputGainScalesTheWholeRender)
{
    const auto input = makeInput (2, 8000, 44100.0);
    const auto unity = render (input, "unity.wav", { "--set", "OutputGain=0.5", "--tail", "0.2" });
    const auto quiet = render (input, "quiet.wav", { "--set", "OutputGain=0", "--tail", "0.2" });

    auto expected = unity.buffer;
    // The quiet render must equal the unity render scaled by −24 dB, a factor of about 0.063.
    expected.applyGain (juce::Decibels::decibelsToGain (-24.0f));
    // Makes sure the renders are not near-silent, which would let the comparison below pass
    // trivially.
    EXPECT_GT (unity.buffer.getMagnitude (0, unity.buffer.getNumSamples()), 0.05f);
    EXPECT_LT (maxDifference (quiet.buffer, expected), 1.0e-5f);
}

TEST_F (RenderTest, APresetFileSoundsLikeTheSameSettingsGivenWithSet)
{
    // "off" is turned into 0 below, and every other value is parsed as a number.
    const juce::StringArray changes { "Mix=0.8", "PLayers=9", "TFeedback=0.9", "DriverDelay=0.2", "Stereo=off" };

    const auto presetFile = folder.get().getChildFile ("mine.tw10");
    {
        PluginProcessor processor;
        for (const auto& change : changes)
        {
            auto* parameter = processor.getModel().getParameter (change.upToFirstOccurrenceOf ("=", false, false));
            ASSERT_NE (parameter, nullptr) << change;
            const auto text = change.fromFirstOccurrenceOf ("=", false, false);
            const auto value = text == "off" ? 0.0f : text.getFloatValue();
            // convertTo0to1 maps the plain value into the normalised range that
            // setValueNotifyingHost expects.
            parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
        }
        ASSERT_TRUE (presetFile.create());
        ASSERT_TRUE (processor.saveToFile (presetFile));
    }

    const auto input = makeInput (2, 6000, 44100.0);
    const auto plain = render (input, "plain.wav", { "--tail", "0.3" });
    const auto fromFile = render (input, "file.wav", { "--tail", "0.3", "--preset-file", path (presetFile) });

    juce::StringArray setOptions { "--tail", "0.3" };
    for (const auto& change : changes)
        setOptions.addArray ({ "--set", change });
    const auto fromSet = render (input, "set.wav", setOptions);

    // The preset must change the sound, or the equality below would prove nothing.
    EXPECT_GT (maxDifference (plain.buffer, fromFile.buffer), 0.01f);
    // The settings loaded from the file and those given with --set must give bit-identical output.
    EXPECT_EQ (maxDifference (fromFile.buffer, fromSet.buffer), 0.0f);
}

TEST_F (RenderTest, FactoryPresetsAreFoundByNameInAnyCase)
{
    PluginProcessor processor;
    const auto& manager = processor.getPresetManager();
    const auto* root = manager.getRootCategory();
    if (root == nullptr)
        GTEST_SKIP() << "this build has no factory presets";

    // The first preset of the tree that is not the default.
    const qmrk_gui::PresetManager::FactoryPreset* other = nullptr;
    // Only the first non-default preset in menu order is kept. Later ones are ignored.
    for (const auto* preset : manager.getFactoryPresetsInMenuOrder())
        if (other == nullptr && preset != manager.getDefaultPreset())
            other = preset;
    ASSERT_NE (other, nullptr);
    ASSERT_NE (manager.getDefaultPreset(), nullptr);

    const auto input = makeInput (2, 6000, 44100.0);
    const auto plain = render (input, "plain.wav", { "--tail", "0.3" });
    const auto byDefaultName =
        render (input, "default.wav", { "--tail", "0.3", "--preset", manager.getDefaultPreset()->name.toUpperCase() });
    const auto upper = render (input, "upper.wav", { "--tail", "0.3", "--preset", other->name.toUpperCase() });
    const auto lower = render (input, "lower.wav", { "--tail", "0.3", "--preset", other->name.toLowerCase() });

    // The default preset's name in upper case must match the plain render exactly.
    EXPECT_EQ (maxDifference (plain.buffer, byDefaultName.buffer), 0.0f);
    EXPECT_EQ (maxDifference (upper.buffer, lower.buffer), 0.0f);
    // The chosen preset must sound different from the default, or the case check above would be
    // trivial.
    EXPECT_GT (maxDifference (plain.buffer, upper.buffer), 1.0e-3f) << other->name;
}

TEST_F (RenderTest, BlockSizeDoesNotChangeTheAudio)
{
    const auto input = makeInput (2, 13230, 44100.0);
    // High feedback and depth make the output depend on state carried from one block to the next.
    const juce::StringArray common { "--tail", "0.3", "--set", "TFeedback=0.8", "--set", "CDepth_a=0.9" };

    auto options = common;
    options.addArray ({ "--block", "512" });
    const auto reference = render (input, "512.wav", options);

    // A single-sample block, an odd 37 and 4096 are each compared against the 512-sample
    // reference.
    for (const auto* block : { "1", "37", "4096" })
    {
        SCOPED_TRACE (block);
        options = common;
        options.addArray ({ "--block", block });
        const auto audio = render (input, juce::String (block) + ".wav", options);
        EXPECT_LT (maxDifference (audio.buffer, reference.buffer), 1.0e-5f);
    }
}

TEST_F (RenderTest, RenderingOverTheInputFileIsRefused)
{
    const auto input = makeInput (1, 3000, 44100.0);
    // A snapshot of the input's content, compared after each refused run.
    const auto before = input.loadFileAsString();

    // Also when the two names differ but lead to the same file.
    const auto sub = folder.get().getChildFile ("sub");
    ASSERT_TRUE (sub.createDirectory());
    // The second path reaches in.wav through sub/.., so the two names differ.
    for (const auto& output : { path (input), path (sub) + "/../in.wav" })
    {
        SCOPED_TRACE (output);
        // --overwrite is given, so the refusal must come from the input check and not from an
        // existing output.
        const auto result = run ({ path (input), output, "--tail", "0.5", "--overwrite" });
        EXPECT_EQ (result.exitCode, exitUsage);
        EXPECT_NE (result.err.find ("it is the INPUT file"), std::string::npos) << result.err;
        EXPECT_EQ (input.loadFileAsString(), before);
        // No output or temporary file may appear beside the input.
        EXPECT_EQ (listFolder (folder.get()), juce::StringArray ({ "in.wav", "sub" }));
    }
}

TEST_F (RenderTest, AFailedRenderKeepsTheEarlierOutputAndLeavesNoTemporaryFile)
{
    auto signal = makeTestSignal (2, 6000, 44100.0);
    // One NaN in channel 1 at sample 5000 makes the render fail partway through.
    signal.setSample (1, 5000, std::numeric_limits<float>::quiet_NaN());
    const auto input = folder.get().getChildFile ("in.wav");
    writeAudio (input, signal, 44100.0);

    const auto output = folder.get().getChildFile ("out.wav");
    ASSERT_TRUE (output.replaceWithText ("an earlier render"));

    // With 256-sample blocks, the NaN falls in block 19, so earlier blocks are already processed
    // when the failure occurs.
    const auto result = run ({ path (input), path (output), "--block", "256", "--overwrite" });
    EXPECT_EQ (result.exitCode, exitFailure);
    EXPECT_TRUE (juce::String (result.err).contains ("not a finite number")) << result.err;
    EXPECT_EQ (output.loadFileAsString(), "an earlier render");
    // Only in.wav and out.wav remain, so no temporary file is left behind.
    EXPECT_EQ (listFolder (folder.get()), juce::StringArray ({ "in.wav", "out.wav" }));
}

TEST_F (RenderTest, AnInterruptedRenderLeavesNothing)
{
    const auto input = makeInput (2, 5000, 44100.0);
    const auto output = folder.get().getChildFile ("out.wav");
    // The flag is already set before the run starts, so the renderer stops at its first check.
    const std::atomic<bool> cancelled { true };
    RunContext context;
    context.cancelled = &cancelled;

    const auto result = run ({ path (input), path (output) }, context);
    EXPECT_EQ (result.exitCode, exitInterrupted);
    // Neither an output nor a temporary file may remain.
    EXPECT_EQ (listFolder (folder.get()), juce::StringArray ({ "in.wav" }));
}

TEST_F (RenderTest, TheProgressBarAppearsOnlyWhenAskedFor)
{
    const auto input = makeInput (1, 20000, 44100.0);

    const auto quiet = run ({ path (input), path (folder.get().getChildFile ("a.wav")) });
    EXPECT_EQ (quiet.exitCode, 0);
    // Without showProgress, nothing at all is written to the error stream.
    EXPECT_TRUE (quiet.err.empty()) << quiet.err;

    RunContext context;
    context.showProgress = true;
    const auto shown = run ({ path (input), path (folder.get().getChildFile ("b.wav")) }, context);
    EXPECT_EQ (shown.exitCode, 0);
    EXPECT_NE (shown.err.find ("100%"), std::string::npos) << shown.err;
    // The bar is wiped at the end, so the summary on the other stream starts on a clean line.
    EXPECT_EQ (shown.err.back(), '\r');
}

TEST_F (RenderTest, TheSummaryReportsLevelsAndSpeed)
{
    const auto input = makeInput (2, 4410, 44100.0);
    const auto result = run ({ path (input), path (folder.get().getChildFile ("out.wav")), "--set", "Mix=0.3" });
    ASSERT_EQ (result.exitCode, 0) << result.err;

    const juce::String summary (result.out);
    // The first newline must also be the last character, so the summary is exactly one line.
    EXPECT_EQ (summary.indexOfChar ('\n'), summary.length() - 1) << "one line: " << result.out;
    EXPECT_TRUE (summary.contains ("stereo, 44100 Hz"));
    const auto inputPeak = makeTestSignal (2, 4410, 44100.0).getMagnitude (0, 4410);
    // The peak in dBFS with one decimal. A peak near 0.45 gives about -6.9.
    const auto peakText = "input peak " + juce::String (juce::Decibels::gainToDecibels (inputPeak), 1) + " dBFS";
    EXPECT_TRUE (summary.contains (peakText)) << peakText << " in " << result.out;
    EXPECT_TRUE (summary.contains ("output peak"));
    EXPECT_TRUE (summary.contains ("x real time"));
    // One --set option was given, so the summary counts one.
    EXPECT_TRUE (summary.contains ("+ 1 --set"));
}

TEST_F (RenderTest, IntegerOutputThatClipsIsReported)
{
    const auto input = makeInput (2, 4410, 44100.0);
    // Mix=0 with OutputGain above the 0.5 unity setting amplifies the dry input, so samples can
    // exceed full scale.
    const juce::StringArray loud { "--set", "OutputGain=1", "--set", "Mix=0", "--tail", "0" };

    auto options = loud;
    options.insert (0, path (input));
    options.insert (1, path (folder.get().getChildFile ("float.wav")));
    const auto asFloat = run (options);
    EXPECT_EQ (asFloat.exitCode, 0);
    // Float output can hold values beyond full scale, so no clipping warning is expected.
    EXPECT_TRUE (asFloat.err.empty()) << asFloat.err;

    // Only the output path changes. An .aiff output with no --bits gives 24-bit integers, where
    // those samples clip.
    options.set (1, path (folder.get().getChildFile ("int.aiff")));
    const auto asInteger = run (options);
    EXPECT_EQ (asInteger.exitCode, 0);
    EXPECT_NE (asInteger.err.find ("clips in 24-bit samples"), std::string::npos) << asInteger.err;
}

} // namespace
} // namespace tw::render::test
