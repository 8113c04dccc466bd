// Audio files handed to tanglewave-render: any bytes are read to their end or refused with a message.
#include "InputSources.h"

#include <juce_events/juce_events.h>

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size);

namespace
{
constexpr int blockSize = 512;
constexpr juce::int64 maxSamples = 1 << 17; // enough to reach a short file's end; keeps each run quick

struct Environment
{
    juce::ScopedJuceInitialiser_GUI juce;
    juce::TemporaryFile file { ".audio" };
};

Environment& environment()
{
    static Environment e;
    return e;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    auto& e = environment();
    const auto& file = e.file.getFile();
    if (!file.replaceWithData (data, size))
        std::abort();

    std::unique_ptr<tw::render::InputSignal> input;
    if (const auto failure = tw::render::openInput (file.getFullPathName(), blockSize, input))
    {
        if (failure->message.isEmpty() || input != nullptr)
            std::abort();
        return 0;
    }

    const auto channels = input->getNumChannels();
    if (channels < 1 || channels > 2 || !(input->getSampleRate() > 0.0))
        std::abort();

    // Non-finite samples are the renderer's to refuse, after reading; here only their count matters.
    juce::AudioBuffer<float> buffer (channels, blockSize);
    for (juce::int64 total = 0; total < maxSamples;)
    {
        const auto got = input->read (buffer, blockSize);
        if (got < 0 || got > blockSize)
            std::abort();
        total += got;
        if (got < blockSize)
        {
            (void) input->checkEnd();
            break;
        }
    }

    (void) input->describe();
    return 0;
}
