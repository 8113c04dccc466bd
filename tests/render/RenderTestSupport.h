#pragma once

#include "AudioTestUtils.h"
#include "Renderer.h"
#include "TestHelpers.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace tw::render::test
{
struct RunResult
{
    int exitCode = -1;
    std::string out;
    std::string err;
};

/** Runs the renderer in this process. */
RunResult run (const juce::StringArray& args, const RunContext& context = {});

/** Text tags as libsndfile names them (SF_STR_TITLE, ...), UTF-8. */
using Tags = std::vector<std::pair<int, std::string>>;

struct Audio
{
    juce::AudioBuffer<float> buffer;
    double sampleRate = 0.0;
    int bitsPerSample = 0; // 0 for a lossy format
    bool isFloat = false;
    int format = 0; // libsndfile's major format and subtype
    juce::String formatName;
    Tags tags;
};

/** Reads any file libsndfile reads. */
[[nodiscard]] std::optional<Audio> readAudio (const juce::File& file);

/** Writes through libsndfile in the format the extension names: .wav (32 bits are float), .aif/.aiff,
    .flac, .ogg, .opus or .mp3 (bits ignored for the lossy ones). */
void writeAudio (const juce::File& file, const juce::AudioBuffer<float>& buffer, double sampleRate, int bits = 32,
                 const Tags& tags = {});

/** Decaying tone bursts with a different pitch on every channel, peaks below 0.5. */
[[nodiscard]] juce::AudioBuffer<float> makeTestSignal (int numChannels, int numSamples, double sampleRate);

using ::tw::test::maxDifference;

/** Every file in the folder, hidden ones included, as sorted names. */
[[nodiscard]] juce::StringArray listFolder (const juce::File& folder);

[[nodiscard]] juce::String path (const juce::File& file);

/** Renders input into folder/outName with the given options (an existing output is replaced);
    fails the test unless the render succeeds and writes a readable file. */
[[nodiscard]] Audio renderOrFail (const juce::File& folder, const juce::File& input, const juce::String& outName,
                                  juce::StringArray options);

/** The tail the effect reports for the "Default" preset at this rate, in whole samples (rounded
    up): what a render without --tail appends. */
[[nodiscard]] int defaultTailSamples (double sampleRate);

} // namespace tw::render::test
