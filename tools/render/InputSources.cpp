/*
 * Reads audio through the InputSignal interface from one of two sources, the in-memory demo signal
 * or a sound file, and offers two wrappers that change it on the way: one turns mono into stereo
 * and one converts the sample rate with libsoxr. Each wrapper owns the signal it wraps and passes
 * through its metadata, description and end check, changing only the channel count or the rate and
 * length. The factory functions build the chain. openInput and makeResampled report failure as an
 * Outcome and fill their output pointer only on success.
 */
#include "InputSources.h"

#include "DemoSignal.h"

#include <soxr.h>

namespace tw::render
{
namespace
{
// The whole demo is built in memory when the object is made, and read copies from a running
// position. Once the signal is used up, read returns 0, which is fewer than asked, and callers
// take that as the end.
class DemoInput final : public InputSignal
{
public:
    DemoInput()
        : signal (makeDemoSignal (demoSampleRate))
    {
    }

    int getNumChannels() const override { return signal.getNumChannels(); }
    double getSampleRate() const override { return demoSampleRate; }
    std::optional<juce::int64> getLength() const override { return signal.getNumSamples(); }
    const Metadata& getMetadata() const override { return metadata; }
    juce::String describe() const override { return "the demo signal"; }
    // An in-memory signal cannot be cut short, so there is never a reason to report.
    Outcome checkEnd() const override { return std::nullopt; }

    int read (juce::AudioBuffer<float>& dest, int numSamples) override
    {
        // Example: 1000 samples, position 900 and a request for 256 give n = 100, so this read is
        // the last one.
        const auto n = juce::jmin (numSamples, signal.getNumSamples() - position);
        for (int ch = 0; ch < dest.getNumChannels(); ++ch)
            dest.copyFrom (ch, 0, signal, ch, position, n);
        position += n;
        return n;
    }

private:
    juce::AudioBuffer<float> signal;
    int position = 0;
    Metadata metadata;
};

// Takes interleaved frames from the reader and splits them into dest's channels. The scratch
// buffer is sized once for maxBlockSize frames, so no read may ask for more than that.
class FileInput final : public InputSignal
{
public:
    FileInput (std::unique_ptr<SoundFileReader> r, int maxBlockSize, juce::String name)
        : reader (std::move (r))
        , interleaved (static_cast<size_t> (maxBlockSize * reader->getNumChannels()))
        , displayName (std::move (name))
    {
    }

    int getNumChannels() const override { return reader->getNumChannels(); }
    double getSampleRate() const override { return reader->getSampleRate(); }
    std::optional<juce::int64> getLength() const override { return reader->getStatedLength(); }
    const Metadata& getMetadata() const override { return reader->getMetadata(); }
    juce::String describe() const override { return quoted (displayName); }
    // The reader gets the count of frames actually delivered, so it can judge whether the file
    // ended sooner than it should have.
    Outcome checkEnd() const override { return reader->checkEnd (framesRead); }

    int read (juce::AudioBuffer<float>& dest, int numSamples) override
    {
        // Checks that the request fits the scratch buffer sized in the constructor.
        jassert (static_cast<size_t> (numSamples * dest.getNumChannels()) <= interleaved.size());
        const auto n = reader->read (interleaved.data(), numSamples);
        const auto numChannels = dest.getNumChannels();

        for (int ch = 0; ch < numChannels; ++ch)
        {
            auto* out = dest.getWritePointer (ch);
            for (int i = 0; i < n; ++i)
                out[i] = interleaved[static_cast<size_t> (i * numChannels + ch)];
        }

        // Only the frames the reader really delivered are counted, so checkEnd sees the true total
        // even after a short read.
        framesRead += n;
        return n;
    }

private:
    std::unique_ptr<SoundFileReader> reader;
    std::vector<float> interleaved;
    juce::String displayName;
    juce::int64 framesRead = 0;
};
// Feeds a mono signal into both channels of dest, which must have at least two channels.
class StereoInput final : public InputSignal
{
public:
    explicit StereoInput (std::unique_ptr<InputSignal> m)
        : mono (std::move (m))
    {
    }

    int getNumChannels() const override { return 2; }
    double getSampleRate() const override { return mono->getSampleRate(); }
    std::optional<juce::int64> getLength() const override { return mono->getLength(); }
    const Metadata& getMetadata() const override { return mono->getMetadata(); }
    juce::String describe() const override { return mono->describe(); }
    Outcome checkEnd() const override { return mono->checkEnd(); }

    int read (juce::AudioBuffer<float>& dest, int numSamples) override
    {
        // This buffer refers to dest's own channel pointers, limited to the first one, so the mono
        // read lands directly in dest's channel 0 with no extra copy.
        juce::AudioBuffer<float> first (dest.getArrayOfWritePointers(), 1, numSamples);
        const auto n = mono->read (first, numSamples);
        // Only the n samples just read are copied, so a short last read leaves the rest of channel
        // 1 untouched, just like channel 0.
        dest.copyFrom (1, 0, dest, 0, 0, n);
        return n;
    }

private:
    std::unique_ptr<InputSignal> mono;
};

// Lets a unique_ptr own a soxr handle and free it with soxr_delete.
struct SoxrDeleter
{
    void operator() (soxr_t resampler) const noexcept { soxr_delete (resampler); }
};

// Pulls blocks from the source, interleaves them into pending for soxr, and splits soxr's
// interleaved output in produced into dest. Both scratch vectors hold one block of frames for
// every channel.
class ResampledInput final : public InputSignal
{
public:
    ResampledInput (std::unique_ptr<InputSignal> s, int rate, int blockSize, soxr_t r)
        : source (std::move (s))
        , outputRate (rate)
        , resampler (r)
        , block (source->getNumChannels(), blockSize)
        , pending (static_cast<size_t> (blockSize * source->getNumChannels()))
        , produced (static_cast<size_t> (blockSize * source->getNumChannels()))
    {
    }

    int getNumChannels() const override { return source->getNumChannels(); }
    double getSampleRate() const override { return outputRate; }
    const Metadata& getMetadata() const override { return source->getMetadata(); }
    juce::String describe() const override { return source->describe(); }
    Outcome checkEnd() const override { return source->checkEnd(); }

    // The known length is scaled by the ratio of the rates. For example, 44100 frames at 44100 Hz
    // become 48000 frames at 48000 Hz.
    std::optional<juce::int64> getLength() const override
    {
        if (const auto length = source->getLength())
            return static_cast<juce::int64> (
                std::llround (static_cast<double> (*length) * outputRate / source->getSampleRate()));
        return std::nullopt;
    }

    // Repeats until dest has numSamples frames or the resampler is drained. Each pass refills
    // pending if it is empty, offers soxr the frames still unused, and appends whatever soxr
    // makes.
    int read (juce::AudioBuffer<float>& dest, int numSamples) override
    {
        const auto channels = getNumChannels();
        auto done = 0;

        while (done < numSamples && !finished)
        {
            // fill overwrites pending from the start, so it may only run once every frame already
            // there has been taken.
            if (pendingFrames == 0 && !sourceEnded)
                fill();

            size_t used = 0, made = 0;
            // Never asks for more than one block of output, because produced holds only that many
            // frames.
            const auto wanted = static_cast<size_t> (juce::jmin (numSamples - done, block.getNumSamples()));
            // With the source at its end, a null input asks the resampler for what it still holds.
            const auto* in = sourceEnded && pendingFrames == 0
                                 ? nullptr
                                 : pending.data() + pendingStart * static_cast<size_t> (channels);
            // An error string from soxr ends the signal. read then returns the frames it has so
            // far, and later calls return 0.
            if (soxr_process (resampler.get(), in, pendingFrames, &used, produced.data(), wanted, &made) != nullptr)
            {
                finished = true;
                break;
            }
            // soxr may take only part of the input it is offered. The rest stays in pending, and
            // the next pass offers it again from pendingStart.
            pendingStart += used;
            pendingFrames -= used;

            for (int ch = 0; ch < channels; ++ch)
            {
                auto* out = dest.getWritePointer (ch, done);
                for (size_t i = 0; i < made; ++i)
                    out[i] = produced[i * static_cast<size_t> (channels) + static_cast<size_t> (ch)];
            }
            done += static_cast<int> (made);

            // A flush call that yields nothing means soxr holds no more output. A flush that still
            // yields frames goes round again for the rest.
            if (made == 0 && in == nullptr)
                finished = true;
        }
        return done;
    }

private:
    // Reads one block from the source and interleaves it into pending. A short read marks the
    // source's end by the same rule read uses. Example: with a block of 512 frames, a read of 100
    // gives pendingFrames = 100 and sourceEnded = true.
    void fill()
    {
        const auto channels = getNumChannels();
        const auto n = source->read (block, block.getNumSamples());
        for (int ch = 0; ch < channels; ++ch)
        {
            const auto* data = block.getReadPointer (ch);
            for (int i = 0; i < n; ++i)
                pending[static_cast<size_t> (i * channels + ch)] = data[i];
        }
        pendingStart = 0;
        pendingFrames = static_cast<size_t> (n);
        sourceEnded = n < block.getNumSamples();
    }

    std::unique_ptr<InputSignal> source;
    int outputRate;
    std::unique_ptr<std::remove_pointer_t<soxr_t>, SoxrDeleter> resampler;
    juce::AudioBuffer<float> block;
    std::vector<float> pending, produced;
    // The offset and count, in frames, of the input in pending that soxr has not taken yet.
    size_t pendingStart = 0, pendingFrames = 0;
    // sourceEnded means the source returned a short block. finished means no more output will
    // come.
    bool sourceEnded = false, finished = false;
};
} // namespace

std::unique_ptr<InputSignal> makeStereo (std::unique_ptr<InputSignal> mono)
{
    return std::make_unique<StereoInput> (std::move (mono));
}

// Sets up soxr for interleaved 32-bit float in and out, with the source's channel count. The
// source is taken by value, so on failure it is gone and resampled is left as it was.
Outcome makeResampled (std::unique_ptr<InputSignal> source, int sampleRate, int blockSize,
                       std::unique_ptr<InputSignal>& resampled)
{
    const auto ioSpec = soxr_io_spec (SOXR_FLOAT32_I, SOXR_FLOAT32_I);
    const auto qualitySpec = soxr_quality_spec (SOXR_VHQ, 0);
    soxr_error_t error = nullptr;
    auto* resampler =
        soxr_create (source->getSampleRate(), static_cast<double> (sampleRate),
                     static_cast<unsigned> (source->getNumChannels()), &error, &ioSpec, &qualitySpec, nullptr);
    // A null handle and an error string both count as failure. Any handle that was made is freed
    // before the failure is returned.
    if (resampler == nullptr || error != nullptr)
    {
        soxr_delete (resampler);
        return Failure { "cannot resample " + source->describe() + " to " + juce::String (sampleRate) + " Hz" +
                         (error != nullptr ? " (" + juce::String (error) + ")" : juce::String()) };
    }

    // The ResampledInput takes ownership of the soxr handle from here on.
    resampled = std::make_unique<ResampledInput> (std::move (source), sampleRate, blockSize, resampler);
    return std::nullopt;
}

std::unique_ptr<InputSignal> makeDemoInput()
{
    return std::make_unique<DemoInput>();
}

// The path is resolved against the working folder to open the file, while the text as typed is
// kept for messages. blockSize fixes the largest read the input will accept.
Outcome openInput (const juce::String& path, int blockSize, std::unique_ptr<InputSignal>& input)
{
    std::unique_ptr<SoundFileReader> reader;
    if (auto failure = SoundFileReader::open (resolve (path), path, reader))
        return failure;

    input = std::make_unique<FileInput> (std::move (reader), blockSize, path);
    return std::nullopt;
}

} // namespace tw::render
