#pragma once

#include "Outcome.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

struct sf_private_tag;

namespace tw::render
{
/** A format OUTPUT can be written in, chosen by the file's extension. */
struct OutputFormat
{
    const char* name;
    /** The first one is the name --format takes. */
    std::vector<const char*> extensions;
    int container;          // libsndfile's major format
    int codec;              // for a lossy format its libsndfile subtype, else 0 (linear PCM or float)
    int defaultBits;        // 0 for a lossy format
    std::vector<int> bits;  // the --bits it takes; 32 is float
    std::vector<int> rates; // the sample rates it can hold; empty: any

    [[nodiscard]] bool isLossy() const noexcept { return codec != 0; }
    [[nodiscard]] bool holdsRate (double sampleRate) const;
    /** The rate this format would carry audio of sampleRate at: the lowest it holds at or above
        it, else the highest; sampleRate itself when it holds that. */
    [[nodiscard]] int nearestRate (double sampleRate) const;
    [[nodiscard]] juce::String describeRates() const;
};

/** The output formats, in the order the help lists them. */
[[nodiscard]] const std::vector<OutputFormat>& outputFormats();

/** The format for an extension, with or without the dot, in any case; nullptr when none. */
[[nodiscard]] const OutputFormat* findOutputFormat (const juce::String& extension);

/** "wav, aif, aiff, ..." */
[[nodiscard]] juce::String listOutputExtensions();

/** The text tags a file carries (libsndfile's SF_STR_ ids), as UTF-8. */
using Metadata = std::vector<std::pair<int, std::string>>;

/** What the files this tool writes name as their writing program. */
[[nodiscard]] std::string softwareTag();

struct SoundFileCloser
{
    void operator() (sf_private_tag* file) const noexcept;
};

using SoundFileHandle = std::unique_ptr<sf_private_tag, SoundFileCloser>;

/** An audio file read from start to end in frames of interleaved floats. */
class SoundFileReader
{
public:
    /** Opens the file and checks that it is audio this tool can render; path is named in messages. */
    static Outcome open (const juce::File& file, const juce::String& path, std::unique_ptr<SoundFileReader>& reader);

    [[nodiscard]] int getNumChannels() const noexcept { return numChannels; }
    [[nodiscard]] double getSampleRate() const noexcept { return sampleRate; }
    /** The length the file states, when it states one. */
    [[nodiscard]] std::optional<juce::int64> getStatedLength() const noexcept { return statedLength; }
    [[nodiscard]] const Metadata& getMetadata() const noexcept { return metadata; }

    /** Reads up to numFrames frames into interleaved; fewer at the end of the audio. */
    int read (float* interleaved, int numFrames);

    /** After the last frame: why the audio ended before the file said it would, or nothing. */
    [[nodiscard]] Outcome checkEnd (juce::int64 framesRead) const;

private:
    SoundFileReader (SoundFileHandle, juce::String path);

    SoundFileHandle handle;
    juce::String path;
    int numChannels = 0;
    double sampleRate = 0.0;
    std::optional<juce::int64> statedLength;
    bool isMpeg = false;
    Metadata metadata;
};

/** An audio file written in frames of interleaved floats; integer samples are clipped, not wrapped. */
class SoundFileWriter
{
public:
    /** Creates file; path and the folder are named in messages. */
    /** quality, 0 (smallest) to 1 (best), sets a lossy format's variable bit rate. */
    static Outcome create (const juce::File& file, const juce::String& path, const OutputFormat& format, int bits,
                           double quality, int numChannels, double sampleRate, const Metadata& metadata,
                           std::unique_ptr<SoundFileWriter>& writer);

    bool write (const float* interleaved, int numFrames);
    /** Completes the file; false when the last of it could not be written. */
    bool close();

private:
    explicit SoundFileWriter (SoundFileHandle);

    SoundFileHandle handle;
};

/** The frames in a file that libsndfile reads, or nothing when it cannot be opened. */
[[nodiscard]] std::optional<juce::int64> countFrames (const juce::File& file);

} // namespace tw::render
