#include "InputSources.h"

#include "DemoSignal.h"

namespace tw::render
{
namespace
{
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
    Outcome checkEnd() const override { return std::nullopt; }

    int read (juce::AudioBuffer<float>& dest, int numSamples) override
    {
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
    Outcome checkEnd() const override { return reader->checkEnd (framesRead); }

    int read (juce::AudioBuffer<float>& dest, int numSamples) override
    {
        jassert (static_cast<size_t> (numSamples * dest.getNumChannels()) <= interleaved.size());
        const auto n = reader->read (interleaved.data(), numSamples);
        const auto numChannels = dest.getNumChannels();

        for (int ch = 0; ch < numChannels; ++ch)
        {
            auto* out = dest.getWritePointer (ch);
            for (int i = 0; i < n; ++i)
                out[i] = interleaved[static_cast<size_t> (i * numChannels + ch)];
        }

        framesRead += n;
        return n;
    }

private:
    std::unique_ptr<SoundFileReader> reader;
    std::vector<float> interleaved;
    juce::String displayName;
    juce::int64 framesRead = 0;
};
} // namespace

std::unique_ptr<InputSignal> makeDemoInput()
{
    return std::make_unique<DemoInput>();
}

Outcome openInput (const juce::String& path, int blockSize, std::unique_ptr<InputSignal>& input)
{
    std::unique_ptr<SoundFileReader> reader;
    if (auto failure = SoundFileReader::open (resolve (path), path, reader))
        return failure;

    input = std::make_unique<FileInput> (std::move (reader), blockSize, path);
    return std::nullopt;
}

} // namespace tw::render
