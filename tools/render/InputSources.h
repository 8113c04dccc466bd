#pragma once

#include "SoundFile.h"

#include <juce_audio_basics/juce_audio_basics.h>

namespace tw::render
{
/** Where the samples come from, read once from start to end: an audio file or the built-in demo. */
class InputSignal
{
public:
    virtual ~InputSignal() = default;
    [[nodiscard]] virtual int getNumChannels() const = 0;
    [[nodiscard]] virtual double getSampleRate() const = 0;
    /** The length known before reading, when there is one. */
    [[nodiscard]] virtual std::optional<juce::int64> getLength() const = 0;
    [[nodiscard]] virtual const Metadata& getMetadata() const = 0;
    /** Fills up to numSamples samples of every channel of dest with the next samples; fewer at the end. */
    virtual int read (juce::AudioBuffer<float>& dest, int numSamples) = 0;
    /** After the last sample (read returned less than asked for): why the input ended early, if it did. */
    [[nodiscard]] virtual Outcome checkEnd() const = 0;
    [[nodiscard]] virtual juce::String describe() const = 0;
};

/** The built-in demo at demoSampleRate. */
[[nodiscard]] std::unique_ptr<InputSignal> makeDemoInput();

/** Opens an audio file that is read in blocks of at most blockSize samples. */
Outcome openInput (const juce::String& path, int blockSize, std::unique_ptr<InputSignal>& input);

/** A mono input's one channel on both channels: what a host's mono track feeds a stereo effect. */
[[nodiscard]] std::unique_ptr<InputSignal> makeStereo (std::unique_ptr<InputSignal> mono);

/** The input at another sample rate, through the SoX resampler at its very high quality. */
Outcome makeResampled (std::unique_ptr<InputSignal> source, int sampleRate, int blockSize,
                       std::unique_ptr<InputSignal>& resampled);

} // namespace tw::render
