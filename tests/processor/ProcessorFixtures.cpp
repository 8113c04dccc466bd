/*
 * Builds the shared test signal and feeds a whole buffer to a processor in host-sized blocks. The
 * signal repeats every quarter second, and the block loop writes straight back into the caller's
 * buffer.
 */
#include "ProcessorFixtures.h"

namespace tw::test
{
juce::AudioBuffer<float> makeTestSignal (int numChannels, int numSamples, double sampleRate)
{
    juce::AudioBuffer<float> buffer (numChannels, numSamples);
    // The burst repeats every quarter second: at 44100 Hz that is every 11025 samples, and each
    // repeat restarts the decay and the click.
    const auto period = static_cast<int> (sampleRate * 0.25);
    for (int i = 0; i < numSamples; ++i)
    {
        const auto t = static_cast<double> (i % period) / sampleRate;
        const auto note = 0.6 * std::exp (-8.0 * t) * std::sin (2.0 * juce::MathConstants<double>::pi * 220.0 * t);
        const auto click = (i % period) == 0 ? 0.9 : 0.0;
        for (int ch = 0; ch < numChannels; ++ch)
            buffer.setSample (ch, i, static_cast<float> ((note + click) * (ch == 0 ? 1.0 : 0.8)));
    }
    return buffer;
}

void processInBlocks (juce::AudioProcessor& processor, juce::AudioBuffer<float>& buffer, int blockSize)
{
    juce::MidiBuffer midi;
    for (int start = 0; start < buffer.getNumSamples(); start += blockSize)
    {
        const auto n = juce::jmin (blockSize, buffer.getNumSamples() - start);
        // The view shares the buffer's channel pointers from sample start onwards, so the
        // processor writes in place. The last block is short: 4096 samples in blocks of 1000 give
        // four full blocks and one of 96.
        juce::AudioBuffer<float> view (buffer.getArrayOfWritePointers(), buffer.getNumChannels(), start, n);
        processor.processBlock (view, midi);
    }
}

} // namespace tw::test
