// Runs the built executable as a user would.
#include "DemoSignal.h"
#include "RenderTestSupport.h"

#include <gtest/gtest.h>

namespace tw::render::test
{
namespace
{
struct ProcessResult
{
    int exitCode = -1;
    juce::String output; // stdout and stderr together
};

// Puts the tool's path (from the TW_RENDER_TOOL macro) in front of args and runs it with stdout
// and stderr captured together. It then waits up to 120000 ms, two minutes, for the tool to end
// before reading its exit code.
ProcessResult runTool (const juce::StringArray& args)
{
    const juce::File tool (TW_RENDER_TOOL);
    // EXPECT rather than ASSERT, because ASSERT cannot be used in a function that returns a value;
    // a missing tool then fails to start and leaves exitCode at -1.
    EXPECT_TRUE (tool.existsAsFile()) << TW_RENDER_TOOL;

    auto command = args;
    command.insert (0, tool.getFullPathName());

    juce::ChildProcess process;
    ProcessResult result;
    // On a failed start the result keeps exitCode -1 and empty output, so any test expecting 0 or
    // a specific code fails.
    if (!process.start (command, juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr))
        return result;

    // The output is read before waiting, so the child is never left blocked on a full pipe while
    // the test waits for it to exit.
    result.output = process.readAllProcessOutput();
    // Debug builds of JUCE announce their version on start-up; that line is not the tool's.
    if (result.output.startsWith ("JUCE v"))
        result.output = result.output.fromFirstOccurrenceOf ("\n", false, false);
    EXPECT_TRUE (process.waitForProcessToFinish (120000));
    result.exitCode = static_cast<int> (process.getExitCode());
    return result;
}

TEST (RenderToolTest, RendersAFileWithSettings)
{
    tw::test::TempFolder folder;
    const auto input = folder.get().getChildFile ("mono.wav");
    const auto output = folder.get().getChildFile ("wet.wav");
    writeAudio (input, makeTestSignal (1, 4410, 44100.0), 44100.0, 24);

    // The input is 4410 frames at 44100 Hz, 0.1 s. A --tail of 0.5 s adds 22050 frames, so the
    // output must hold 4410 + 22050 = 26460.
    const auto result = runTool ({ path (input), path (output), "--set", "PLayers=3", "--tail", "0.5" });
    EXPECT_EQ (result.exitCode, 0) << result.output;
    EXPECT_TRUE (result.output.contains ("[mono, 44100 Hz")) << result.output;
    EXPECT_TRUE (result.output.contains ("x real time")) << result.output;
    // Not a terminal: no progress bar.
    EXPECT_FALSE (result.output.containsChar ('\r'));

    const auto audio = readAudio (output);
    ASSERT_TRUE (audio.has_value());
    EXPECT_EQ (audio->buffer.getNumChannels(), 1);
    EXPECT_EQ (audio->buffer.getNumSamples(), 4410 + 22050);
}

TEST (RenderToolTest, RendersTheDemoWithoutInput)
{
    tw::test::TempFolder folder;
    const auto output = folder.get().getChildFile ("demo.wav");

    // Given only an output path, the tool renders its demo signal instead of reading an input.
    const auto result = runTool ({ path (output) });
    EXPECT_EQ (result.exitCode, 0) << result.output;
    EXPECT_TRUE (result.output.contains ("the demo signal")) << result.output;

    const auto audio = readAudio (output);
    ASSERT_TRUE (audio.has_value());
    EXPECT_EQ (audio->sampleRate, demoSampleRate);
    EXPECT_EQ (audio->buffer.getNumChannels(), 2);
    // The demo and its tail, which ends where the sound dies away, within the tail the effect reports.
    EXPECT_GE (audio->buffer.getNumSamples(), makeDemoSignal().getNumSamples());
    EXPECT_LE (audio->buffer.getNumSamples(), makeDemoSignal().getNumSamples() + defaultTailSamples (demoSampleRate));
    // An RMS above 0.01 on the first channel shows the demo output is not silence.
    EXPECT_GT (audio->buffer.getRMSLevel (0, 0, audio->buffer.getNumSamples()), 0.01f);
}

TEST (RenderToolTest, AnErrorExitsNonZeroWithItsMessage)
{
    tw::test::TempFolder folder;
    const auto output = folder.get().getChildFile ("out.wav");

    // Loudness is not a parameter the tool knows, so the run must stop with exitUsage and the
    // exact one-line message, and must write nothing.
    const auto result = runTool ({ path (output), "--set", "Loudness=1" });
    EXPECT_EQ (result.exitCode, exitUsage);
    EXPECT_EQ (result.output, "tanglewave-render: unknown parameter 'Loudness'; see --list-parameters\n");
    EXPECT_FALSE (output.exists());
    // The folder stays empty: no file of any name is left behind after the refusal.
    EXPECT_TRUE (listFolder (folder.get()).isEmpty());
}

// What a new user types to process a recording: the recording stays as it was.
TEST (RenderToolTest, OneRecordingNamedAloneIsNeverReplacedByTheDemo)
{
    tw::test::TempFolder folder;
    const auto take = folder.get().getChildFile ("take.wav");
    writeAudio (take, makeTestSignal (1, 6000, 44100.0), 44100.0, 24);
    juce::MemoryBlock before, after;
    ASSERT_TRUE (take.loadFileAsData (before));

    // A single existing audio file given alone is refused with exitUsage, not overwritten by a
    // demo render; the message shows the command that would process it.
    const auto result = runTool ({ path (take) });
    EXPECT_EQ (result.exitCode, exitUsage);
    EXPECT_TRUE (result.output.contains ("To process it: tanglewave-render")) << result.output;
    ASSERT_TRUE (take.loadFileAsData (after));
    // The file is compared byte for byte with its contents before the run, so even a rewrite with
    // the same audio fails.
    EXPECT_EQ (after, before);
    EXPECT_EQ (listFolder (folder.get()), juce::StringArray ({ "take.wav" }));
}

TEST (RenderToolTest, RendersABatchOnTwoThreads)
{
    tw::test::TempFolder folder;
    const auto out = folder.get().getChildFile ("wet");
    ASSERT_TRUE (out.createDirectory());
    // -j 2 renders two files at once. --out-dir names each output after its input, with the
    // extension chosen by --format flac.
    juce::StringArray args { "--out-dir", path (out), "-j", "2", "--tail", "0.2", "--format", "flac" };
    for (int i = 0; i < 3; ++i)
    {
        // take1 is an MP3 and the others are FLAC. At 48 kHz they hold 4800, 9600 and 14400
        // frames.
        const auto input = folder.get().getChildFile ("take" + juce::String (i) + (i == 1 ? ".mp3" : ".flac"));
        writeAudio (input, makeTestSignal (2, 4800 * (i + 1), 48000.0), 48000.0, 24);
        args.add (path (input));
    }
    // A fourth input that does not exist must make the batch exit with exitFailure, while the
    // three readable inputs are still rendered.
    args.add (path (folder.get().getChildFile ("missing.flac")));

    const auto result = runTool (args);
    EXPECT_EQ (result.exitCode, exitFailure) << result.output;
    EXPECT_TRUE (result.output.contains ("cannot read '" + path (folder.get().getChildFile ("missing.flac")) +
                                         "': no such file"))
        << result.output;
    EXPECT_TRUE (result.output.contains ("1 of 4 files failed")) << result.output;
    EXPECT_EQ (listFolder (out), juce::StringArray ({ "take0.flac", "take1.flac", "take2.flac" }));
    for (int i = 0; i < 3; ++i)
    {
        const auto audio = readAudio (out.getChildFile ("take" + juce::String (i) + ".flac"));
        ASSERT_TRUE (audio.has_value());
        // Each output is its input plus a 0.2 s tail, 9600 frames at 48 kHz. The MP3 input may be
        // off by up to one 1152-sample frame; the FLAC inputs must match exactly.
        EXPECT_NEAR (audio->buffer.getNumSamples(), 4800 * (i + 1) + 9600, i == 1 ? 1152 : 0);
    }
}

TEST (RenderToolTest, HelpExitsZero)
{
    const auto result = runTool ({ "--help" });
    EXPECT_EQ (result.exitCode, 0);
    EXPECT_TRUE (result.output.startsWith ("Usage: tanglewave-render"));
}

} // namespace
} // namespace tw::render::test
