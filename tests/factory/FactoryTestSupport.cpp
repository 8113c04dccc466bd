/*
 * Provides the shared tools for factory-preset tests. It collects every factory preset by walking
 * the processor's factory tree, and loads one preset into a fresh processor prepared at
 * renderSampleRate. It pushes a signal through that processor in blocks of renderBlockSize. It
 * also builds stereo test signals (plucked notes with clicks, a unit impulse and a sine) and
 * reduces an output to a per-sample peak envelope. A test usually calls allFactoryPresets, then
 * makeProcessor for each entry, then renderThrough with one of the generated signals, and compares
 * the results through envelopeOf.
 */
#include "FactoryTestSupport.h"

#include <cmath>

namespace tw::test
{
std::vector<FactoryEntry> allFactoryPresets()
{
    // Declared before the processor so the isolated home is already in place while the processor
    // is constructed, and it stays in place until the entries have been collected.
    const ScopedEmptyHome home;
    PluginProcessor processor;
    std::vector<FactoryEntry> entries;

    qmrk_gui::PresetManager::FactoryTreeVisitor visitor;
    visitor.preset = [&] (const qmrk_gui::PresetManager::FactoryPreset& preset,
                          const qmrk_gui::PresetManager::FactoryCategory& category, int) {
        // make_shared copies each visited preset into its own const object, so the entries stay
        // valid after the processor that owned the tree is destroyed on return.
        entries.push_back ({ category.name, std::make_shared<const qmrk_gui::PresetManager::FactoryPreset> (preset) });
    };
    processor.getPresetManager().visitFactoryTree (visitor);
    return entries;
}

std::unique_ptr<PluginProcessor> makeProcessor (const qmrk_gui::PresetManager::FactoryPreset& preset)
{
    auto processor = std::make_unique<PluginProcessor>();
    // The rate and block size are set, and the processor is prepared, before the preset is loaded,
    // so the state lands in a processor already configured for the block size renderThrough will
    // feed it.
    processor->setRateAndBufferSizeDetails (renderSampleRate, renderBlockSize);
    processor->prepareToPlay (renderSampleRate, renderBlockSize);
    // A failed load is only recorded as a test failure tagged with the preset's name; the
    // processor is still returned and the test carries on.
    EXPECT_TRUE (processor->loadState (preset.data, false)) << preset.name;
    // Starts from silence with every argument at its target rather than on its way from the default.
    processor->reset();
    return processor;
}

juce::AudioBuffer<float> renderThrough (PluginProcessor& processor, const juce::AudioBuffer<float>& input)
{
    // The output starts as a copy of the input just to get the same channel count and length; the
    // loop overwrites every sample.
    juce::AudioBuffer<float> output (input);
    juce::AudioBuffer<float> block (input.getNumChannels(), renderBlockSize);
    // No MIDI is ever sent: the same empty buffer goes with every block.
    juce::MidiBuffer midi;

    // For two seconds at 44100 Hz (88200 samples) this runs 172 full blocks of 512 (88064 samples)
    // and then one last block of 136.
    for (int start = 0; start < input.getNumSamples(); start += renderBlockSize)
    {
        const auto n = std::min (renderBlockSize, input.getNumSamples() - start);
        // The last three arguments drop the old content, leave extra space uncleared and avoid
        // reallocating, so the short final block reuses the memory of the 512-sample buffer.
        block.setSize (input.getNumChannels(), n, false, false, true);

        for (int ch = 0; ch < input.getNumChannels(); ++ch)
            block.copyFrom (ch, 0, input, ch, start, n);

        processor.processBlock (block, midi);

        for (int ch = 0; ch < input.getNumChannels(); ++ch)
            output.copyFrom (ch, start, block, ch, 0, n);
    }

    return output;
}

juce::AudioBuffer<float> makePluckedSignal()
{
    const auto sampleRate = renderSampleRate;
    // Two seconds gives 88200 samples per channel.
    const auto numSamples = static_cast<int> (2.0 * sampleRate);
    juce::AudioBuffer<float> signal (2, numSamples);
    signal.clear();

    const struct
    {
        double start, frequency, decay;
    } notes[] = { { 0.0, 82.41, 0.6 }, { 0.25, 196.0, 0.35 }, { 0.5, 329.63, 0.3 },
                  { 0.9, 110.0, 0.5 }, { 1.2, 523.25, 0.2 },  { 1.45, 246.94, 0.4 } };

    for (const auto& note : notes)
    {
        // Each note rings from its start sample to the end of the buffer and is summed over the
        // earlier notes; the note at 1.45 s starts at sample 63945.
        const auto first = static_cast<int> (note.start * sampleRate);

        for (int i = first; i < numSamples; ++i)
        {
            const auto t = (i - first) / sampleRate;
            // An exponential decay multiplied by a linear attack that reaches 1 after 1 ms (about
            // 44 samples), so the note onsets are not hard steps.
            const auto envelope = std::exp (-t / note.decay) * std::min (1.0, t * 1000.0);
            double left = 0.0, right = 0.0;

            // Plucked-string partials: the upper ones weaker and shorter.
            for (int k = 1; k <= 8; ++k)
            {
                // Partial k has amplitude 1/k and decays as exp(-0.8 k t). At t = 1 s the
                // fundamental is at about 0.45, while the eighth partial is at about 0.0002.
                const auto partial = std::sin (juce::MathConstants<double>::twoPi * note.frequency * k * t) *
                                     std::exp (-t * k * 0.8) / k;
                left += partial;
                // On the right channel the even partials are scaled by 0.8, so the two channels
                // differ in timbre.
                right += k % 2 == 0 ? 0.8 * partial : partial;
            }

            signal.addSample (0, i, static_cast<float> (envelope * left));
            signal.addSample (1, i, static_cast<float> (envelope * right));
        }
    }

    for (const auto seconds : { 0.15, 0.7, 1.05, 1.7 })
    {
        // At 0.15 s the left click lands on sample 6615. The right click is three samples later
        // and of opposite sign, so each click also differs between the channels.
        const auto i = static_cast<int> (seconds * sampleRate);
        signal.addSample (0, i, 1.5f);
        signal.addSample (1, i + 3, -1.5f);
    }

    // getMagnitude spans both channels, so the louder channel's peak becomes exactly 0.5 after
    // this gain.
    signal.applyGain (0.5f / signal.getMagnitude (0, numSamples));
    return signal;
}

juce::AudioBuffer<float> makeImpulse (double seconds)
{
    // The length is truncated to whole samples: makeImpulse (1.0) gives 44100 samples, with 1 at
    // sample 0 of both channels and 0 elsewhere.
    juce::AudioBuffer<float> impulse (2, static_cast<int> (seconds * renderSampleRate));
    impulse.clear();
    impulse.setSample (0, 0, 1.0f);
    impulse.setSample (1, 0, 1.0f);
    return impulse;
}

juce::AudioBuffer<float> makeSine (double frequency, float amplitude, double seconds)
{
    juce::AudioBuffer<float> sine (2, static_cast<int> (seconds * renderSampleRate));

    for (int i = 0; i < sine.getNumSamples(); ++i)
    {
        // The phase is computed afresh from the sample index rather than accumulated, so it does
        // not drift over long signals; both channels get the same value.
        const auto value =
            amplitude *
            static_cast<float> (std::sin (juce::MathConstants<double>::twoPi * frequency * i / renderSampleRate));
        sine.setSample (0, i, value);
        sine.setSample (1, i, value);
    }

    return sine;
}

std::vector<float> envelopeOf (const juce::AudioBuffer<float>& buffer)
{
    // It starts at zero, and each channel in turn raises an entry to its absolute sample. The
    // result is the largest magnitude over all channels, whatever the channel count.
    std::vector<float> envelope (static_cast<size_t> (buffer.getNumSamples()), 0.0f);

    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            envelope[static_cast<size_t> (i)] =
                std::max (envelope[static_cast<size_t> (i)], std::abs (buffer.getSample (ch, i)));

    return envelope;
}

} // namespace tw::test
