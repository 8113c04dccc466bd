// Options, listings and every refused command line.
#include "PluginProcessor.h"
#include "RenderTestSupport.h"

#include <Utf8Cases.h>
#include <gtest/gtest.h>
#include <sstream>

namespace tw::render::test
{
namespace
{
// Every test gets a temporary folder that SetUp stocks with one usable input and with files that
// are each broken in one way. expand turns the placeholders in an argument list into those files'
// paths.
class CommandLineTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The good input is stereo, 2000 frames at 44.1 kHz. Later tests rely on those 2000 frames
        // to prove that a render of it took place.
        writeAudio (input, makeTestSignal (2, 2000, 44100.0), 44100.0);
        // A ".wav" name over plain text, for the "not audio" refusal.
        ASSERT_TRUE (notAudio.replaceWithText ("just some text"));
        // Text under a ".tw10" name, standing for a preset file that cannot be parsed.
        ASSERT_TRUE (notAPreset.replaceWithText ("just some text"));
        // The file starts with "fLaC", the FLAC stream marker, so it is taken for FLAC, but what
        // follows cannot be decoded. The cases expect "cannot read" for it, not "not audio".
        ASSERT_TRUE (flac.replaceWithText ("fLaC and data no reader here decodes"));
        // Three channels, which the renderer refuses.
        writeAudio (threeChannels, makeTestSignal (3, 2000, 44100.0), 44100.0);
        // An empty subfolder. Every error case checks that it stays empty, and several use it as a
        // batch output folder.
        ASSERT_TRUE (folder.get().getChildFile ("sub").createDirectory());

        // A WAV file cut short: its header promises more audio than the file holds.
        writeAudio (truncated, makeTestSignal (2, 2000, 44100.0), 44100.0, 16);
        // Written at 16 bits. Cutting its bytes in half leaves a header that promises more frames
        // than remain.
        juce::MemoryBlock bytes;
        ASSERT_TRUE (truncated.loadFileAsData (bytes));
        ASSERT_TRUE (truncated.replaceWithData (bytes.getData(), bytes.getSize() / 2));
    }

    /** Replaces {in}, {out} and the other names below by their paths. */
    [[nodiscard]] juce::StringArray expand (std::initializer_list<const char*> args) const
    {
        // Every argument goes through every replacement, so a placeholder may sit inside a longer
        // argument, as in "{dir}/missing.wav". An argument with no placeholder passes through
        // unchanged.
        juce::StringArray expanded;
        for (const auto* arg : args)
            expanded.add (juce::String (arg)
                              .replace ("{in}", path (input))
                              .replace ("{out}", path (output))
                              .replace ("{dir}", path (folder.get()))
                              .replace ("{text}", path (notAudio))
                              .replace ("{flac}", path (flac))
                              .replace ("{3ch}", path (threeChannels))
                              .replace ("{short}", path (truncated))
                              .replace ("{preset}", path (notAPreset)));
        return expanded;
    }

    // Declared first, so it is constructed before the File members that take their paths from it.
    tw::test::TempFolder folder;
    juce::File input = folder.get().getChildFile ("in.wav");
    juce::File output = folder.get().getChildFile ("out.wav");
    juce::File notAudio = folder.get().getChildFile ("text.wav");
    juce::File flac = folder.get().getChildFile ("song.flac");
    juce::File threeChannels = folder.get().getChildFile ("three.wav");
    juce::File truncated = folder.get().getChildFile ("short.wav");
    // Named like a preset file, but SetUp fills it with text.
    juce::File notAPreset = folder.get().getChildFile ("garbage.tw10");
};

// One refused command line: its arguments with placeholders, a piece of text that the single error
// line must contain, and the expected exit code.
struct ErrorCase
{
    std::initializer_list<const char*> args;
    const char* message;
    int exitCode;
};

TEST_F (CommandLineTest, EveryBadCommandLineFailsWithOneLineAndWritesNothing)
{
    // Broadly, mistakes in how the command is written end with exitUsage, and problems with a file
    // on disk end with exitFailure. Examples of the second kind are a missing input, a folder
    // given as input, an unreadable file and an unwritable place.
    const ErrorCase cases[] {
        { {}, "no OUTPUT file given", exitUsage },
        { { "{dir}/missing.wav", "{out}" }, "no such file", exitFailure },
        { { "{dir}", "{out}" }, "it is a folder", exitFailure },
        { { "{text}", "{out}" }, "not audio in a format this tool reads", exitFailure },
        { { "{flac}", "{out}" }, "cannot read", exitFailure },
        { { "{3ch}", "{out}" }, "has 3 channels; only mono and stereo files can be rendered", exitFailure },
        { { "{short}", "{out}" }, "is truncated", exitFailure },
        { { "{in}", "{in}" }, "it is the INPUT file", exitUsage },
        { { "{in}", "{out}", "--preset", "No such preset" }, "unknown preset 'No such preset'", exitUsage },
        { { "{in}", "{out}", "--preset-file", "{dir}/none.tw10" }, "no such file", exitFailure },
        { { "{in}", "{out}", "--preset-file", "{preset}" }, "is not a Tanglewave preset file", exitFailure },
        { { "{in}", "{out}", "--preset", "Default", "--preset-file", "{preset}" },
          "either --preset or --preset-file",
          exitUsage },
        { { "{in}", "{out}", "--set", "Volume=0.5" }, "unknown parameter 'Volume'", exitUsage },
        { { "{in}", "{out}", "--set", "Mix=1.5" }, "'1.5' for Mix is out of range", exitUsage },
        { { "{in}", "{out}", "--set", "Mix=-0.1" }, "out of range", exitUsage },
        { { "{in}", "{out}", "--set", "Mix=loud" }, "'loud' for Mix is out of range", exitUsage },
        { { "{in}", "{out}", "--set", "Mix=nan" }, "out of range", exitUsage },
        { { "{in}", "{out}", "--set", "PLayers=13" }, "whole number from 1 to 12", exitUsage },
        { { "{in}", "{out}", "--set", "PLayers=2.5" }, "whole number from 1 to 12", exitUsage },
        { { "{in}", "{out}", "--set", "Stereo=maybe" }, "must be on or off", exitUsage },
        { { "{in}", "{out}", "--set", "Mix" }, "--set needs ID=VALUE", exitUsage },
        { { "{in}", "{out}", "--frobnicate" }, "unknown option '--frobnicate'", exitUsage },
        { { "{in}", "{out}", "--block", "0" }, "--block needs a whole number", exitUsage },
        { { "{in}", "{out}", "--block=12x" }, "--block needs a whole number", exitUsage },
        { { "{in}", "{out}", "--block" }, "--block needs a value", exitUsage },
        { { "{in}", "{out}", "--tail", "-1" }, "--tail needs a number of seconds", exitUsage },
        { { "{in}", "{out}", "--tail", "inf" }, "--tail needs a number of seconds", exitUsage },
        { { "{in}", "{out}", "--bits", "12" }, "--bits needs 16, 24 or 32", exitUsage },
        { { "{in}", "{dir}/out.aiff", "--bits", "32" }, "not available in AIFF", exitUsage },
        { { "{in}", "{dir}/out.flac", "--bits", "32" }, "not available in FLAC", exitUsage },
        { { "{in}", "{dir}/out.ogg", "--bits", "16" }, "--bits does not apply to Ogg Vorbis", exitUsage },
        { { "{in}", "{dir}/out.mp3", "--bits=24" }, "--bits does not apply to MP3", exitUsage },
        { { "{in}", "{dir}/out.opus", "--rate", "44100" },
          "Opus holds only 8000, 12000, 16000, 24000 or 48000 Hz, not --rate 44100",
          exitUsage },
        { { "{in}", "{dir}/out.wav", "--rate", "4000" }, "--rate needs a whole number of hertz", exitUsage },
        { { "{in}", "{dir}/out.wav", "--quality", "5" }, "--quality applies to the lossy formats", exitUsage },
        { { "{in}", "{dir}/out.ogg", "--quality", "11" }, "--quality needs a number from 0 to 10", exitUsage },
        { { "{in}", "{out}", "--fade", "-5" }, "--fade needs a number of milliseconds", exitUsage },
        { { "{in}", "{out}", "--tail-threshold", "6" }, "--tail-threshold needs a level in dBFS below 0", exitUsage },
        { { "{in}", "{dir}/no/such/folder/out.wav" }, "does not exist", exitFailure },
        // A folder where no one, root included, may create a file.
        { { "{in}", "/proc/out.wav" }, "cannot write '/proc/out.wav': cannot create a file in '/proc'", exitFailure },
        { { "{in}", "{dir}/out.xyz" }, "no format is written for '.xyz'", exitUsage },
        { { "{in}", "{dir}/out" }, "no format is written for a name without an extension", exitUsage },
        { { "{in}", "{dir}" }, "it is a folder", exitFailure },
        { { "{in}", "{out}", "{dir}/third.wav" }, "too many file names", exitUsage },
        { { "{in}" }, "with one file name it is taken as OUTPUT for the built-in demo", exitUsage },
        { { "{in}", "{3ch}" }, "exists; nothing was written: add --overwrite (-y)", exitUsage },
        { { "{in}", "{out}", "--bits", "8" }, "--bits needs 16, 24 or 32", exitUsage },
        { { "--version=2" }, "--version takes no value", exitUsage },
        { { "-y=1", "{in}", "{out}" }, "unknown option '-y=1'", exitUsage },
        { { "--out-dir", "{dir}", "--format", "wav", "{in}" }, "it would replace the input", exitUsage },
        { { "--list-presets", "{out}" }, "take no file names", exitUsage },
        { { "--help=yes" }, "--help takes no value", exitUsage },
        { { "{in}", "{out}", "--format", "flac" }, "--format goes with --out-dir", exitUsage },
        { { "--out-dir", "{dir}", "--format", "mp4", "{in}" }, "--format needs one of wav, aiff", exitUsage },
        { { "--out-dir", "{dir}", "-j", "0", "{in}" }, "-j needs a whole number", exitUsage },
        { { "--out-dir", "{dir}", "-jx", "{in}" }, "-j needs a whole number", exitUsage },
        { { "--out-dir", "{dir}" }, "no INPUT files given", exitUsage },
        { { "--out-dir", "{dir}/nowhere", "{in}" }, "cannot write into '", exitFailure },
        { { "--out-dir", "{in}", "{in}" }, "it is a file, not a folder", exitFailure },
        { { "--out-dir", "{dir}/sub", "--preset", "No such preset", "{in}" }, "unknown preset", exitUsage },
        { { "--out-dir", "{dir}/sub", "--set", "Mix=2", "{in}" }, "out of range", exitUsage },
        { { "--list-presets", "--out-dir", "{dir}" }, "take no file names", exitUsage },
    };

    // The folder's listing before any case runs. Each case must leave it exactly as it was,
    // whatever it was refused for.
    const auto before = listFolder (folder.get());

    for (const auto& c : cases)
    {
        // Placeholders are expanded afresh for each case.
        const auto args = expand (c.args);
        // Adds the expanded command line to any failure reported in this iteration.
        SCOPED_TRACE (args.joinIntoString (" "));
        const auto result = run (args);
        const juce::String err (result.err);

        EXPECT_EQ (result.exitCode, c.exitCode);
        // Every message carries the program's name as its prefix.
        EXPECT_TRUE (err.startsWith ("tanglewave-render: ")) << result.err;
        EXPECT_TRUE (err.contains (c.message)) << result.err;
        // The first line feed must be the last character, so the message is exactly one line
        // ending in a line feed. With "a\nb\n" the line feed is found at index 1 while the length
        // is 4, so the check fails. An empty message would pass here, but the prefix check above
        // rejects it.
        EXPECT_EQ (err.indexOfChar ('\n'), err.length() - 1) << "one line: " << result.err;
        // A refusal prints nothing on standard output.
        EXPECT_TRUE (result.out.empty()) << result.out;
        // No file was created or removed in the folder, including a partly written output.
        EXPECT_EQ (listFolder (folder.get()), before);
        EXPECT_TRUE (listFolder (folder.get().getChildFile ("sub")).isEmpty());
    }
}

// File names can come from anywhere; malformed UTF-8 must not reach a juce::String.
TEST_F (CommandLineTest, ArgumentsThatAreNotWellFormedUtf8AreRefusedBeforeBecomingText)
{
    // Each case carries raw bytes, a description, and whether the bytes form well-formed UTF-8.
    for (const auto& c : tw::test::utf8Cases())
    {
        // The bytes sit in the middle of an input file name.
        const auto bad = "in" + c.bytes + ".wav";
        // argv as main would receive it: the program name, an option, the file name with the
        // bytes, and an output name.
        const char* argv[] { "tanglewave-render", "--tail=0", bad.c_str(), "out.wav" };
        juce::StringArray args;
        std::ostringstream err;

        // readArguments must succeed exactly when the bytes are well formed.
        EXPECT_EQ (readArguments (4, argv, args, err), c.wellFormed) << c.what;

        if (c.wellFormed)
        {
            EXPECT_TRUE (err.str().empty()) << c.what;
            // The program name is dropped, so bad, argv's third entry, becomes args[1].
            ASSERT_EQ (args.size(), 3) << c.what;
            EXPECT_EQ (args[1], juce::String::fromUTF8 (bad.c_str())) << c.what;
        }
        else
        {
            // Arguments are numbered from argv: bad sits at argv[2], so the message names argument
            // 2.
            EXPECT_EQ (err.str(), "tanglewave-render: argument 2 is not valid UTF-8\n") << c.what;
        }
    }
}

// A user who names one recording wants it processed, not replaced by the demo; no form of the
// command line replaces a file unless asked to.
TEST_F (CommandLineTest, AnExistingFileIsNeverReplacedWithoutOverwrite)
{
    const auto take = folder.get().getChildFile ("take.wav");
    // A mono 24-bit recording whose bytes must survive every refused command line below.
    writeAudio (take, makeTestSignal (1, 3000, 48000.0), 48000.0, 24);
    juce::MemoryBlock takeBytes;
    ASSERT_TRUE (take.loadFileAsData (takeBytes));
    // Reads take again and compares it byte for byte with the copy made above.
    const auto unchanged = [&]
    {
        juce::MemoryBlock now;
        return take.loadFileAsData (now) && now == takeBytes;
    };

    const auto out = folder.get().getChildFile ("out");
    ASSERT_TRUE (out.createDirectory());
    // A file already sits where a batch writes the render of in.wav. It is 100 frames long, so a
    // replacement rendered from the 2000-frame input is easy to tell apart.
    const auto inOut = out.getChildFile ("in.wav");
    writeAudio (inOut, makeTestSignal (1, 100, 44100.0), 44100.0, 16);
    juce::MemoryBlock inOutBytes;
    ASSERT_TRUE (inOut.loadFileAsData (inOutBytes));

    {
        SCOPED_TRACE ("one file name: the demo's OUTPUT");
        // A single file name is read as the demo's OUTPUT. Since take.wav exists, the run is
        // refused, and the message suggests processing it into "take-wet.wav" beside it.
        const auto result = run ({ path (take) });
        EXPECT_EQ (result.exitCode, exitUsage);
        const juce::String err (result.err);
        EXPECT_TRUE (err.contains ("taken as OUTPUT for the built-in demo")) << err;
        EXPECT_TRUE (err.contains ("To process it: tanglewave-render " + path (take) + " " +
                                   path (folder.get().getChildFile ("take-wet.wav"))))
            << err;
        EXPECT_EQ (err.indexOfChar ('\n'), err.length() - 1) << "one line: " << err;
        EXPECT_TRUE (unchanged());
    }
    {
        SCOPED_TRACE ("INPUT and an existing OUTPUT");
        // Without --overwrite an existing OUTPUT stops the run, even with a valid INPUT.
        const auto result = run ({ path (input), path (take), "--tail", "0" });
        EXPECT_EQ (result.exitCode, exitUsage);
        EXPECT_TRUE (juce::String (result.err).contains ("'" + path (take) + "' exists")) << result.err;
        EXPECT_TRUE (unchanged());
    }
    {
        SCOPED_TRACE ("a batch with one output that exists: nothing is rendered");
        // take.wav would go to a new file in out, but the target for in.wav exists. The whole
        // batch is refused, so out/take.wav is not written either.
        const auto result = run ({ "--out-dir", path (out), "--tail", "0", path (take), path (input) });
        EXPECT_EQ (result.exitCode, exitUsage);
        EXPECT_TRUE (juce::String (result.err).contains ("/in.wav' exists")) << result.err;
        EXPECT_EQ (listFolder (out), juce::StringArray ({ "in.wav" }));
        juce::MemoryBlock now;
        EXPECT_TRUE (inOut.loadFileAsData (now) && now == inOutBytes);
    }
    {
        SCOPED_TRACE ("--overwrite and -y replace");
        // With -y the demo replaces take.wav. The file turns stereo although take was mono, which
        // shows that it really was replaced.
        auto result = run ({ path (take), "-y", "--tail", "0" });
        EXPECT_EQ (result.exitCode, exitOk) << result.err;
        const auto demo = readAudio (take);
        ASSERT_TRUE (demo.has_value());
        EXPECT_EQ (demo->buffer.getNumChannels(), 2) << "the demo is stereo";

        // --overwrite lets the batch replace out/in.wav. Its 2000 frames, where the old file had
        // 100, show that the new render is in place.
        result = run ({ "--out-dir", path (out), "--overwrite", "--tail", "0", path (input) });
        EXPECT_EQ (result.exitCode, exitOk) << result.err;
        const auto replaced = readAudio (inOut);
        ASSERT_TRUE (replaced.has_value());
        EXPECT_EQ (replaced->buffer.getNumSamples(), 2000);
        EXPECT_EQ (listFolder (out), juce::StringArray ({ "in.wav" })) << "no temporary file is left";
    }
}

TEST_F (CommandLineTest, VersionPrintsTheProjectsVersion)
{
    // The expected version is read from the VERSION file under TW_SOURCE_DIR and trimmed, so a
    // trailing newline in that file does not matter.
    const auto versionFile = juce::File (TW_SOURCE_DIR).getChildFile ("VERSION");
    const auto result = run ({ "--version" });
    EXPECT_EQ (result.exitCode, exitOk);
    // Standard output must be exactly the program name, a space, the version and one line feed.
    EXPECT_EQ (result.out, "tanglewave-render " + versionFile.loadFileAsString().trim().toStdString() + "\n");
    EXPECT_TRUE (result.err.empty());
}

TEST_F (CommandLineTest, HelpNamesEveryOptionFormatAndTheRateRule)
{
    // Both spellings must print the same full text and succeed.
    for (const auto* flag : { "--help", "-h" })
    {
        const auto result = run ({ flag });
        EXPECT_EQ (result.exitCode, 0);
        EXPECT_TRUE (result.err.empty());

        const juce::String help (result.out);
        EXPECT_TRUE (help.startsWith ("Usage: tanglewave-render [INPUT] OUTPUT [options]"));
        EXPECT_TRUE (help.contains ("--out-dir DIR INPUT..."));
        // The help text must state how an unsupported rate is handled.
        EXPECT_TRUE (help.contains ("resampled to the nearest rate it holds"));
        for (const auto* format :
             { "WAV", "AIFF", "FLAC", "Ogg Vorbis", "Opus", "MP3", ".flac", ".ogg", ".opus", ".mp3" })
            EXPECT_TRUE (help.contains (format)) << format;
        // Some entries include their argument name ("-j N", "--rate HZ") or a trailing space.
        // Because of the space, "--preset-file" alone does not satisfy the "--preset " check.
        for (const auto* option :
             { "--preset ", "--preset-file", "--set", "--block", "--tail", "--bits", "--list-presets",
               "--list-parameters", "--out-dir", "--format", "-j N", "-y, --overwrite", "--version", "--stereo",
               "--rate HZ", "--quality Q", "--tail-threshold DB", "--fade MS" })
            EXPECT_TRUE (help.contains (option)) << option;
        // The help must also name parameter identifiers, including the switches.
        for (const auto* id : { "CEnabled_a", "CEnabled_b", "OscEnabled", "Stereo" })
            EXPECT_TRUE (help.contains (id)) << id;
    }
}

TEST_F (CommandLineTest, OptionsAcceptTheEqualsFormAndComeAnywhere)
{
    // Options come before, between and after the two file names, in both forms. "--set=Mix=0" has
    // a second '=' inside its value, and "stereo=OFF" differs in case from the identifier "Stereo"
    // and the value "off".
    const auto result = run (expand ({ "--tail=0", "{in}", "--block=64", "{out}", "--set=Mix=0", "--set",
                                       "OutputGain=0.5", "--set", "stereo=OFF" }));
    ASSERT_EQ (result.exitCode, 0) << result.err;

    const auto audio = readAudio (output);
    ASSERT_TRUE (audio.has_value());
    // With --tail=0 the render keeps the input's 2000 frames.
    EXPECT_EQ (audio->buffer.getNumSamples(), 2000);
    // The test expects these settings to give back the input signal within 1e-6 per sample.
    EXPECT_LT (maxDifference (audio->buffer, makeTestSignal (2, 2000, 44100.0)), 1.0e-6f);
}

TEST_F (CommandLineTest, AFileNameMayStartWithADashAfterTheSeparator)
{
    const auto dashed = folder.get().getChildFile ("-out.wav");
    const auto previous = juce::File::getCurrentWorkingDirectory();
    // The working folder is changed so that the relative names resolve inside the temporary
    // folder. It is restored straight after run, before any expectation, so later tests keep the
    // old working folder.
    folder.get().setAsCurrentWorkingDirectory();
    // "--" ends the options, so "-out.wav" after it is taken as a file name.
    const auto result = run ({ "--tail", "0", "--", "in.wav", "-out.wav" });
    previous.setAsCurrentWorkingDirectory();

    EXPECT_EQ (result.exitCode, 0) << result.err;
    EXPECT_TRUE (dashed.existsAsFile());
}

/** The lines of the parameter listing after its header, split into columns. */
std::vector<juce::StringArray> listParameterRows (const juce::StringArray& extraArgs)
{
    // Works on a copy, so the caller's arguments stay as given; "--list-parameters" goes first.
    auto args = extraArgs;
    args.insert (0, "--list-parameters");
    const auto result = run (args);
    // EXPECT rather than ASSERT, because a fatal assertion only compiles in a function returning
    // void. A failure still marks the calling test.
    EXPECT_EQ (result.exitCode, 0) << result.err;

    auto lines = juce::StringArray::fromLines (juce::String (result.out).trimEnd());
    // The header line must come first; it is then dropped so that each remaining line is one
    // parameter.
    EXPECT_TRUE (lines[0].startsWith ("Identifier"));
    lines.remove (0);

    std::vector<juce::StringArray> rows;
    for (const auto& line : lines)
    {
        juce::StringArray row;
        // The columns have fixed widths: characters 0 to 17 hold the identifier, 18 to 24 the
        // value, 25 to 41 the range, and the rest the label. substring's end is exclusive and trim
        // drops the padding, so a shifted column splits a field and fails the checks.
        row.add (line.substring (0, 18).trim());
        row.add (line.substring (18, 25).trim());
        row.add (line.substring (25, 42).trim());
        row.add (line.substring (42));
        rows.push_back (row);
    }
    return rows;
}

TEST_F (CommandLineTest, ParameterListingFollowsHostOrderAndShowsSettings)
{
    const auto rows = listParameterRows ({ "--set", "PLayers=7", "--set", "Stereo=off", "--set", "PFreq=0" });
    // Exactly one row for each parameter.
    ASSERT_EQ (rows.size(), static_cast<size_t> (ModelTree::numParameters));

    for (size_t i = 0; i < rows.size(); ++i)
    {
        // Row i must hold the i-th parameter in host order.
        const auto& ref = ModelTree::hostOrder()[i];
        const auto& row = rows[i];
        EXPECT_EQ (row[0], ModelTree::getParameterID (ref.type, ref.stage));
        // The range column depends on the type: "on/off" for switches, "1..12 whole" for PLayers,
        // and "0..1 step 0.01" for every other parameter.
        EXPECT_EQ (row[2], ModelTree::isSwitch (ref.type) ? "on/off"
                           : ref.type == PLayers          ? "1..12 whole"
                                                          : "0..1 step 0.01")
            << row[0];
        // Every parameter shows a label.
        EXPECT_FALSE (row[3].isEmpty()) << row[0];
    }

    // Returns an empty array when no row has the identifier. Indexing an empty juce::StringArray
    // gives an empty string, so a missing row fails the checks below by mismatch instead of
    // crashing.
    const auto find = [&] (const char* id)
    {
        for (const auto& row : rows)
            if (row[0] == id)
                return row;
        return juce::StringArray();
    };
    // The value column reflects the --set values: a whole number for PLayers, "off" for the
    // switch, and two decimals for PFreq.
    EXPECT_EQ (find ("PLayers")[1], "7");
    EXPECT_EQ (find ("PLayers")[3], "Layers: 7");
    EXPECT_EQ (find ("Stereo")[1], "off");
    EXPECT_EQ (find ("PFreq")[1], "0.00");

    // The label text is the stage argument's: it moves with the setting.
    const auto high = listParameterRows ({ "--set", "PFreq=1" });
    const auto highFreq = std::find_if (high.begin(), high.end(), [] (const auto& r) { return r[0] == "PFreq"; });
    ASSERT_NE (highFreq, high.end());
    // The label must change when PFreq moves from 0 to 1.
    EXPECT_NE ((*highFreq)[3], find ("PFreq")[3]);
    EXPECT_TRUE ((*highFreq)[3].startsWith ("Center Freq.: ")) << (*highFreq)[3];
}

TEST_F (CommandLineTest, PresetListingIndentsTheCategoryTree)
{
    const auto result = run ({ "--list-presets" });
    ASSERT_EQ (result.exitCode, 0) << result.err;
    const auto lines = juce::StringArray::fromLines (juce::String (result.out).trimEnd());

    PluginProcessor processor;
    const auto& manager = processor.getPresetManager();
    // A build without factory presets must print just that one line.
    if (manager.getRootCategory() == nullptr)
    {
        EXPECT_EQ (lines, juce::StringArray ({ "No factory presets in this build." }));
        return;
    }

    // Counts the leading whitespace of a line.
    const auto indentOf = [] (const juce::String& line) { return line.length() - line.trimStart().length(); };

    // Every preset is listed once, two spaces deeper than the category line above it.
    qmrk_gui::PresetManager::FactoryTreeVisitor visitor;
    // Depth 0, the root category, gets no line. A category at depth d is expected as a line
    // indented by 2*(d-1) spaces, showing its short name followed by "/".
    visitor.category = [&] (const qmrk_gui::PresetManager::FactoryCategory& category, int depth)
    {
        if (depth > 0)
        {
            EXPECT_TRUE (
                lines.contains (juce::String::repeatedString ("  ", depth - 1) + category.getShortName() + "/"))
                << category.name;
        }
    };
    // A preset reached at depth d must be indented by 2*d spaces, two more than a category line at
    // that same depth.
    visitor.preset = [&] (const qmrk_gui::PresetManager::FactoryPreset& preset,
                          const qmrk_gui::PresetManager::FactoryCategory&, int depth)
    {
        auto text = preset.name;
        // The default preset is recognised by its address and must carry the "(default)" mark
        // after two spaces.
        if (&preset == manager.getDefaultPreset())
            text << "  (default)";
        // After the indent is removed, exactly one line may carry the text, so a preset that is
        // missing or listed twice fails.
        int matches = 0;
        for (const auto& line : lines)
            if (line.trimStart() == text)
            {
                ++matches;
                EXPECT_EQ (indentOf (line), 2 * depth) << text;
            }
        EXPECT_EQ (matches, 1) << text;
    };
    // Walks the factory tree, calling the category and preset callbacks above as it goes.
    manager.visitFactoryTree (visitor);
}

} // namespace
} // namespace tw::render::test
