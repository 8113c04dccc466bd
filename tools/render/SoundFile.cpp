#include "SoundFile.h"

#include <qmrk_gui/qmrk_gui.h>
#include <sndfile.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstring>
#include <string_view>

namespace tw::render
{
namespace
{
// Which tags a copy carries over. The writing program's own tag is not one of them.
constexpr std::array copiedTags { SF_STR_TITLE, SF_STR_COPYRIGHT, SF_STR_ARTIST,      SF_STR_COMMENT, SF_STR_DATE,
                                  SF_STR_ALBUM, SF_STR_LICENSE,   SF_STR_TRACKNUMBER, SF_STR_GENRE };

constexpr int mpegFrameLength = 1152;

int pcmSubtype (int bits)
{
    return bits == 16 ? SF_FORMAT_PCM_16 : bits == 24 ? SF_FORMAT_PCM_24 : SF_FORMAT_FLOAT;
}

/** libsndfile's message without its "Error : " and closing full stop. */
juce::String describeError (SNDFILE* file)
{
    const auto* message = sf_strerror (file);
    if (message == nullptr || !qmrk_gui::isValidUtf8Text (message, std::strlen (message)))
        return "no readable reason given";

    auto text = juce::String::fromUTF8 (message).trim();
    for (const auto* prefix : { "Error : ", "System error : " })
        if (text.startsWithIgnoreCase (prefix))
            text = text.substring (juce::String (prefix).length());
    return text.trimCharactersAtEnd (".").trim();
}

/** Bytes that a WAV or AIFF header promises for the audio, and what the file holds, when the
    header promises more: libsndfile then plays what is there and notes the shortfall in its log. */
std::optional<std::pair<juce::int64, juce::int64>> promisedBeyondTheEnd (SNDFILE* file)
{
    std::array<char, 16384> log {};
    sf_command (file, SFC_GET_LOG_INFO, log.data(), static_cast<int> (log.size()));
    log.back() = 0;

    // The log quotes the file's own bytes (tag texts, chunk names), so it is read as bytes: a
    // crafted file's malformed UTF-8 never becomes a juce::String.
    const auto number = [] (std::string_view text) -> std::optional<juce::int64>
    {
        text.remove_prefix (std::min (text.find_first_not_of (' '), text.size()));
        juce::int64 value = 0;
        const auto [end, error] = std::from_chars (text.data(), text.data() + text.size(), value);
        return (error == std::errc() && end != text.data()) ? std::optional<juce::int64> (value) : std::nullopt;
    };

    std::string_view rest (log.data());

    while (!rest.empty())
    {
        const auto lineEnd = std::min (rest.find ('\n'), rest.size());
        auto line = rest.substr (0, lineEnd);
        rest.remove_prefix (std::min (lineEnd + 1, rest.size()));

        line.remove_prefix (std::min (line.find_first_not_of (" \t"), line.size()));
        if (line.substr (0, 6) != "data :" && line.substr (0, 6) != "SSND :")
            continue;

        constexpr std::string_view shouldBe = "(should be ";
        const auto at = line.find (shouldBe);
        if (at == std::string_view::npos)
            continue;

        const auto stated = number (line.substr (6, at - 6));
        const auto actual = number (line.substr (at + shouldBe.size()));
        if (stated && actual && *stated > *actual)
            return std::make_pair (*stated, *actual);
    }
    return std::nullopt;
}
/** True when a RIFF file has a LIST chunk entry whose size, read as a signed number, is negative.
    No genuine file has one (the LIST would be over 2 GiB), and Debian's libsndfile (1.2.0) steps
    backwards through such a chunk and never returns from opening the file. */
bool hasNegativeListEntry (const juce::File& file)
{
    juce::FileInputStream in (file);
    if (in.failedToOpen())
        return false;

    char riff[12] {};
    if (in.read (riff, 12) != 12 || std::string_view (riff + 8, 4) != "WAVE")
        return false;

    const std::string_view form (riff, 4);
    const auto bigEndian = form == "RIFX";
    if (!bigEndian && form != "RIFF" && form != "RF64")
        return false;

    const auto readHeader = [&in, bigEndian] (char (&id)[4], juce::uint32& size)
    {
        char bytes[8];
        if (in.read (bytes, 8) != 8)
            return false;
        std::copy (bytes, bytes + 4, id);
        size = bigEndian ? juce::ByteOrder::bigEndianInt (bytes + 4) : juce::ByteOrder::littleEndianInt (bytes + 4);
        return true;
    };

    constexpr juce::uint32 negative = 0x80000000u;
    int budget = 100000; // chunks and entries, far more than any real file has; bounds this scan's own time

    char id[4];
    juce::uint32 size = 0;
    while (--budget > 0 && readHeader (id, size))
    {
        const auto start = in.getPosition();
        if (std::string_view (id, 4) == "LIST")
        {
            // Walked as libsndfile walks it: "INFO" and "adtl" are bare markers, every other
            // entry has a size, and the entries run to the end of the chunk.
            const auto end = start + static_cast<juce::int64> (size);
            while (--budget > 0 && in.getPosition() + 4 <= end)
            {
                char marker[4];
                if (in.read (marker, 4) != 4)
                    return false;
                const std::string_view name (marker, 4);
                if (name == "INFO" || name == "adtl")
                    continue;

                char sizeBytes[4];
                if (in.read (sizeBytes, 4) != 4)
                    return false;
                const auto entrySize = bigEndian ? juce::ByteOrder::bigEndianInt (sizeBytes)
                                                 : juce::ByteOrder::littleEndianInt (sizeBytes);
                if (entrySize >= negative)
                    return true;
                in.setPosition (in.getPosition() + static_cast<juce::int64> (entrySize + (entrySize & 1u)));
            }
        }

        // RF64's sizes of 0xFFFFFFFF live elsewhere; nothing past such a chunk is looked at.
        if (size == 0xffffffffu || !in.setPosition (start + static_cast<juce::int64> (size) + (size & 1u)))
            break;
    }
    return false;
}
} // namespace

//==============================================================================
bool OutputFormat::holdsRate (double sampleRate) const
{
    return rates.empty() || std::find (rates.begin(), rates.end(), juce::roundToInt (sampleRate)) != rates.end();
}

int OutputFormat::nearestRate (double sampleRate) const
{
    if (holdsRate (sampleRate) || rates.empty())
        return juce::roundToInt (sampleRate);
    for (const auto rate : rates)
        if (rate >= sampleRate)
            return rate;
    return rates.back();
}

juce::String OutputFormat::describeRates() const
{
    juce::StringArray names;
    for (const auto rate : rates)
        names.add (juce::String (rate));
    const auto last = names[names.size() - 1];
    names.remove (names.size() - 1);
    return (names.isEmpty() ? last : names.joinIntoString (", ") + " or " + last) + " Hz";
}

const std::vector<OutputFormat>& outputFormats()
{
    static const std::vector<OutputFormat> formats {
        { "WAV", { "wav" }, SF_FORMAT_WAV, 0, 32, { 16, 24, 32 }, {} },
        { "AIFF", { "aiff", "aif" }, SF_FORMAT_AIFF, 0, 24, { 16, 24 }, {} },
        { "FLAC", { "flac" }, SF_FORMAT_FLAC, 0, 24, { 16, 24 }, {} },
        { "Ogg Vorbis", { "ogg", "oga" }, SF_FORMAT_OGG, SF_FORMAT_VORBIS, 0, {}, {} },
        { "Opus", { "opus" }, SF_FORMAT_OGG, SF_FORMAT_OPUS, 0, {}, { 8000, 12000, 16000, 24000, 48000 } },
        { "MP3",
          { "mp3" },
          SF_FORMAT_MPEG,
          SF_FORMAT_MPEG_LAYER_III,
          0,
          {},
          { 8000, 11025, 12000, 16000, 22050, 24000, 32000, 44100, 48000 } },
    };
    return formats;
}

const OutputFormat* findOutputFormat (const juce::String& extension)
{
    const auto wanted = extension.trimCharactersAtStart (".").toLowerCase();
    for (const auto& format : outputFormats())
        for (const auto* name : format.extensions)
            if (wanted == name)
                return &format;
    return nullptr;
}

juce::String listOutputExtensions()
{
    juce::StringArray names;
    for (const auto& format : outputFormats())
        for (const auto* name : format.extensions)
            names.add (name);
    return names.joinIntoString (", ");
}

void SoundFileCloser::operator() (SNDFILE* file) const noexcept
{
    sf_close (file);
}

//==============================================================================
SoundFileReader::SoundFileReader (SoundFileHandle h, juce::String p)
    : handle (std::move (h))
    , path (std::move (p))
{
}

Outcome SoundFileReader::open (const juce::File& file, const juce::String& path,
                               std::unique_ptr<SoundFileReader>& reader)
{
    const auto cannotRead = "cannot read " + quoted (path) + ": ";

    if (file.isDirectory())
        return Failure { cannotRead + "it is a folder" };
    if (!file.existsAsFile())
        return Failure { cannotRead + "no such file" };
    if (!file.hasReadAccess())
        return Failure { cannotRead + "permission denied" };

    if (hasNegativeListEntry (file))
        return Failure { cannotRead + "a damaged WAV file (an entry of its LIST chunk has a negative size)" };

    SF_INFO info {};
    SoundFileHandle handle (sf_open (file.getFullPathName().toRawUTF8(), SFM_READ, &info));
    if (handle == nullptr)
    {
        const auto error = sf_error (nullptr);
        if (error == SF_ERR_UNRECOGNISED_FORMAT)
            return Failure { cannotRead + "not audio in a format this tool reads (WAV, AIFF, FLAC, Ogg Vorbis, Opus, "
                                          "MP3, ...)" };
        return Failure { cannotRead + "a damaged or unsupported audio file (" + describeError (nullptr) + ")" };
    }

    if (info.channels != 1 && info.channels != 2)
        return Failure { quoted (path) + " has " + juce::String (info.channels) +
                         " channels; only mono and stereo files can be rendered" };

    if (!(info.samplerate >= minSampleRate && info.samplerate <= maxSampleRate))
        return Failure { quoted (path) + " has a sample rate of " + juce::String (info.samplerate) +
                         " Hz; supported are " + juce::String (minSampleRate) + " to " + juce::String (maxSampleRate) +
                         " Hz" };

    if (const auto promised = promisedBeyondTheEnd (handle.get()))
        return Failure { quoted (path) + " is truncated: its header promises " + juce::String (promised->first) +
                         " bytes of audio, the file holds " + juce::String (promised->second) };

    reader.reset (new SoundFileReader (std::move (handle), path));
    reader->numChannels = info.channels;
    reader->sampleRate = info.samplerate;
    reader->isMpeg = (info.format & SF_FORMAT_TYPEMASK) == SF_FORMAT_MPEG;
    // Streams whose length is not in their headers report the largest count there is.
    if (info.frames >= 0 && info.frames < SF_COUNT_MAX)
        reader->statedLength = info.frames;

    for (const auto tag : copiedTags)
        if (const auto* text = sf_get_string (reader->handle.get(), tag); text != nullptr && *text != 0)
            reader->metadata.emplace_back (tag, text);

    return std::nullopt;
}

int SoundFileReader::read (float* interleaved, int numFrames)
{
    return static_cast<int> (sf_readf_float (handle.get(), interleaved, numFrames));
}

Outcome SoundFileReader::checkEnd (juce::int64 framesRead) const
{
    if (sf_error (handle.get()) != SF_ERR_NO_ERROR)
        return Failure { "cannot read " + quoted (path) + " after " + juce::String (framesRead) +
                         " samples: a damaged or truncated file (" + describeError (handle.get()) + ")" };

    if (!statedLength)
    {
        if (framesRead == 0)
            return Failure { "cannot read " + quoted (path) + ": no audio could be decoded from it" };
        return std::nullopt;
    }

    // An MP3 without a length tag states one estimated from its size and first frame's bit rate.
    const auto allowance =
        isMpeg ? juce::jmax (static_cast<juce::int64> (2 * mpegFrameLength), *statedLength / 100) : juce::int64 { 0 };
    if (framesRead + allowance < *statedLength)
        return Failure { quoted (path) + " is truncated: it ends after " + juce::String (framesRead) + " of its " +
                         juce::String (*statedLength) + " samples" };

    return std::nullopt;
}

std::string softwareTag()
{
    return std::string (toolName) + " " + TW_VERSION_STRING;
}

//==============================================================================
SoundFileWriter::SoundFileWriter (SoundFileHandle h)
    : handle (std::move (h))
{
}

Outcome SoundFileWriter::create (const juce::File& file, const juce::String& path, const OutputFormat& format, int bits,
                                 double quality, int numChannels, double sampleRate, const Metadata& metadata,
                                 std::unique_ptr<SoundFileWriter>& writer)
{
    SF_INFO info {};
    info.samplerate = juce::roundToInt (sampleRate);
    info.channels = numChannels;
    info.format = format.container | (format.isLossy() ? format.codec : pcmSubtype (bits));

    SoundFileHandle handle (sf_open (file.getFullPathName().toRawUTF8(), SFM_WRITE, &info));
    if (handle == nullptr)
        return Failure { "cannot write " + quoted (path) + ": cannot create a file in " +
                         quoted (file.getParentDirectory().getFullPathName()) + " (" + describeError (nullptr) + ")" };

    // A PEAK chunk carries the time of writing: without it the same render gives the same bytes.
    sf_command (handle.get(), SFC_SET_ADD_PEAK_CHUNK, nullptr, SF_FALSE);
    // Clipped rather than wrapped around; this conversion also scales by a power of two, so a
    // sample on the format's grid is stored exactly.
    sf_command (handle.get(), SFC_SET_CLIPPING, nullptr, SF_TRUE);

    if (format.isLossy())
    {
        // Variable bit rate throughout; libsndfile counts compression, the inverse of quality.
        if (format.container == SF_FORMAT_MPEG)
        {
            int mode = SF_BITRATE_MODE_VARIABLE;
            sf_command (handle.get(), SFC_SET_BITRATE_MODE, &mode, sizeof (mode));
        }
        const auto q = juce::jlimit (0.0, 1.0, quality);
        auto compression = 1.0 - q;
        if (format.codec == SF_FORMAT_OPUS)
        {
            // libsndfile spreads Opus over 6 to 512 kb/s in a straight line, so that the middle of
            // the scale is already far beyond what music needs. Quality doubles the bit rate every
            // third of the scale instead: 32 kb/s at 0, about 128 at 0.67, 256 at 1.
            constexpr double lowest = 6.0, highest = 512.0;
            const auto kilobits = 32.0 * std::exp2 (3.0 * q);
            compression = 1.0 - (kilobits - lowest) / (highest - lowest);
        }
        sf_command (handle.get(), SFC_SET_COMPRESSION_LEVEL, &compression, sizeof (compression));
    }

    // Tags go in before the first sample: some formats write them at the head of the file. A tag
    // the format has no place for is refused and left out.
    for (const auto& [tag, text] : metadata)
        sf_set_string (handle.get(), tag, text.c_str());
    sf_set_string (handle.get(), SF_STR_SOFTWARE, softwareTag().c_str());

    writer.reset (new SoundFileWriter (std::move (handle)));
    return std::nullopt;
}

bool SoundFileWriter::write (const float* interleaved, int numFrames)
{
    return sf_writef_float (handle.get(), interleaved, numFrames) == numFrames;
}

bool SoundFileWriter::close()
{
    sf_write_sync (handle.get());
    const auto ok = sf_error (handle.get()) == SF_ERR_NO_ERROR;
    return sf_close (handle.release()) == 0 && ok;
}

std::optional<juce::int64> countFrames (const juce::File& file)
{
    SF_INFO info {};
    const SoundFileHandle handle (sf_open (file.getFullPathName().toRawUTF8(), SFM_READ, &info));
    if (handle == nullptr)
        return std::nullopt;
    return info.frames;
}

} // namespace tw::render
