// Batch throughput of tanglewave-render: seconds of audio rendered per second of wall-clock time,
// for a set of FLAC files rendered into FLAC files one at a time and two at a time.
#include <benchmark/benchmark.h>
#include <sndfile.h>

#include "BenchmarkCases.h"
#include "Renderer.h"

#include <sstream>
#include <vector>

namespace
{
// Eight files of ten seconds each make 80 seconds of audio per iteration, the figure the rate
// counter at the end is built from.
constexpr int numFiles = 8;
constexpr double fileSeconds = 10.0;
constexpr int sampleRate = 48000;

/** Stereo plucks over quiet noise, different in every file, written as 24-bit FLAC. */
bool writeFile (const juce::File& file, int seed)
{
    // 10 s at 48000 Hz gives 480000 frames; the buffer interleaves two channels, so it holds
    // 960000 floats.
    const auto numFrames = static_cast<int> (fileSeconds * sampleRate);
    juce::Random random (seed);
    std::vector<float> interleaved (static_cast<size_t> (2 * numFrames));
    // 12000 frames, a quarter of a second, is the length of one pluck.
    const auto pluckLength = sampleRate / 4;

    for (int i = 0; i < numFrames; ++i)
    {
        const auto t = static_cast<double> (i) / sampleRate;
        // The envelope restarts with every pluck: i % pluckLength runs from 0 to 11999, so each
        // pluck falls from 1 towards e^-6.
        const auto envelope = std::exp (-6.0 * (i % pluckLength) / pluckLength);
        // The pitch steps through 110, 220, 330, 440 and 550 Hz, one step per pluck; the seed
        // shifts the starting step, so seed 3 opens at 1 + 3 % 5 = 4, that is 440 Hz.
        const auto frequency = 110.0 * (1 + (seed + i / pluckLength) % 5);
        const auto tone = 0.4 * envelope * std::sin (juce::MathConstants<double>::twoPi * frequency * t);
        // The right channel carries the tone at 0.8 of the left's level, and each sample adds its
        // own noise within ±0.005.
        for (int ch = 0; ch < 2; ++ch)
            interleaved[static_cast<size_t> (2 * i + ch)] =
                static_cast<float> (tone * (ch == 0 ? 1.0 : 0.8) + 0.01 * (random.nextFloat() - 0.5f));
    }

    SF_INFO info {};
    info.samplerate = sampleRate;
    info.channels = 2;
    info.format = SF_FORMAT_FLAC | SF_FORMAT_PCM_24;
    auto* handle = sf_open (file.getFullPathName().toRawUTF8(), SFM_WRITE, &info);
    if (handle == nullptr)
        return false;
    const auto written = sf_writef_float (handle, interleaved.data(), numFrames);
    // A file counts as written only if every frame went out and the close succeeded.
    return sf_close (handle) == 0 && written == numFrames;
}

struct Corpus
{
    Corpus()
    {
        folder.createDirectory();
        for (int i = 0; i < numFiles; ++i)
        {
            const auto file = folder.getChildFile ("take" + juce::String (i) + ".flac");
            // The write comes before `&& ok` so every file is still written after a failure, while
            // ok stays false once any write fails.
            ok = writeFile (file, i) && ok;
            files.add (file.getFullPathName());
        }
    }

    ~Corpus() { folder.deleteRecursively(); }

    // createTempFile only picks an unused path; the constructor turns that path into a folder.
    juce::File folder = juce::File::createTempFile ("tanglewave-bench-corpus");
    juce::StringArray files;
    bool ok = true;
};

void batchRender (benchmark::State& state)
{
    // Static, so the files are written once, shared by both job counts and deleted when the
    // program exits.
    static const Corpus corpus;
    if (!corpus.ok)
    {
        state.SkipWithError ("the input files could not be written");
        return;
    }

    const auto out = corpus.folder.getChildFile ("out");
    // state.range (0) is the job count, 1 or 2 from the Arg calls below; the options come before
    // the input paths.
    juce::StringArray args { "--out-dir", out.getFullPathName(), "-j", juce::String (state.range (0)), "--tail", "0" };
    args.addArray (corpus.files);

    for (auto _ : state)
    {
        // Emptying the output folder runs outside the timing, so each iteration writes fresh files
        // and only the render is measured.
        state.PauseTiming();
        out.deleteRecursively();
        out.createDirectory();
        state.ResumeTiming();

        std::ostringstream messages, errors;
        // A nonzero status stops the benchmark and reports the renderer's error text.
        if (tw::render::runRenderer (args, messages, errors) != 0)
        {
            state.SkipWithError (errors.str().c_str());
            return;
        }
    }

    // kIsRate divides by the measured time, which UseRealTime makes wall-clock time: three
    // iterations of 80 s give audio seconds per wall-clock second.
    state.counters["audio_seconds_per_second"] = benchmark::Counter (
        numFiles * fileSeconds * static_cast<double> (state.iterations()), benchmark::Counter::kIsRate);
}
} // namespace

// Wall-clock time: the work runs on the renderer's threads, not the calling one.
BENCHMARK (batchRender)->ArgName ("jobs")->Arg (1)->Arg (2)->Iterations (3)->UseRealTime()->Unit (benchmark::kSecond);
