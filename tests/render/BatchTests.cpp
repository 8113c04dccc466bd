// --out-dir: many files into one folder, in parallel, each failure on its own.
#include "RenderTestSupport.h"

#include <gtest/gtest.h>

namespace tw::render::test
{
namespace
{
// Each test gets a fresh temporary folder with an "in" folder for sources and an "out" folder,
// which runBatch targets by default. Listing "out" therefore shows exactly what one batch wrote.
class BatchTest : public ::testing::Test
{
protected:
    // Both folders must exist before any input is written. A fatal failure here stops the test
    // before its body runs, so no test body works against a missing folder.
    void SetUp() override
    {
        ASSERT_TRUE (inputs.createDirectory());
        ASSERT_TRUE (outputs.createDirectory());
    }

    // Only names a file inside the inputs folder and creates nothing, so a test can also name an
    // input that does not exist.
    juce::File input (const juce::String& name) const { return inputs.getChildFile (name); }
    juce::File output (const juce::String& name) const { return outputs.getChildFile (name); }

    /** Writes a short test signal whose pitch and length vary with n. */
    juce::File addInput (const juce::String& name, int n, int numChannels = 2, double rate = 48000.0, int bits = 24)
    {
        // The frame count grows by 700 per step of n: "a.flac" with n 0 gets 3000 frames and
        // "cut.wav" with n 5 gets 6500, so no two inputs of a test are the same length.
        const auto file = input (name);
        writeAudio (file, makeTestSignal (numChannels, 3000 + 700 * n, rate), rate, bits);
        return file;
    }

    // The options arrive by value, so the caller's array is untouched. "--out-dir" and its folder
    // go in front and the input paths after every other option. A default-constructed File for
    // into means the fixture's outputs folder.
    RunResult runBatch (juce::StringArray options, const juce::Array<juce::File>& files, const juce::File& into = {})
    {
        options.insert (0, "--out-dir");
        options.insert (1, path (into == juce::File() ? outputs : into));
        for (const auto& f : files)
            options.add (path (f));
        return run (options);
    }

    // Declared before inputs and outputs, so the temporary folder already exists when their
    // initializers ask it for child paths; moving it below them would use it before construction.
    tw::test::TempFolder folder;
    juce::File inputs = folder.get().getChildFile ("in");
    juce::File outputs = folder.get().getChildFile ("out");
};

TEST_F (BatchTest, GoodFilesAreAllWrittenAndEveryBadOneIsReportedByName)
{
    juce::Array<juce::File> good { addInput ("a.flac", 0), addInput ("b.mp3", 1), addInput ("c.wav", 2, 1, 44100.0),
                                   addInput ("d.ogg", 3) };
    // A ".wav" name holding plain text, so only its contents show it is not audio.
    const auto text = input ("notes.wav");
    ASSERT_TRUE (text.replaceWithText ("not audio"));
    // Three channels, a layout the renderer refuses, as the command-line cases expect.
    const auto wide = addInput ("wide.flac", 4, 3);
    const auto cut = addInput ("cut.wav", 5, 2, 48000.0, 16);
    {
        // Dropping the second half of a 16-bit WAV's bytes leaves a header that promises more
        // audio than the file holds.
        juce::MemoryBlock bytes;
        ASSERT_TRUE (cut.loadFileAsData (bytes));
        ASSERT_TRUE (cut.replaceWithData (bytes.getData(), bytes.getSize() / 2));
    }
    // missing.wav is never written; it fails for not existing.
    const juce::Array<juce::File> bad { input ("missing.wav"), text, wide, cut };

    juce::Array<juce::File> all;
    // add with two arguments appends both, so the eight files alternate: a.flac, missing.wav,
    // b.mp3, notes.wav, c.wav, wide.flac, d.ogg, cut.wav. A failure must leave the render queued
    // after it intact.
    for (int i = 0; i < 4; ++i)
        all.add (good[i], bad[i]);

    // Two jobs at a time, so failing files and renders overlap.
    const auto result = runBatch ({ "-j", "2", "--tail", "0.2" }, all);
    EXPECT_EQ (result.exitCode, exitFailure);

    // One line for each bad file, by name, and one that counts them.
    const auto errors = juce::StringArray::fromLines (juce::String (result.err).trimEnd());
    // One line for each of the four bad files plus one summary line. A stray warning, or a second
    // line for one file, changes the count.
    EXPECT_EQ (errors.size(), bad.size() + 1) << result.err;
    // Each path must appear inside single quotes, so a name that is only part of another path
    // cannot match by accident.
    for (const auto& file : bad)
        EXPECT_TRUE (juce::String (result.err).contains ("'" + path (file) + "'"))
            << path (file) << " in " << result.err;
    // The summary counts the failures against every file given, bad and good alike.
    EXPECT_TRUE (errors[errors.size() - 1].contains ("4 of 8 files failed")) << result.err;

    // Each good one as it renders alone, and nothing else in the folder.
    EXPECT_EQ (listFolder (outputs), juce::StringArray ({ "a.flac", "b.mp3", "c.wav", "d.ogg" }));
    // Each good file is rendered again on its own with the same tail, into a name with the same
    // extension so that the same format is chosen. The batched and single renders must match
    // sample for sample (difference 0.0), whatever ran beside them.
    for (const auto& file : good)
    {
        SCOPED_TRACE (file.getFileName());
        const auto alone = folder.get().getChildFile ("alone" + file.getFileExtension());
        const auto single = run ({ path (file), path (alone), "--tail", "0.2" });
        ASSERT_EQ (single.exitCode, 0) << single.err;
        const auto batched = readAudio (output (file.getFileName()));
        const auto expected = readAudio (alone);
        ASSERT_TRUE (batched.has_value() && expected.has_value());
        EXPECT_EQ (batched->format, expected->format);
        EXPECT_EQ (batched->sampleRate, expected->sampleRate);
        EXPECT_EQ (batched->buffer.getNumChannels(), expected->buffer.getNumChannels());
        EXPECT_EQ (maxDifference (batched->buffer, expected->buffer), 0.0f);
    }
    // Standard output must have exactly five lines, the tally of written files among them.
    EXPECT_EQ (juce::StringArray::fromLines (juce::String (result.out).trimEnd()).size(), 5) << result.out;
    EXPECT_TRUE (juce::String (result.out).contains ("4 of 8 files written")) << result.out;
}

TEST_F (BatchTest, OneOrFourAtATimeWriteTheSameBytes)
{
    juce::Array<juce::File> files;
    for (int i = 0; i < 6; ++i)
        files.add (addInput ("take" + juce::String (i) + (i % 2 == 0 ? ".wav" : ".flac"), i, 1 + i % 2));

    const auto one = folder.get().getChildFile ("one");
    const auto four = folder.get().getChildFile ("four");
    ASSERT_TRUE (one.createDirectory() && four.createDirectory());

    // Both runs share every option except the job count. The "-j4" spelling also tests a count
    // attached to the flag.
    const juce::StringArray options { "--set", "TFeedback=0.8", "--tail", "0.3" };
    auto serial = options;
    serial.addArray ({ "-j", "1" });
    auto parallel = options;
    parallel.addArray ({ "-j4" });
    // The serial run writes into "one" and the parallel run into "four", so the results can be
    // compared file by file.
    ASSERT_EQ (runBatch (serial, files, one).exitCode, 0);
    const auto result = runBatch (parallel, files, four);
    ASSERT_EQ (result.exitCode, 0) << result.err;

    ASSERT_EQ (listFolder (one), listFolder (four));
    // Without this check, two empty folders would compare equal and the loop below would prove
    // nothing.
    ASSERT_EQ (listFolder (one).size(), 6);
    // Whole files are compared as bytes, not as decoded samples, so headers and encoded data must
    // not depend on how the jobs were scheduled either.
    for (const auto& name : listFolder (one))
        EXPECT_TRUE (one.getChildFile (name).hasIdenticalContentTo (four.getChildFile (name))) << name;
}

TEST_F (BatchTest, FormatOptionNamesTheOutputs)
{
    const juce::Array<juce::File> files { addInput ("x.mp3", 0), addInput ("y.aiff", 1) };
    // ".FLAC", with a leading dot and capitals, is accepted. The outputs still end in lower-case
    // ".flac", and "--bits 16" must reach the FLAC writer.
    const auto result = runBatch ({ "--format", ".FLAC", "--bits", "16", "--tail", "0" }, files);
    ASSERT_EQ (result.exitCode, 0) << result.err;

    EXPECT_EQ (listFolder (outputs), juce::StringArray ({ "x.flac", "y.flac" }));
    for (const auto* name : { "x.flac", "y.flac" })
    {
        const auto audio = readAudio (output (name));
        ASSERT_TRUE (audio.has_value());
        EXPECT_EQ (audio->bitsPerSample, 16) << name;
        EXPECT_TRUE (audio->formatName.contains ("FLAC")) << audio->formatName;
    }
}

TEST_F (BatchTest, NoRenderReplacesAnInputOrAnotherRender)
{
    const auto a = addInput ("a.wav", 0);
    const auto b = addInput ("b.flac", 1);
    // A second spelling of b.flac's path, through "sub/..".
    const auto bAgain = inputs.getChildFile ("sub/../b.flac");
    // The bytes of a.wav are kept to prove afterwards that the refused run did not replace it.
    const auto aBefore = a.loadFileAsString();

    // Into the inputs' own folder as WAV: a.wav would land on itself, b.flac renders to b.wav,
    // and the second b.flac would land where the first goes.
    // Even --overwrite never lets a render replace an input: the command line is wrong, and
    // nothing is rendered.
    const auto result = runBatch ({ "--format", "wav", "--tail", "0", "--overwrite" }, { a, b, bAgain }, inputs);
    // exitUsage: the whole command line is refused before any render starts.
    EXPECT_EQ (result.exitCode, exitUsage);
    EXPECT_NE (result.err.find ("cannot write '" + path (inputs).toStdString() + "/a.wav': it would replace the input"),
               std::string::npos)
        << result.err;
    // Only the first clash is quoted in full; the others are counted, and the line ends by saying
    // that nothing was written.
    EXPECT_NE (result.err.find ("(and 1 more such clashes); nothing was written"), std::string::npos) << result.err;

    // a.wav is unchanged and no b.wav appeared.
    EXPECT_EQ (a.loadFileAsString(), aBefore);
    EXPECT_EQ (listFolder (inputs), juce::StringArray ({ "a.wav", "b.flac" }));

    // Another render's place alone is as wrong.
    const auto clash = runBatch ({ "--format", "wav", "--tail", "0" }, { b, bAgain }, inputs);
    EXPECT_EQ (clash.exitCode, exitUsage);
    EXPECT_NE (clash.err.find ("is rendered there"), std::string::npos) << clash.err;
    EXPECT_EQ (listFolder (inputs), juce::StringArray ({ "a.wav", "b.flac" }));
}

TEST_F (BatchTest, AFolderNoOneMayWriteInFailsEveryFileByName)
{
    const juce::Array<juce::File> files { addInput ("a.wav", 0), addInput ("b.flac", 1) };
    // No file can be created under /proc, so each file fails when its job comes to write.
    const auto result = runBatch ({ "--tail", "0" }, files, juce::File ("/proc"));
    EXPECT_EQ (result.exitCode, exitFailure);
    // The files fail on parallel jobs, so in either order; the count comes last.
    auto lines = juce::StringArray::fromLines (juce::String (result.err).trimEnd());
    // Two lines for the files and one summary.
    ASSERT_EQ (lines.size(), 3) << result.err;
    EXPECT_EQ (lines[2], "tanglewave-render: 2 of 2 files failed");
    // The summary is removed, and the rest is sorted, so the check holds whichever job failed
    // first.
    lines.removeRange (2, 1);
    lines.sort (false);
    EXPECT_EQ (lines, juce::StringArray ({ "tanglewave-render: cannot write '/proc/a.wav': cannot create a file in "
                                           "'/proc' (No such file or directory)",
                                           "tanglewave-render: cannot write '/proc/b.flac': cannot create a file in "
                                           "'/proc' (No such file or directory)" }));
}

TEST_F (BatchTest, AnInterruptedBatchLeavesNoUnfinishedFile)
{
    const juce::Array<juce::File> files { addInput ("a.wav", 0), addInput ("b.wav", 1), addInput ("c.wav", 2) };
    // The flag is already set before run starts. It lives on this stack for the whole run, which
    // reads it through the pointer stored in the context.
    const std::atomic<bool> cancelled { true };
    RunContext context;
    context.cancelled = &cancelled;

    juce::StringArray args { "--out-dir", path (outputs), "-j", "2" };
    for (const auto& f : files)
        args.add (path (f));
    const auto result = run (args, context);
    EXPECT_EQ (result.exitCode, exitInterrupted);
    EXPECT_NE (result.err.find ("interrupted"), std::string::npos) << result.err;
    // None of the three files, finished or not, may remain in the output folder.
    EXPECT_TRUE (listFolder (outputs).isEmpty());
}

TEST_F (BatchTest, OneProgressLineCountsTheFiles)
{
    const juce::Array<juce::File> files { addInput ("a.wav", 0), addInput ("b.wav", 1), addInput ("c.wav", 2) };
    RunContext context;
    // Asks run for the progress line that this test checks.
    context.showProgress = true;

    juce::StringArray args { "--out-dir", path (outputs), "-j", "2", "--tail", "0.1" };
    for (const auto& f : files)
        args.add (path (f));
    const auto result = run (args, context);
    ASSERT_EQ (result.exitCode, 0) << result.err;

    // Redrawn in place: no line feed on the error stream, the last state shows all three done.
    EXPECT_EQ (result.err.find ('\n'), std::string::npos) << result.err;
    // Two spaces separate the percentage from the count.
    EXPECT_NE (result.err.find ("100%  3 of 3 files"), std::string::npos) << result.err;
    // The stream ends in a carriage return, so the terminal's cursor goes back to the start of the
    // line and the next output is drawn over it.
    EXPECT_EQ (result.err.back(), '\r');
}

} // namespace
} // namespace tw::render::test
