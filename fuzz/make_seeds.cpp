// Writes seed corpora for the fuzzers: state blobs for setState, preset files for loadState, short
// audio files in every format the renderer reads, and settings files.
#include "FactoryLibrary.h"
#include "FuzzSupport.h"

#include <sndfile.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace
{
// For each factory preset, its raw bytes become a loadState seed and, when the processor accepts
// them, the state it then writes becomes a setState seed; the shared index makes preset_k and
// state_k come from the same preset, and a refused preset leaves a gap in the state numbers.
void writePresetsAndStates (const juce::File& stateDir, const juce::File& presetDir)
{
    auto& p = tw::fuzz::processor();
    int index = 0;

    for (const auto& category : FactoryLibrary::get())
        for (const auto& preset : category.presets)
        {
            const juce::MemoryBlock scrambled (preset.data, static_cast<size_t> (preset.sizeInBytes));
            presetDir.getChildFile ("preset_" + juce::String (index))
                .replaceWithData (scrambled.getData(), scrambled.getSize());

            if (p.loadState (scrambled, false))
            {
                juce::MemoryBlock blob;
                // The flag alternates with the index, true for even and false for odd, so both
                // forms of the blob appear among the seeds.
                p.getState (blob, (index % 2) == 0);
                stateDir.getChildFile ("state_" + juce::String (index))
                    .replaceWithData (blob.getData(), blob.getSize());
            }
            ++index;
        }
}

/** A few hundred frames of a tone with a title, small enough for the fuzzer to mutate well. */
bool writeAudio (const juce::File& file, int format, int channels, int sampleRate)
{
    // 600 frames at 44100 Hz last under 14 ms, keeping each seed a few kilobytes.
    constexpr int frames = 600;
    SF_INFO info {};
    info.samplerate = sampleRate;
    info.channels = channels;
    info.format = format;

    auto* handle = sf_open (file.getFullPathName().toRawUTF8(), SFM_WRITE, &info);
    if (handle == nullptr)
        return false;

    sf_set_string (handle, SF_STR_TITLE, "seed");
    std::vector<float> samples (static_cast<size_t> (frames * channels));
    // i / channels is the frame index, so all channels of a frame hold the same sample.
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = 0.5f * std::sin (0.05f * static_cast<float> (i / static_cast<size_t> (channels)));
    const auto written = sf_writef_float (handle, samples.data(), frames);
    // Fails unless all 600 frames were written and the file closed.
    return sf_close (handle) == 0 && written == frames;
}

bool writeAudioSeeds (const juce::File& dir)
{
    struct Seed
    {
        const char* name;
        int format, channels, rate;
    };
    // One seed per container and codec; channel count and rate vary so both mono and stereo and
    // both rates are covered.
    const Seed seeds[] {
        { "mono16.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1, 44100 },
        { "float.wav", SF_FORMAT_WAV | SF_FORMAT_FLOAT, 2, 48000 },
        { "pcm24.aiff", SF_FORMAT_AIFF | SF_FORMAT_PCM_24, 2, 44100 },
        { "pcm16.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 2, 48000 },
        { "vorbis.ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS, 2, 44100 },
        { "opus.opus", SF_FORMAT_OGG | SF_FORMAT_OPUS, 1, 48000 },
        { "layer3.mp3", SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III, 2, 44100 },
    };

    auto ok = true;
    for (const auto& seed : seeds)
        ok = writeAudio (dir.getChildFile (seed.name), seed.format, seed.channels, seed.rate) && ok;
    return ok;
}

void writeSettingsSeeds (const juce::File& dir)
{
    // Three shapes: a bare element, one with a declaration, an extra attribute and a child, and
    // one with a different root element.
    dir.getChildFile ("plain").replaceWithText ("<Settings zoom=\"150\"/>\n");
    dir.getChildFile ("declared")
        .replaceWithText ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Settings zoom=\"200\" theme=\"dark\">\n  "
                          "<Recent/>\n</Settings>\n");
    dir.getChildFile ("foreign").replaceWithText ("<Preferences zoom=\"125\"/>\n");
}
} // namespace

/** What people type into a host's generic editor, in the forms the parameters show. */
void writeHostTextSeeds (const juce::File& dir)
{
    // The last entry is two adjacent literals joined by the compiler; the split keeps the hex
    // escape from swallowing the digits that follow it.
    const char* const texts[] = { "632 Hz",
                                  "0,7 kHz",
                                  "-6 dB",
                                  "+3.8 dB",
                                  "20 %",
                                  "250 ms",
                                  "4.00 s",
                                  "2 octs",
                                  "On",
                                  "off",
                                  "7",
                                  "\xe2\x88\x92"
                                  "12 dB" };
    // Files are named text_0 to text_12 in the order of the array.
    int index = 0;
    for (const auto* text : texts)
        dir.getChildFile ("text_" + juce::String (index++)).replaceWithData (text, std::strlen (text));
}

int main (int argc, char** argv)
{
    // Exactly five directories are required, one per fuzzer.
    if (argc != 6)
    {
        std::fprintf (stderr, "usage: tw_fuzz_seeds SET_STATE_DIR LOAD_STATE_DIR HOST_TEXT_DIR SOUND_FILE_DIR "
                              "USER_SETTINGS_DIR\n");
        return 2;
    }

    std::vector<juce::File> dirs;
    for (int i = 1; i < argc; ++i)
    {
        // Relative paths resolve against the working directory.
        dirs.push_back (juce::File::getCurrentWorkingDirectory().getChildFile (argv[i]));
        dirs.back().createDirectory();
    }

    // dirs follows the usage line: 0 set-state, 1 load-state, 2 host text, 3 sound files, 4 user
    // settings.
    writePresetsAndStates (dirs[0], dirs[1]);
    writeHostTextSeeds (dirs[2]);
    writeSettingsSeeds (dirs[4]);

    // Only a failed audio seed changes the exit status, to 1; usage errors return 2.
    if (!writeAudioSeeds (dirs[3]))
    {
        std::fprintf (stderr, "tw_fuzz_seeds: an audio seed could not be written\n");
        return 1;
    }

    std::printf ("wrote the seeds\n");
    return 0;
}
