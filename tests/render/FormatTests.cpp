// Audio formats in and out, through libsndfile: every input format against the same signal as a
// WAV file, every output format read back, text tags, and the files that are refused.
#include "FuzzInputs.h"
#include "RenderTestSupport.h"

#include <gtest/gtest.h>
#include <sndfile.h>
#include <taglib/aifffile.h>
#include <taglib/fileref.h>
#include <taglib/id3v2tag.h>
#include <taglib/mpegfile.h>
#include <taglib/tpropertymap.h>
#include <taglib/wavfile.h>

#include <cmath>

namespace tw::render::test
{
namespace
{
constexpr double rate = 48000.0; // every format here holds it, Opus included
// 12000 frames is a quarter of a second at 48 kHz.
constexpr int length = 12000;
// Samples in one MPEG Layer III frame, used as the allowed difference in length for the lossy
// formats.
constexpr int mp3FrameLength = 1152;

// Root mean square over every sample of every channel taken together, summed in double.
float rms (const juce::AudioBuffer<float>& buffer)
{
    double sum = 0.0;
    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            sum += static_cast<double> (buffer.getSample (ch, i)) * buffer.getSample (ch, i);
    return static_cast<float> (std::sqrt (sum / (buffer.getNumChannels() * buffer.getNumSamples())));
}

// Absolute difference of two levels in dB; for example, 0.5 against 0.25 gives about 6.02.
float decibelsBetween (float a, float b)
{
    return std::abs (juce::Decibels::gainToDecibels (a) - juce::Decibels::gainToDecibels (b));
}

// Each test gets its own TempFolder and the same stereo test signal of length frames at rate.
class FormatTest : public ::testing::Test
{
protected:
    juce::File file (const juce::String& name) const { return folder.get().getChildFile (name); }

    /** Renders input into a fresh file; fails the test unless the render succeeds. */
    Audio render (const juce::File& input, const juce::String& outName, juce::StringArray options = {})
    {
        return renderOrFail (folder.get(), input, outName, std::move (options));
    }

    tw::test::TempFolder folder;
    // Built once per test, so every case within a test compares against the same samples.
    const juce::AudioBuffer<float> signal = makeTestSignal (2, length, rate);
};

/** The signal on the grid of a bits-bit format: every lossless writer stores it exactly. */
juce::AudioBuffer<float> onGrid (const juce::AudioBuffer<float>& buffer, int bits)
{
    // steps is 2^(bits-1), 32768 for 16 bits. Rounding sample*steps and dividing back puts each
    // value on a multiple of 1/32768, which a 16-bit writer stores exactly.
    const auto steps = std::ldexp (1.0f, bits - 1);
    auto result = buffer;
    for (int ch = 0; ch < result.getNumChannels(); ++ch)
        for (int i = 0; i < result.getNumSamples(); ++i)
            result.setSample (ch, i, std::round (result.getSample (ch, i) * steps) / steps);
    return result;
}

struct InputCase
{
    const char* name;
    int bits; // for the lossless formats; 0 for the lossy ones
};

TEST_F (FormatTest, EveryInputFormatRendersLikeTheSameSignalAsWav)
{
    // Each lossless format appears at both 16 and 24 bits, and each lossy format once.
    const InputCase cases[] {
        { "in16.wav", 16 },  { "in24.wav", 24 }, { "in16.aiff", 16 }, { "in24.aiff", 24 }, { "in16.flac", 16 },
        { "in24.flac", 24 }, { "in.ogg", 0 },    { "in.opus", 0 },    { "in.mp3", 0 },
    };
    // wet keeps the effect. dry sets Mix=0 and OutputGain=0.5, and the checks below expect it to
    // hand the input through unchanged, followed by silence.
    const juce::StringArray wet { "--tail", "0.25" };
    const juce::StringArray dry { "--tail", "0.25", "--set", "Mix=0", "--set", "OutputGain=0.5" };

    writeAudio (file ("float.wav"), signal, rate);
    const auto reference = render (file ("float.wav"), "reference.wav", wet);
    // A 0.25 s tail at 48 kHz is 12000 frames, so the reference is 12000 + 12000 = 24000 frames
    // long.
    ASSERT_EQ (reference.buffer.getNumSamples(), length + 12000);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto input = file (c.name);
        writeAudio (input, signal, rate, c.bits);

        if (c.bits > 0)
        {
            // Lossless: the dry path hands on the decoded samples, within one step of the format...
            const auto passed = render (input, "dry.wav", dry);
            ASSERT_EQ (passed.buffer.getNumSamples(), length + 12000);
            juce::AudioBuffer<float> head (2, length);
            for (int ch = 0; ch < 2; ++ch)
                head.copyFrom (ch, 0, passed.buffer, ch, 0, length);
            // One step of a bits-bit format is 2^(1-bits), for example 2^-15 for 16 bits.
            EXPECT_LE (maxDifference (head, signal), std::ldexp (1.0f, 1 - c.bits));
            // A difference of exactly zero would mean the samples were never quantised, so the
            // format's own decoding went unexercised.
            EXPECT_GT (maxDifference (head, signal), 0.0f) << "the samples went through " << c.bits << " bits";

            // ... and a signal the format holds exactly renders exactly as it does from a float WAV.
            const auto exact = onGrid (signal, c.bits);
            // The input file is overwritten with the on-grid samples, and grid.wav is a float WAV
            // holding the same values.
            writeAudio (input, exact, rate, c.bits);
            writeAudio (file ("grid.wav"), exact, rate);
            const auto rendered = render (input, "out.wav", wet);
            EXPECT_EQ (rendered.sampleRate, rate);
            EXPECT_EQ (maxDifference (rendered.buffer, render (file ("grid.wav"), "grid-out.wav", wet).buffer), 0.0f);
            // The expected dry output: the on-grid samples, then 12000 frames of zeros for the
            // tail.
            juce::AudioBuffer<float> exactThenSilence (2, length + 12000);
            exactThenSilence.clear();
            for (int ch = 0; ch < 2; ++ch)
                exactThenSilence.copyFrom (ch, 0, exact, ch, 0, length);
            EXPECT_EQ (maxDifference (render (input, "dry.wav", dry).buffer, exactThenSilence), 0.0f);
        }
        else
        {
            // Lossy: the same length (within one MP3 frame) and level.
            const auto rendered = render (input, "out.wav", wet);
            EXPECT_EQ (rendered.sampleRate, rate);
            ASSERT_EQ (rendered.buffer.getNumChannels(), 2);
            // Lossy input may differ in length from the reference by up to one MP3 frame.
            EXPECT_NEAR (rendered.buffer.getNumSamples(), reference.buffer.getNumSamples(), mp3FrameLength);
            // RMS must be within 1 dB and peak within 1.5 dB of the float reference.
            EXPECT_LT (decibelsBetween (rms (rendered.buffer), rms (reference.buffer)), 1.0f);
            EXPECT_LT (decibelsBetween (rendered.buffer.getMagnitude (0, rendered.buffer.getNumSamples()),
                                        reference.buffer.getMagnitude (0, reference.buffer.getNumSamples())),
                       1.5f);
        }
    }
}

// Pairs an output name with an optional --bits value and the libsndfile format the file must read
// back as.
struct OutputCase
{
    const char* name;
    const char* bits; // nullptr: the format's default
    int format;       // libsndfile's major format and subtype
};

TEST_F (FormatTest, EveryOutputFormatIsWrittenAndReadsBack)
{
    // The extension alone picks the container. Without --bits, WAV is written as float, and AIFF
    // and FLAC as 24-bit PCM.
    const OutputCase cases[] {
        { "out.wav", nullptr, SF_FORMAT_WAV | SF_FORMAT_FLOAT },
        { "out16.wav", "16", SF_FORMAT_WAV | SF_FORMAT_PCM_16 },
        { "out24.wav", "24", SF_FORMAT_WAV | SF_FORMAT_PCM_24 },
        { "out.aiff", nullptr, SF_FORMAT_AIFF | SF_FORMAT_PCM_24 },
        { "out16.aif", "16", SF_FORMAT_AIFF | SF_FORMAT_PCM_16 },
        { "out.flac", nullptr, SF_FORMAT_FLAC | SF_FORMAT_PCM_24 },
        { "out16.flac", "16", SF_FORMAT_FLAC | SF_FORMAT_PCM_16 },
        { "out.ogg", nullptr, SF_FORMAT_OGG | SF_FORMAT_VORBIS },
        { "out.oga", nullptr, SF_FORMAT_OGG | SF_FORMAT_VORBIS },
        { "out.opus", nullptr, SF_FORMAT_OGG | SF_FORMAT_OPUS },
        { "out.mp3", nullptr, SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III },
    };

    const auto input = file ("in.wav");
    writeAudio (input, signal, rate);
    // The reference is a float WAV, the one output that stores the render with no loss.
    const auto reference = render (input, "reference.wav", { "--tail", "0.25" });

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        juce::StringArray options { "--tail", "0.25" };
        if (c.bits != nullptr)
            options.addArray ({ "--bits", c.bits });
        const auto audio = render (input, c.name, options);

        EXPECT_EQ (audio.format, c.format);
        EXPECT_EQ (audio.sampleRate, rate);
        EXPECT_EQ (audio.buffer.getNumChannels(), 2);

        // SF_FORMAT_SUBMASK keeps only the subtype, which decides how close the read-back samples
        // must be.
        const auto subtype = c.format & SF_FORMAT_SUBMASK;
        if (subtype == SF_FORMAT_FLOAT)
        {
            // The float subtype stores the samples unchanged, so they must equal the reference
            // exactly.
            EXPECT_EQ (maxDifference (audio.buffer, reference.buffer), 0.0f);
        }
        else if (subtype == SF_FORMAT_PCM_16 || subtype == SF_FORMAT_PCM_24)
        {
            const auto bits = subtype == SF_FORMAT_PCM_16 ? 16 : 24;
            // PCM allows one quantisation step, 2^(1-bits): 2^-15 at 16 bits and 2^-23 at 24.
            EXPECT_LE (maxDifference (audio.buffer, reference.buffer), std::ldexp (1.0f, 1 - bits));
        }
        else
        {
            // Vorbis, Opus and MP3 can only be held to length within one MP3 frame and RMS within
            // 1 dB.
            EXPECT_NEAR (audio.buffer.getNumSamples(), reference.buffer.getNumSamples(), mp3FrameLength);
            EXPECT_LT (decibelsBetween (rms (audio.buffer), rms (reference.buffer)), 1.0f);
        }
    }
}

/** The tags each output format has a place for, as libsndfile writes them. */
struct TagCase
{
    const char* name;
    // The tag ids the output must hold, each with the same text as the input.
    std::vector<int> kept;
};

TEST_F (FormatTest, TextTagsAreCopiedWhereTheFormatHoldsThem)
{
    // The title holds a multi-byte UTF-8 sequence, so the copy must keep non-ASCII text.
    const Tags tags {
        { SF_STR_TITLE, "Night walk \xc3\xa9" },
        { SF_STR_COPYRIGHT, "(c) someone" },
        { SF_STR_ARTIST, "The Strings" },
        { SF_STR_COMMENT, "take 3" },
        { SF_STR_DATE, "2023" },
        { SF_STR_ALBUM, "Loops" },
        { SF_STR_LICENSE, "CC0" },
        { SF_STR_TRACKNUMBER, "7" },
        { SF_STR_GENRE, "Ambient" },
    };
    const auto input = file ("tagged.flac");
    // The input is FLAC, where all nine tags can be stored.
    writeAudio (input, signal, rate, 24, tags);

    const std::vector<int> all { SF_STR_TITLE, SF_STR_COPYRIGHT, SF_STR_ARTIST,      SF_STR_COMMENT, SF_STR_DATE,
                                 SF_STR_ALBUM, SF_STR_LICENSE,   SF_STR_TRACKNUMBER, SF_STR_GENRE };
    // WAV keeps eight of the nine tags, dropping only the licence; MP3 keeps seven, AIFF four, and
    // FLAC, Ogg and Opus all nine.
    const TagCase cases[] {
        { "out.flac", all },
        { "out.ogg", all },
        { "out.opus", all },
        { "out.wav",
          { SF_STR_TITLE, SF_STR_COPYRIGHT, SF_STR_ARTIST, SF_STR_COMMENT, SF_STR_DATE, SF_STR_ALBUM,
            SF_STR_TRACKNUMBER, SF_STR_GENRE } },
        { "out.aiff", { SF_STR_TITLE, SF_STR_COPYRIGHT, SF_STR_ARTIST, SF_STR_COMMENT } },
        { "out.mp3",
          { SF_STR_TITLE, SF_STR_ARTIST, SF_STR_COMMENT, SF_STR_DATE, SF_STR_ALBUM, SF_STR_TRACKNUMBER,
            SF_STR_GENRE } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // --tail 0 keeps the render short; only the tags are checked.
        const auto audio = render (input, c.name, { "--tail", "0" });
        // Returns the text of the first tag with this id, or nothing. A missing tag then compares
        // as "(missing)", which makes the failure readable.
        const auto find = [&] (int tag)
        {
            for (const auto& [id, text] : audio.tags)
                if (id == tag)
                    return std::optional<std::string> (text);
            return std::optional<std::string>();
        };

        // Only the listed ids are checked, so an output carrying extra tags still passes. Every
        // listed id is in tags, so the lookup of the expected text always finds an entry.
        for (const auto tag : c.kept)
            EXPECT_EQ (find (tag).value_or ("(missing)"),
                       std::find_if (tags.begin(), tags.end(), [tag] (auto& t) { return t.first == tag; })->second)
                << "tag " << tag;
    }

    // The writing program is this one, not the input's.
    const auto wav = readAudio (file ("out.wav"));
    ASSERT_TRUE (wav.has_value());
    const auto software =
        std::find_if (wav->tags.begin(), wav->tags.end(), [] (auto& t) { return t.first == SF_STR_SOFTWARE; });
    ASSERT_NE (software, wav->tags.end());
    // rfind from position 0 returns 0 exactly when the text begins with the prefix.
    EXPECT_EQ (software->second.rfind ("tanglewave-render ", 0), 0u) << software->second;
}

// Text in any script reaches every output format intact, as a tag reader other than the one the
// renderer writes with sees it.
TEST_F (FormatTest, UnicodeTagsReadBackIntactFromEveryFormat)
{
    // Each entry holds a libsndfile id, the property name TagLib reports it under, and the UTF-8
    // text.
    const std::vector<std::tuple<int, const char*, std::string>> tags {
        { SF_STR_TITLE, "TITLE",
          "Pl\xc3\xbc"
          "ck T\xc3\xabst \xe2\x9c\x93" },                                                       // Plück Tëst ✓
        { SF_STR_ARTIST, "ARTIST", "Zo\xc3\xab \xc3\x98rsted" },                                 // Zoë Ørsted
        { SF_STR_ALBUM, "ALBUM", "\xe6\x9d\xb1\xe4\xba\xac Sessions" },                          // 東京 Sessions
        { SF_STR_GENRE, "GENRE", "\xc3\x89lectro" },                                             // Électro
        { SF_STR_COMMENT, "COMMENT", "na\xc3\xafve \xe2\x80\x94 caf\xc3\xa9 \xf0\x9f\x8e\xb8" }, // naïve — café 🎸
    };
    Tags written;
    for (const auto& [id, name, text] : tags)
        written.emplace_back (id, text);
    const auto input = file ("tagged.wav");
    // The tags go in through a 24-bit WAV, so every output format starts from the same input.
    writeAudio (input, signal, rate, 24, written);

    // MP3, WAV and AIFF carry them in an ID3v2 tag, the others in Vorbis comments.
    const auto id3v2 = [] (const juce::File& f, const juce::String& extension) -> TagLib::PropertyMap
    {
        const auto name = f.getFullPathName().toStdString();
        // A missing ID3v2 tag gives an empty map, which then fails every lookup below.
        if (extension == ".mp3")
        {
            TagLib::MPEG::File mpeg (name.c_str());
            EXPECT_FALSE (mpeg.hasID3v1Tag()) << "an ID3v1 tag cannot hold this text";
            return mpeg.hasID3v2Tag() ? mpeg.ID3v2Tag()->properties() : TagLib::PropertyMap();
        }
        if (extension == ".wav")
        {
            TagLib::RIFF::WAV::File wav (name.c_str());
            return wav.hasID3v2Tag() ? wav.ID3v2Tag()->properties() : TagLib::PropertyMap();
        }
        TagLib::RIFF::AIFF::File aiff (name.c_str());
        // For AIFF, TagLib's tag() is the file's ID3v2 tag, whose presence hasID3v2Tag just
        // checked.
        return aiff.hasID3v2Tag() ? aiff.tag()->properties() : TagLib::PropertyMap();
    };

    for (const auto* extension : { ".mp3", ".wav", ".aiff", ".flac", ".ogg", ".opus" })
    {
        SCOPED_TRACE (extension);
        const auto output = file (juce::String ("out") + extension);
        // The output's extension picks its format.
        render (input, output.getFileName(), { "--tail", "0" });

        const juce::String ext (extension);
        // FLAC, Ogg and Opus are read through FileRef, which reports their Vorbis comments as
        // properties.
        const auto properties = (ext == ".mp3" || ext == ".wav" || ext == ".aiff")
                                    ? id3v2 (output, ext)
                                    : TagLib::FileRef (output.getFullPathName().toRawUTF8()).file()->properties();

        for (const auto& [id, name, text] : tags)
        {
            const auto found = properties.find (name);
            ASSERT_NE (found, properties.end()) << name;
            // to8Bit(true) converts to UTF-8, so the text must come back byte for byte.
            EXPECT_EQ (found->second.toString().to8Bit (true), text) << name;
        }
        // In the three ID3v2 formats, the writing program is read back as the ENCODING property.
        if (ext == ".mp3" || ext == ".wav" || ext == ".aiff")
        {
            const auto software = properties.find ("ENCODING");
            ASSERT_NE (software, properties.end());
            EXPECT_EQ (software->second.toString().to8Bit (true).rfind ("tanglewave-render ", 0), 0u);
        }
    }
}

struct DamageCase
{
    const char* name;
    int bits;
    double keep; // the part of the file kept
    // Text that the one-line error must contain.
    const char* message;
};

TEST_F (FormatTest, DamagedAndUnsuitableFilesAreRefusedWithOneLine)
{
    // A keep of 0.6 cuts the file to 60% of its bytes, 0 keeps its first 30 bytes, and -1 leaves
    // an empty file.
    const DamageCase cases[] {
        { "cut.wav", 16, 0.6, "is truncated: its header promises" },
        { "cut.aiff", 24, 0.6, "is truncated: its header promises" },
        { "cut.flac", 24, 0.6, "a damaged or truncated file" },
        { "cut.mp3", 0, 0.6, "is truncated: it ends after" },
        { "head.wav", 16, 0.0, "cannot read" },
        { "head.flac", 16, 0.0, "cannot read" },
        { "empty.ogg", 0, -1.0, "cannot read" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto input = file (c.name);
        // The whole file is written first and then cut, so the damage always lands in a valid file
        // of that format.
        writeAudio (input, signal, rate, c.bits);
        juce::MemoryBlock bytes;
        ASSERT_TRUE (input.loadFileAsData (bytes));
        // keep 0: just the first 30 bytes of the header; below 0: nothing at all.
        const auto kept = c.keep > 0.0    ? static_cast<size_t> (c.keep * static_cast<double> (bytes.getSize()))
                          : c.keep == 0.0 ? size_t { 30 }
                                          : size_t { 0 };
        // For example, a 60% cut of a 10000-byte file keeps 6000 bytes.
        ASSERT_TRUE (input.replaceWithData (bytes.getData(), kept));

        // Each pass deletes its input at the end, so this listing holds just the damaged file; an
        // unchanged listing afterwards means no output was left.
        const auto before = listFolder (folder.get());
        const auto result = run ({ path (input), path (file ("out.wav")) });
        // Only stderr is checked. It must start with the program name, contain the expected
        // message and the file's name, and be a single line.
        const juce::String err (result.err);
        EXPECT_EQ (result.exitCode, exitFailure);
        EXPECT_TRUE (err.startsWith ("tanglewave-render: ")) << result.err;
        EXPECT_TRUE (err.contains (c.message)) << result.err;
        EXPECT_TRUE (err.contains (c.name)) << result.err;
        // The only newline must be the last character.
        EXPECT_EQ (err.indexOfChar ('\n'), err.length() - 1) << "one line: " << result.err;
        EXPECT_EQ (listFolder (folder.get()), before);
        // Removed so the next case's listing starts from an empty folder.
        input.deleteFile();
    }
}

/** Writes a RIFF chunk: its id, its size (statedFactor times the real one) and its body. */
void writeChunk (juce::MemoryOutputStream& out, const char* id, const juce::MemoryBlock& body, int statedFactor = 1)
{
    // The id is written without a terminator, exactly 4 bytes.
    out.write (id, 4);
    // JUCE writes the int little-endian, as RIFF sizes are stored. A statedFactor of 3 makes the
    // chunk claim three times the bytes it holds.
    out.writeInt (static_cast<int> (body.getSize()) * statedFactor);
    out << body;
}

/** A 16-bit stereo WAV of 1000 silent frames with the given LIST chunk body before its data
    chunk, which promises dataFactor times the audio it holds. */
juce::MemoryBlock wavWithList (const juce::MemoryBlock& list, int dataFactor = 1)
{
    juce::MemoryOutputStream format;
    // The fmt body: format 1 (PCM), 2 channels, 48000 Hz, 192000 bytes a second, 4-byte frames, 16
    // bits.
    for (const auto field : { 1, 2 }) // PCM, stereo
        format.writeShort (static_cast<short> (field));
    format.writeInt (48000);
    format.writeInt (48000 * 4);
    format.writeShort (4);
    format.writeShort (16);

    juce::MemoryOutputStream body;
    body.write ("WAVE", 4);
    writeChunk (body, "fmt ", format.getMemoryBlock());
    writeChunk (body, "LIST", list);
    // 4000 zero bytes are 1000 frames of 4 bytes each; dataFactor changes only the stated size.
    writeChunk (body, "data", juce::MemoryBlock (4000, true), dataFactor);

    juce::MemoryOutputStream riff;
    // The RIFF chunk wraps the whole body, so its size covers WAVE, fmt, LIST and data.
    writeChunk (riff, "RIFF", body.getMemoryBlock());
    return riff.getMemoryBlock();
}

/** A WAV whose title tag holds malformed UTF-8: an overlong form, a stray continuation byte, 0xFF. */
juce::MemoryBlock wavWithMalformedTitle (int dataFactor)
{
    // sizeof includes the final zero, so the INAM body is all eight bytes; the title read back
    // stops before that zero.
    const unsigned char title[] { 0xe0, 0x89, 0x9e, 0xc0, 0x80, 0xff, 'A', 0 };
    juce::MemoryOutputStream info;
    info.write ("INFO", 4);
    writeChunk (info, "INAM", juce::MemoryBlock (title, sizeof (title)));
    return wavWithList (info.getMemoryBlock(), dataFactor);
}

// libsndfile's log quotes a file's tags byte for byte; the truncation check reads that log.
TEST_F (FormatTest, MalformedUtf8InTagsIsNeverTakenForText)
{
    const auto cut = file ("odd-title.wav");
    // A dataFactor of 3 makes the data chunk claim 12000 bytes while holding 4000, the two numbers
    // the message must report.
    const auto cutBytes = wavWithMalformedTitle (3);
    ASSERT_TRUE (cut.replaceWithData (cutBytes.getData(), cutBytes.getSize()));
    const auto before = listFolder (folder.get());
    const auto refused = run ({ path (cut), path (file ("out.wav")) });
    EXPECT_EQ (refused.exitCode, exitFailure);
    EXPECT_EQ (refused.err, "tanglewave-render: '" + path (cut).toStdString() +
                                "' is truncated: its header promises 12000 bytes of audio, the file holds 4000\n");
    EXPECT_EQ (listFolder (folder.get()), before);

    // Whole, it renders, and the title's bytes travel to the output as they were.
    const auto whole = file ("odd-whole.wav");
    const auto wholeBytes = wavWithMalformedTitle (1);
    ASSERT_TRUE (whole.replaceWithData (wholeBytes.getData(), wholeBytes.getSize()));
    // With no options the default tail applies, so at least the 1000 input frames must come back.
    const auto out = render (whole, "odd-out.wav");
    EXPECT_GE (out.buffer.getNumSamples(), 1000);
    const auto title =
        std::find_if (out.tags.begin(), out.tags.end(), [] (auto& t) { return t.first == SF_STR_TITLE; });
    ASSERT_NE (title, out.tags.end());
    EXPECT_EQ (title->second, std::string ("\xe0\x89\x9e\xc0\x80\xff"
                                           "A"));
}

// Debian's libsndfile never returns from opening a file whose LIST chunk holds an entry with a
// small negative size; such a file is refused before the library sees it.
TEST_F (FormatTest, ANegativeSizeInAListChunkIsRefusedBeforeTheLibraryLoopsOnIt)
{
    // Each of these sizes must be caught with the same exact message, with nothing written.
    for (const auto size : { -8, -9, -16 })
    {
        SCOPED_TRACE (size);
        juce::MemoryOutputStream list;
        // The list type INFO, then an entry with id zzzz. The int after it is the entry's size,
        // followed by 8 zero bytes.
        list.write ("INFOzzzz", 8);
        list.writeInt (size);
        list.writeInt64 (0);

        const auto input = file ("loop.wav");
        const auto bytes = wavWithList (list.getMemoryBlock());
        ASSERT_TRUE (input.replaceWithData (bytes.getData(), bytes.getSize()));
        const auto before = listFolder (folder.get());
        const auto result = run ({ path (input), path (file ("out.wav")) });
        EXPECT_EQ (result.exitCode, exitFailure);
        EXPECT_EQ (result.err, "tanglewave-render: cannot read '" + path (input).toStdString() +
                                   "': a damaged WAV file (an entry of its LIST chunk has a negative size)\n");
        EXPECT_EQ (listFolder (folder.get()), before);
    }

    // The same entry with a size that fits is read past, as libsndfile does.
    juce::MemoryOutputStream list;
    list.write ("INFOzzzz", 8);
    // A size of 8 matches the 8 zero bytes that follow, so the entry is well formed.
    list.writeInt (8);
    list.writeInt64 (0);
    const auto input = file ("fine.wav");
    const auto bytes = wavWithList (list.getMemoryBlock());
    ASSERT_TRUE (input.replaceWithData (bytes.getData(), bytes.getSize()));
    EXPECT_GE (render (input, "fine-out.wav").buffer.getNumSamples(), 1000);
}

// What the audio file fuzzer kept: each renders or is refused with one line, and a refusal writes nothing.
TEST_F (FormatTest, FuzzInputsRenderOrAreRefusedWithOneLine)
{
    // The inputs kept for the sound_file target. An empty set would let the loop pass while
    // testing nothing.
    const auto inputs = tw::test::fuzzInputs ("sound_file");
    ASSERT_FALSE (inputs.isEmpty());

    for (const auto& input : inputs)
    {
        SCOPED_TRACE (input.getFileName());
        const auto out = file ("out.wav");
        const auto result = run ({ path (input), path (out), "--tail", "0" });

        // A fuzz input may be accepted, and then its output must read back. Otherwise the refusal
        // must be one line with exitFailure and leave the folder empty.
        if (result.exitCode == 0)
        {
            EXPECT_TRUE (readAudio (out).has_value());
        }
        else
        {
            const juce::String err (result.err);
            EXPECT_EQ (result.exitCode, exitFailure);
            EXPECT_TRUE (err.startsWith ("tanglewave-render: ")) << result.err;
            EXPECT_EQ (err.indexOfChar ('\n'), err.length() - 1) << "one line: " << result.err;
            EXPECT_TRUE (listFolder (folder.get()).isEmpty());
        }
        // Deleted so each input starts from an empty folder.
        out.deleteFile();
    }
}

TEST_F (FormatTest, MoreThanTwoChannelsAreRefusedInEveryFormat)
{
    for (const auto* name : { "three.wav", "six.flac", "four.ogg" })
    {
        SCOPED_TRACE (name);
        // The channel count comes from the name: three gives 3, six gives 6, and any other name 4.
        const auto numChannels = juce::String (name).startsWith ("three") ? 3
                                 : juce::String (name).startsWith ("six") ? 6
                                                                          : 4;
        const auto input = file (name);
        writeAudio (input, makeTestSignal (numChannels, 4800, rate), rate, 16);

        const auto result = run ({ path (input), path (file ("out.wav")) });
        EXPECT_EQ (result.exitCode, exitFailure);
        // The message must name the file and its exact channel count, and no output file may be
        // created.
        EXPECT_EQ (result.err, "tanglewave-render: '" + path (input).toStdString() + "' has " +
                                   std::to_string (numChannels) +
                                   " channels; only mono and stereo files can be rendered\n");
        EXPECT_FALSE (file ("out.wav").exists());
        input.deleteFile();
    }
}

} // namespace
} // namespace tw::render::test
