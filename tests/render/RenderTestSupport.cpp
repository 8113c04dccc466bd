/*
 * Shared helpers for the render tests. A global gtest environment points HOME and XDG_CONFIG_HOME
 * at a temporary folder before the first test and removes that folder after the last one. run
 * calls the renderer in this process and captures its exit code and both text streams. readAudio
 * and writeAudio move audio, format details and text tags through libsndfile. makeTestSignal
 * builds a repeatable input. renderOrFail chains run and readAudio: it puts the input and output
 * paths ahead of the caller's options, then reads back the written file.
 */
#include "PluginProcessor.h"
#include "RenderTestSupport.h"

#include <gtest/gtest.h>
#include <sndfile.h>

#include <cstdlib>
#include <sstream>

namespace tw::render::test
{
namespace
{
/** The processor looks for user presets under HOME/XDG_CONFIG_HOME: keep it in a folder of ours. */
class IsolatedConfigEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        // The folder lives as long as the environment, and TearDown deletes it only after every
        // test has finished.
        home = std::make_unique<tw::test::TempFolder>();
        const auto config = home->get().getChildFile (".config");
        config.createDirectory();
        ::setenv ("HOME", home->get().getFullPathName().toRawUTF8(), 1);
        ::setenv ("XDG_CONFIG_HOME", config.getFullPathName().toRawUTF8(), 1);
    }

    void TearDown() override { home.reset(); }

private:
    std::unique_ptr<tw::test::TempFolder> home;
};

// gtest takes ownership of the environment. Registering it during static initialisation makes
// SetUp run before any test. The returned pointer is never read.
[[maybe_unused]] const auto* const isolatedConfig =
    ::testing::AddGlobalTestEnvironment (new IsolatedConfigEnvironment());
} // namespace

RunResult run (const juce::StringArray& args, const RunContext& context)
{
    std::ostringstream out, err;
    RunResult result;
    // runRenderer writes into these string streams rather than the process streams, so tests can
    // search the text.
    result.exitCode = runRenderer (args, out, err, context);
    result.out = out.str();
    result.err = err.str();
    return result;
}

std::optional<Audio> readAudio (const juce::File& file)
{
    SF_INFO info {};
    SNDFILE* handle = sf_open (file.getFullPathName().toRawUTF8(), SFM_READ, &info);
    if (handle == nullptr)
        return std::nullopt;

    Audio audio;
    audio.sampleRate = info.samplerate;
    audio.format = info.format;
    // Only 16-, 24- and 32-bit PCM and float subtypes get a bit depth. Any other subtype, such as
    // Vorbis or Opus, leaves bitsPerSample at 0.
    const auto subtype = info.format & SF_FORMAT_SUBMASK;
    audio.isFloat = subtype == SF_FORMAT_FLOAT;
    audio.bitsPerSample = subtype == SF_FORMAT_PCM_16                                   ? 16
                          : subtype == SF_FORMAT_PCM_24                                 ? 24
                          : (subtype == SF_FORMAT_PCM_32 || subtype == SF_FORMAT_FLOAT) ? 32
                                                                                        : 0;
    SF_FORMAT_INFO formatInfo {};
    formatInfo.format = info.format & SF_FORMAT_TYPEMASK;
    // Format info is a library-wide query, so it takes no handle. If the query fails, formatName
    // stays empty.
    if (sf_command (nullptr, SFC_GET_FORMAT_INFO, &formatInfo, sizeof (formatInfo)) == 0)
        audio.formatName = formatInfo.name;

    // Every string tag the file carries is collected as a (tag, text) pair, in ascending tag
    // order.
    for (int tag = SF_STR_FIRST; tag <= SF_STR_LAST; ++tag)
        if (const auto* text = sf_get_string (handle, tag); text != nullptr)
            audio.tags.emplace_back (tag, text);

    // Decoded to the end: a stream may not know its length beforehand.
    std::vector<float> interleaved;
    std::vector<float> block (static_cast<size_t> (4096 * info.channels));
    // n counts frames, so n * channels floats are valid. For example, a final stereo read of 100
    // frames copies 200 floats.
    for (sf_count_t n; (n = sf_readf_float (handle, block.data(), 4096)) > 0;)
        interleaved.insert (interleaved.end(), block.begin(), block.begin() + n * info.channels);
    sf_close (handle);

    // Frame i of channel ch sits at index i * channels + ch. For example, stereo frame 3 of the
    // right channel is index 7.
    const auto numFrames = static_cast<int> (interleaved.size() / static_cast<size_t> (info.channels));
    audio.buffer.setSize (info.channels, numFrames);
    for (int ch = 0; ch < info.channels; ++ch)
        for (int i = 0; i < numFrames; ++i)
            audio.buffer.setSample (ch, i, interleaved[static_cast<size_t> (i * info.channels + ch)]);
    return audio;
}

void writeAudio (const juce::File& file, const juce::AudioBuffer<float>& buffer, double sampleRate, int bits,
                 const Tags& tags)
{
    // An earlier file at this path is removed so the write starts from nothing.
    file.deleteFile();
    // Any bits value other than 16 or 24 selects float, so the default of 32 writes floating-point
    // samples.
    const auto pcm = bits == 16 ? SF_FORMAT_PCM_16 : bits == 24 ? SF_FORMAT_PCM_24 : SF_FORMAT_FLOAT;

    SF_INFO info {};
    info.samplerate = juce::roundToInt (sampleRate);
    info.channels = buffer.getNumChannels();
    if (file.hasFileExtension ("aif;aiff"))
        info.format = SF_FORMAT_AIFF | pcm;
    else if (file.hasFileExtension ("flac"))
        info.format = SF_FORMAT_FLAC | pcm;
    else if (file.hasFileExtension ("ogg"))
        info.format = SF_FORMAT_OGG | SF_FORMAT_VORBIS;
    else if (file.hasFileExtension ("opus"))
        info.format = SF_FORMAT_OGG | SF_FORMAT_OPUS;
    else if (file.hasFileExtension ("mp3"))
        info.format = SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III;
    else
        info.format = SF_FORMAT_WAV | pcm;

    SNDFILE* handle = sf_open (file.getFullPathName().toRawUTF8(), SFM_WRITE, &info);
    // A fatal assertion in a helper returns from writeAudio only. The calling test goes on and
    // fails later on the missing file.
    ASSERT_NE (handle, nullptr) << file.getFullPathName() << ": " << sf_strerror (nullptr);
    // With clipping on, libsndfile scales floats to integers by a power of two: a sample on the
    // format's grid is stored exactly (its plain conversion may store one step less).
    sf_command (handle, SFC_SET_CLIPPING, nullptr, SF_TRUE);
    // Tags must be set before the audio is written. Each tag that is refused is reported by its
    // number.
    for (const auto& [tag, text] : tags)
        EXPECT_EQ (sf_set_string (handle, tag, text.c_str()), 0) << tag;

    std::vector<float> interleaved (static_cast<size_t> (buffer.getNumSamples() * info.channels));
    for (int ch = 0; ch < info.channels; ++ch)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            interleaved[static_cast<size_t> (i * info.channels + ch)] = buffer.getSample (ch, i);
    // The count is in frames, so it is compared with the samples per channel and not the
    // interleaved total.
    EXPECT_EQ (sf_writef_float (handle, interleaved.data(), buffer.getNumSamples()), buffer.getNumSamples());
    EXPECT_EQ (sf_close (handle), 0);
}

juce::AudioBuffer<float> makeTestSignal (int numChannels, int numSamples, double sampleRate)
{
    juce::AudioBuffer<float> buffer (numChannels, numSamples);
    // Bursts restart every 50 ms, which is 2205 samples at 44100 Hz. jmax keeps the length at
    // least 1 at very low rates.
    const auto burstLength = juce::jmax (1, static_cast<int> (sampleRate * 0.05));

    for (int ch = 0; ch < numChannels; ++ch)
    {
        // Each channel gets its own pitch: 257 Hz for channel 0, 477 Hz for channel 1, and so on.
        const auto frequency = 220.0 * (ch + 1) + 37.0;
        auto* data = buffer.getWritePointer (ch);
        for (int i = 0; i < numSamples; ++i)
        {
            const auto t = i / sampleRate;
            // The envelope restarts at 1 at each burst and decays with a time constant of a fifth
            // of the burst. It reaches about e^-5 (about 0.007) at the burst's end.
            const auto envelope = std::exp (-static_cast<double> (i % burstLength) / (0.2 * burstLength));
            data[i] =
                static_cast<float> (0.45 * envelope * std::sin (juce::MathConstants<double>::twoPi * frequency * t));
        }
    }
    return buffer;
}

juce::StringArray listFolder (const juce::File& folder)
{
    juce::StringArray names;
    for (const auto& file : folder.findChildFiles (juce::File::findFilesAndDirectories, false, "*"))
        names.add (file.getFileName());
    // The sort is case-sensitive, so the order is fixed and tests can compare it with a literal
    // list.
    names.sort (false);
    return names;
}

juce::String path (const juce::File& file)
{
    return file.getFullPathName();
}

Audio renderOrFail (const juce::File& folder, const juce::File& input, const juce::String& outName,
                    juce::StringArray options)
{
    const auto output = folder.getChildFile (outName);
    // Deleting first means a stale output cannot be read back as this render's result if the
    // render writes nothing.
    output.deleteFile();
    // Input and output become the first two positional arguments, ahead of the caller's options.
    options.insert (0, path (input));
    options.insert (1, path (output));
    const auto result = run (options);
    EXPECT_EQ (result.exitCode, 0) << result.err;
    auto audio = readAudio (output);
    EXPECT_TRUE (audio.has_value()) << "no readable output for " << options.joinIntoString (" ");
    // On failure an empty Audio is returned so the test can go on after the recorded failure.
    return audio ? std::move (*audio) : Audio {};
}

int defaultTailSamples (double sampleRate)
{
    PluginProcessor processor;
    processor.prepareToPlay (sampleRate, 512);
    // The tail is read from a freshly prepared processor and rounded up. For example, 0.25 s at
    // 22050 Hz gives 5512.5, which becomes 5513.
    return static_cast<int> (std::ceil (processor.getTailLengthSeconds() * sampleRate));
}

} // namespace tw::render::test
