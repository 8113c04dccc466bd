// Where a render ends, the fade of a tail cut short, mono input through the stereo path, resampling,
// the lossy formats' quality, and how presets are found by name.
#include "PluginProcessor.h"
#include "RenderTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace tw::render::test
{
namespace
{
// The -90 dBFS cut-off as a linear gain, 10^(-90/20), about 3.16e-5. Output at or below it counts
// as died away, and the last sample a default render keeps must lie above it.
const float threshold = juce::Decibels::decibelsToGain (-90.0f);

// Each test gets a new fixture instance, so every test writes its inputs and renders into a folder
// of its own.
class RenderEndTest : public ::testing::Test
{
protected:
    // Writes the buffer at the given rate under the given name in the test's folder and returns
    // the file, ready to pass as a render's input.
    juce::File write (const juce::String& name, const juce::AudioBuffer<float>& buffer, double rate)
    {
        const auto file = folder.get().getChildFile (name);
        writeAudio (file, buffer, rate);
        return file;
    }

    // The options are taken by value so callers can pass brace lists, then moved on to
    // renderOrFail together with the folder, input and output name.
    Audio render (const juce::File& input, const juce::String& outName, juce::StringArray options = {})
    {
        return renderOrFail (folder.get(), input, outName, std::move (options));
    }

    tw::test::TempFolder folder;
};

/** A 220 Hz tone burst of the given length, then nothing. */
juce::AudioBuffer<float> burst (int channels, int samples, int burstSamples, double rate)
{
    // clear() makes every sample past burstSamples silent, so the burst is followed by true
    // digital silence.
    juce::AudioBuffer<float> buffer (channels, samples);
    buffer.clear();
    // Every channel gets the same 0.5-amplitude sine. At 44100 Hz one 220 Hz cycle spans about
    // 200.45 samples.
    for (int ch = 0; ch < channels; ++ch)
        for (int i = 0; i < burstSamples; ++i)
            buffer.setSample (
                ch, i, 0.5f * static_cast<float> (std::sin (juce::MathConstants<double>::twoPi * 220.0 * i / rate)));
    return buffer;
}

/** A command line from any mix of paths and literals. */
juce::StringArray line (std::initializer_list<juce::String> parts)
{
    // Collects each part in order, so path() results and option literals can be mixed in one brace
    // list.
    juce::StringArray result;
    for (const auto& part : parts)
        result.add (part);
    return result;
}

float peakFrom (const juce::AudioBuffer<float>& buffer, int start)
{
    // The peak from start to the end. When start is at or past the end it returns 0, so a render
    // as long as the reference passes here and is caught by the length check instead.
    return start < buffer.getNumSamples() ? buffer.getMagnitude (start, buffer.getNumSamples() - start) : 0.0f;
}

// One render setup: the name labels failures through SCOPED_TRACE, and the options are copied one
// by one into a StringArray.
struct EndCase
{
    const char* name;
    std::vector<const char*> options;
};

} // namespace

// Without --tail the file ends where the sound has died away: rendered on for as long as the
// effect reports, the rest stays below -90 dBFS, and nothing after the end would have been heard.
TEST_F (RenderEndTest, TheDefaultTailEndsWhenTheOutputHasDiedAway)
{
    constexpr double rate = 44100.0;
    // Half a second of input (22050 samples): a 0.25 s burst, then 0.25 s of silence.
    const auto input = write ("in.wav", burst (2, 22050, 11025, rate), rate);

    const EndCase cases[] {
        { "Default", { "--preset", "Default" } },
        { "Harsh as possible", { "--preset", "Harsh as possible" } },
        { "Space song", { "--preset", "Space song" } },
        // An echo that comes back after half a second of silence is kept.
        { "late chorus echo",
          { "--set", "DriverFeedback=0", "--set", "CEnabled_a=on", "--set", "CEnabled_b=off", "--set", "CPredelay_a=1",
            "--set", "CDepth_a=0", "--set", "CFeedback_a=0.5", "--set", "Mix=1" } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        juce::StringArray options;
        for (const auto* o : c.options)
            options.add (o);

        // Rendered without --tail, so the plug-in decides where the file ends.
        const auto shortened = render (input, "default.wav", options);
        auto boundedOptions = options;
        // The reference gets a 60 s tail and no fade, so it runs well past any natural end and
        // stays unattenuated where the two renders are compared.
        boundedOptions.addArray ({ "--tail", "60", "--fade", "0" });
        const auto full = render (input, "bounded.wav", boundedOptions);

        const auto length = shortened.buffer.getNumSamples();
        // The render never stops before the input's own 22050 samples.
        ASSERT_GE (length, 22050);
        ASSERT_LE (length, full.buffer.getNumSamples());

        // The same audio as far as it goes, ending on a sound above the threshold...
        juce::AudioBuffer<float> head (full.buffer.getNumChannels(), length);
        // Copies the reference's first length samples per channel, so the two buffers can be
        // compared sample by sample.
        for (int ch = 0; ch < head.getNumChannels(); ++ch)
            head.copyFrom (ch, 0, full.buffer, ch, 0, length);
        // Exact equality means the default render is a bit-for-bit prefix of the bounded one, with
        // no fade applied at its natural end.
        EXPECT_EQ (maxDifference (shortened.buffer, head), 0.0f);
        // The last-sample check applies only when the render ran past the input. At exactly 22050
        // samples the last sample may be the input's own silence.
        if (length > 22050)
        {
            EXPECT_GT (shortened.buffer.getMagnitude (length - 1, 1), threshold);
        }

        // ...and nothing after it is heard.
        EXPECT_LE (peakFrom (full.buffer, length), threshold);
        // If the default end reached the 60 s bound, the sound never fell below the threshold
        // within a minute.
        EXPECT_LT (length, full.buffer.getNumSamples()) << "a minute is far beyond every case's sound";
    }
}

TEST_F (RenderEndTest, ALateEchoIsKeptAcrossTheSilenceBeforeIt)
{
    constexpr double rate = 44100.0;
    // Mono, 4410 samples: a 50 ms burst, then 50 ms of silence.
    const auto input = write ("in.wav", burst (1, 4410, 2205, rate), rate);

    // A 500 ms chorus delay heard alone: silence from the burst's end until its echo.
    const auto audio = render (input, "out.wav",
                               { "--set", "DriverFeedback=0", "--set", "CEnabled_a=on", "--set", "CEnabled_b=off",
                                 "--set", "CPredelay_a=1", "--set", "CDepth_a=0", "--set", "CFeedback_a=0", "--set",
                                 "Mix=1", "--set", "TFeedback=0" });
    // 0.5 s at 44100 Hz is sample 22050.
    const auto echo = static_cast<int> (0.5 * rate);
    // The render must reach past the echo's full length, so it did not stop in the silent gap
    // between sample 2205 and the echo.
    ASSERT_GT (audio.buffer.getNumSamples(), echo + 2205);
    // The magnitude over the 2205 samples where the echoed burst should sound.
    EXPECT_GT (audio.buffer.getMagnitude (echo, 2205), 0.05f);
}

// A tail cut short by --tail fades out over the last --fade milliseconds with a raised cosine.
TEST_F (RenderEndTest, ATailCutShortFadesOutOverItsLastMilliseconds)
{
    constexpr double rate = 44100.0;
    const auto input = write ("in.wav", burst (2, 4410, 4410, rate), rate);
    // "--tail 1" adds one second, 44100 samples, after the 4410-sample burst, which sounds for the
    // whole input.
    const juce::StringArray ringing { "--preset", "Dawn treader", "--tail", "1" };

    auto plainOptions = ringing;
    plainOptions.addArray ({ "--fade", "0" });
    // The unfaded reference that each faded render is checked against.
    const auto plain = render (input, "plain.wav", plainOptions);

    for (const auto* fade : { "50", "200" })
    {
        SCOPED_TRACE (fade);
        auto options = ringing;
        options.addArray ({ "--fade", fade });
        const auto faded = render (input, "faded.wav", options);
        ASSERT_EQ (faded.buffer.getNumSamples(), 4410 + 44100);
        // The reference must still be ringing in its last 1000 samples, or the fade would have
        // nothing audible to shape.
        ASSERT_GT (plain.buffer.getMagnitude (4410 + 44100 - 1000, 1000), 1.0e-3f) << "still sounding at the cut";

        // 50 ms gives 0.05 × 44100 = 2205 samples; 200 ms gives 8820.
        const auto fadeSamples = static_cast<int> (std::lround (juce::String (fade).getDoubleValue() / 1000.0 * rate));
        // With 48510 samples in all, a 50 ms fade starts at sample 46305.
        const auto fadeStart = faded.buffer.getNumSamples() - fadeSamples;
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < faded.buffer.getNumSamples(); ++i)
            {
                // Raised-cosine gain over (i - fadeStart + 1) / fadeSamples. The first faded
                // sample is just under 1, and the last, at index fadeSamples - 1 into the fade,
                // reaches cos(pi) = -1, so its gain is 0.
                const auto gain =
                    i < fadeStart
                        ? 1.0
                        : 0.5 * (1.0 + std::cos (juce::MathConstants<double>::pi * (i - fadeStart + 1) / fadeSamples));
                ASSERT_NEAR (faded.buffer.getSample (ch, i), plain.buffer.getSample (ch, i) * gain, 1.0e-6)
                    << "sample " << i;
            }
        // The cosine law ends on exactly zero.
        EXPECT_EQ (faded.buffer.getMagnitude (faded.buffer.getNumSamples() - 1, 1), 0.0f);
    }
}

TEST_F (RenderEndTest, AnEndlessSettingStopsAtTheLongestTailAndFadesOut)
{
    constexpr double rate = 22050.0;
    const auto input = write ("in.wav", burst (2, 2205, 2205, rate), rate);
    // Calls run directly rather than render, because the test reads the stderr warning as well as
    // the file.
    const auto result = run (
        { path (input), path (folder.get().getChildFile ("out.wav")), "--set", "DriverFeedback=1", "--set", "Mix=1" });
    ASSERT_EQ (result.exitCode, exitOk) << result.err;
    EXPECT_NE (result.err.find ("ring on without end"), std::string::npos) << result.err;

    const auto audio = readAudio (folder.get().getChildFile ("out.wav"));
    ASSERT_TRUE (audio.has_value());
    // The endless setting stops at 60 s past the input: 2205 + 60 × 22050 = 1325205 samples.
    EXPECT_EQ (audio->buffer.getNumSamples(), 2205 + static_cast<int> (60.0 * rate));
    // One second before the end, 1000 samples are still above 1e-3, so the output was cut off
    // still sounding, not left to decay.
    EXPECT_GT (audio->buffer.getMagnitude (audio->buffer.getNumSamples() - static_cast<int> (rate), 1000), 1.0e-3f);
    // The default fade brings the very last sample to exactly zero.
    EXPECT_EQ (audio->buffer.getMagnitude (audio->buffer.getNumSamples() - 1, 1), 0.0f);
}

// A mono recording through --stereo sounds as the same recording in both channels of a stereo file.
TEST_F (RenderEndTest, StereoRendersAMonoInputAsBothChannelsOfAStereoOne)
{
    constexpr double rate = 44100.0;
    const auto mono = makeTestSignal (1, 22050, rate);
    juce::AudioBuffer<float> doubled (2, mono.getNumSamples());
    // Both channels receive the same mono samples, making a stereo file that must render
    // identically to the mono one passed through --stereo.
    doubled.copyFrom (0, 0, mono, 0, 0, mono.getNumSamples());
    doubled.copyFrom (1, 0, mono, 0, 0, mono.getNumSamples());
    const auto monoFile = write ("mono.wav", mono, rate);
    const auto stereoFile = write ("stereo.wav", doubled, rate);

    for (const auto* stereoSwitch : { "on", "off" })
    {
        SCOPED_TRACE (stereoSwitch);
        const juce::StringArray settings { "--preset", "Flight of dragons",
                                           "--set",    juce::String ("Stereo=") + stereoSwitch,
                                           "--tail",   "0.5" };
        auto options = settings;
        // --stereo is given only for the mono input. The stereo file is rendered with the same
        // settings but without it.
        options.add ("--stereo");
        const auto fromMono = render (monoFile, "from-mono.wav", options);
        const auto fromStereo = render (stereoFile, "from-stereo.wav", settings);

        ASSERT_EQ (fromMono.buffer.getNumChannels(), 2);
        // The two renders must match exactly, sample for sample.
        EXPECT_EQ (maxDifference (fromMono.buffer, fromStereo.buffer), 0.0f);

        juce::AudioBuffer<float> left (1, fromMono.buffer.getNumSamples()), right (1, fromMono.buffer.getNumSamples());
        left.copyFrom (0, 0, fromMono.buffer, 0, 0, left.getNumSamples());
        right.copyFrom (0, 0, fromMono.buffer, 1, 0, right.getNumSamples());
        // With Stereo on, the effect must make the channels differ by more than 0.01. With it off,
        // they stay identical.
        if (juce::String (stereoSwitch) == "on")
            EXPECT_GT (maxDifference (left, right), 0.01f);
        else
            EXPECT_EQ (maxDifference (left, right), 0.0f);
    }
}

// Resampled audio keeps its pitch and level: with the mix at 0 the output is the input's tone at
// the new rate.
TEST_F (RenderEndTest, RateResamplesTheInputAndTheOutputFormatGetsARateItHolds)
{
    constexpr double inRate = 44100.0, frequency = 1000.0;
    // One second (44100 samples) of a 1 kHz tone at 0.5 amplitude.
    juce::AudioBuffer<float> tone (2, 44100);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < tone.getNumSamples(); ++i)
            tone.setSample (
                ch, i,
                static_cast<float> (0.5 * std::sin (juce::MathConstants<double>::twoPi * frequency * i / inRate)));
    const auto input = write ("tone.wav", tone, inRate);

    // The output's extension picks the format. rate is the rate the file must hold, and noted says
    // whether stderr must announce the resampling.
    struct RateCase
    {
        const char* outName;
        std::vector<const char*> options;
        double rate;
        bool noted;
    };
    const RateCase cases[] {
        { "to48.wav", { "--rate", "48000" }, 48000.0, false },
        { "to32.flac", { "--rate", "32000" }, 32000.0, false },
        { "opus.opus", {}, 48000.0, true }, // Opus holds no 44.1 kHz: the nearest rate it holds
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.outName);
        const auto output = folder.get().getChildFile (c.outName);
        // With these settings the check below expects the input tone at its original 0.5
        // amplitude. --tail 0 keeps the output about one second long.
        auto args = line ({ path (input), path (output), "--set", "Mix=0", "--set", "OutputGain=0.5", "--tail", "0" });
        for (const auto* o : c.options)
            args.add (o);
        const auto result = run (args);
        ASSERT_EQ (result.exitCode, exitOk) << result.err;
        // Only the Opus case, which was given no --rate, may carry the resample note.
        EXPECT_EQ (result.err.find ("is resampled to 48000 Hz") != std::string::npos, c.noted) << result.err;

        const auto audio = readAudio (output);
        ASSERT_TRUE (audio.has_value());
        EXPECT_EQ (audio->sampleRate, c.rate);
        // Allows 1% plus 1000 samples around one second: at 48000 Hz, ±1480.
        EXPECT_NEAR (audio->buffer.getNumSamples(), c.rate, c.rate * 0.01 + 1000);

        if (juce::String (c.outName).endsWith (".opus"))
            continue; // lossy: level and pitch are for the lossless cases

        // Away from the ends the samples are the tone at the new rate, within the resampler's
        // passband ripple.
        for (int i = 2000; i < static_cast<int> (c.rate) - 2000; ++i)
        {
            // The same tone at the new rate. At 48 kHz one cycle spans 48 samples.
            const auto expected = 0.5 * std::sin (juce::MathConstants<double>::twoPi * frequency * i / c.rate);
            // Only channel 0 is checked, within 2e-4, skipping 2000 samples at each end.
            ASSERT_NEAR (audio->buffer.getSample (0, i), expected, 2.0e-4) << "sample " << i;
        }
    }

    const auto refused =
        run (line ({ path (input), path (folder.get().getChildFile ("bad.opus")), "--rate", "44100" }));
    EXPECT_EQ (refused.exitCode, exitUsage);
    EXPECT_NE (refused.err.find ("Opus holds only"), std::string::npos) << refused.err;
}

TEST_F (RenderEndTest, QualityChoosesTheLossyFormatsBitRate)
{
    constexpr double rate = 48000.0;
    // Four seconds at 48 kHz: 192000 samples per channel.
    juce::AudioBuffer<float> noise (2, static_cast<int> (4 * rate));
    // A fixed seed makes the noise identical on every run. Noise resists compression, so file size
    // follows the bit rate.
    juce::Random random (5);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < noise.getNumSamples(); ++i)
            noise.setSample (ch, i, 0.3f * (2.0f * random.nextFloat() - 1.0f));
    const auto input = write ("noise.wav", noise, rate);

    for (const auto* extension : { ".mp3", ".ogg", ".opus" })
    {
        SCOPED_TRACE (extension);
        // Starting at 0 means the first quality only needs a non-empty file; each higher quality
        // must then produce a strictly larger one.
        juce::int64 previousSize = 0;
        for (const auto* quality : { "1", "5", "9" })
        {
            const auto output = folder.get().getChildFile (juce::String ("q") + quality + extension);
            const auto result =
                run (line ({ path (input), path (output), "--quality", quality, "--tail", "0", "--set", "Mix=0" }));
            ASSERT_EQ (result.exitCode, exitOk) << result.err;
            EXPECT_GT (output.getSize(), previousSize) << "quality " << quality;
            previousSize = output.getSize();
        }

        // The default is the quality the help names.
        const auto byDefault = folder.get().getChildFile (juce::String ("default") + extension);
        const auto named = folder.get().getChildFile (juce::String ("named") + extension);
        ASSERT_EQ (run (line ({ path (input), path (byDefault), "--tail", "0", "--set", "Mix=0" })).exitCode, exitOk);
        // The default quality formatted with no decimals, passed explicitly. An equal file size is
        // taken as the same encoder setting.
        ASSERT_EQ (run (line ({ path (input), path (named), "--tail", "0", "--set", "Mix=0", "--quality",
                                juce::String (defaultQuality, 0) }))
                       .exitCode,
                   exitOk);
        EXPECT_EQ (byDefault.getSize(), named.getSize());
    }

    // A lossless output with --quality is a usage error.
    const auto refused = run (line ({ path (input), path (folder.get().getChildFile ("x.wav")), "--quality", "5" }));
    EXPECT_EQ (refused.exitCode, exitUsage);
    EXPECT_NE (refused.err.find ("--quality applies to the lossy formats"), std::string::npos) << refused.err;
}

TEST_F (RenderEndTest, PresetsAreFoundWhateverTheCaseAndPunctuationAndCloseNamesAreSuggested)
{
    const auto input = write ("in.wav", makeTestSignal (2, 4410, 44100.0), 44100.0);
    // The reference render, loaded by the preset's stored spelling.
    const auto exact = render (input, "exact.wav", { "--preset", "Dont call it delay", "--tail", "0" });

    // Names that differ in case, apostrophes, hyphens, underscores, surrounding spaces and a
    // trailing "!" must load the same preset, so each render matches the reference exactly.
    for (const auto* typed :
         { "Don't call it delay", "DONT-CALL-IT-DELAY", "dont_call_it_delay", "  Don't Call It Delay! " })
    {
        SCOPED_TRACE (typed);
        const auto found = render (input, "found.wav", { "--preset", typed, "--tail", "0" });
        EXPECT_EQ (maxDifference (found.buffer, exact.buffer), 0.0f);
    }

    struct Suggestion
    {
        const char* typed;
        const char* suggested;
    };
    // Typos and partial names; the suggestion must appear in double quotes.
    const Suggestion suggestions[] { { "Dawn treder", "\"Dawn treader\"" },
                                     { "space", "\"Space song\"" },
                                     { "valkyries", "\"Valkaries\"" } };
    for (const auto& s : suggestions)
    {
        SCOPED_TRACE (s.typed);
        const auto result =
            run (line ({ path (input), path (folder.get().getChildFile ("x.wav")), "--preset", s.typed }));
        // An unknown name is a usage error, even when a suggestion is given.
        EXPECT_EQ (result.exitCode, exitUsage);
        EXPECT_NE (result.err.find ("did you mean"), std::string::npos) << result.err;
        EXPECT_NE (result.err.find (s.suggested), std::string::npos) << result.err;
    }
}

TEST_F (RenderEndTest, AnInputWithoutAudioIsRenderedWithAWarning)
{
    // A file with two channels and zero samples.
    const auto input = write ("empty.wav", juce::AudioBuffer<float> (2, 0), 44100.0);
    const auto output = folder.get().getChildFile ("out.wav");
    const auto result = run (line ({ path (input), path (output) }));
    // An empty input still succeeds: the warning names the path, and an output file is still
    // written.
    EXPECT_EQ (result.exitCode, exitOk) << result.err;
    EXPECT_NE (result.err.find ("warning: '" + path (input).toStdString() + "' holds no audio"), std::string::npos)
        << result.err;
    EXPECT_TRUE (output.existsAsFile());
}

} // namespace tw::render::test
