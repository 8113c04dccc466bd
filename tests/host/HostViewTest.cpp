// What a host shows and offers: the value texts a VST3 host reads through the plug-in's
// controller, and a mono track that comes out stereo in a VST3 host and in the standalone
// program's player.
#include <gtest/gtest.h>

#include <juce_audio_utils/juce_audio_utils.h>

#include "AudioTestUtils.h"
#include "HostedBundles.h"
#include "ModelTree.h"
#include "PluginProcessor.h"
#include "TestHelpers.h"

namespace
{
using tw::test::blockSize;
using tw::test::sampleRate;

juce::AudioProcessorParameter* findParameter (juce::AudioProcessor& plugin, const juce::String& name)
{
    for (auto* p : plugin.getParameters())
        if (p->getName (64) == name)
            return p;
    return nullptr;
}

/** A decaying tone with a click every quarter second: every stage has something to move. */
void fillTone (float* samples, int numSamples, int startSample)
{
    const auto period = static_cast<int> (sampleRate / 4.0);
    for (int i = 0; i < numSamples; ++i)
    {
        const auto n = (startSample + i) % period;
        const auto t = n / sampleRate;
        samples[i] = static_cast<float> (0.6 * std::exp (-8.0 * t) *
                                             std::sin (2.0 * juce::MathConstants<double>::pi * 330.0 * t) +
                                         (n == 0 ? 0.9 : 0.0));
    }
}

/** Largest difference between the two output channels, and the right channel's peak. */
struct Sides
{
    float difference = 0.0f;
    float rightPeak = 0.0f;
};

void measure (Sides& sides, const float* left, const float* right, int numSamples)
{
    for (int i = 0; i < numSamples; ++i)
    {
        sides.difference = juce::jmax (sides.difference, std::abs (left[i] - right[i]));
        sides.rightPeak = juce::jmax (sides.rightPeak, std::abs (right[i]));
    }
}
} // namespace

// The host reads each value's text, and a typed value, through the VST3 controller: the same texts
// the plug-in makes itself.
TEST (Vst3Bundle, ShowsValuesInTheirUnits)
{
    auto instance = tw::test::loadVst3();
    ASSERT_NE (instance, nullptr);
    tw::test::IsolatedHome home;
    PluginProcessor local;

    for (const auto& ref : ModelTree::hostOrder())
    {
        const auto id = ModelTree::getParameterID (ref.type, ref.stage);
        auto* hosted = findParameter (*instance, id);
        auto* own = local.getModel().getParameter (id);
        ASSERT_NE (hosted, nullptr) << id;
        ASSERT_NE (own, nullptr) << id;
        for (const auto x : { 0.0f, 0.27f, 0.5f, 1.0f })
            EXPECT_EQ (hosted->getText (x, 128), own->getText (x, 128)) << id << " at " << x;
    }

    struct Case
    {
        const char* id;
        float value;
        const char* text;
    };
    const Case shown[] = {
        { "PFreq", 0.5f, "632 Hz" },
        { "OutputGain", 0.58f, "+3.8 dB" },
        { "DriverDelay", 0.5f, "52.5 ms" },
        { "Stereo", 0.0f, "Off" },
        { "Mix", 0.2f, "20 %" },
    };
    for (const auto& c : shown)
        EXPECT_EQ (findParameter (*instance, c.id)->getText (c.value, 128), c.text) << c.id;

    // Typed into the host: 700 Hz lies between steps and lands on 0.51 (677 Hz); -6 dB is 0.375, on 0.38.
    const Case typed[] = {
        { "PFreq", 0.51f, "700 Hz" },
        { "OutputGain", 0.38f, "-6 dB" },
        { "Mix", 0.2f, "20" },
        { "Stereo", 0.0f, "Off" },
    };
    for (const auto& c : typed)
        EXPECT_NEAR (findParameter (*instance, c.id)->getValueForText (c.text), c.value, 1.0e-6f) << c.id;
}

// A VST3 host puts the plug-in on a mono track as mono in, stereo out; the mono signal runs
// through both sides of the stereo path.
TEST (Vst3Bundle, MonoTrackComesOutStereo)
{
    const auto mono = juce::AudioChannelSet::mono();
    const auto stereo = juce::AudioChannelSet::stereo();

    for (const auto stereoOn : { true, false })
    {
        SCOPED_TRACE (stereoOn ? "Stereo on" : "Stereo off");
        auto instance = tw::test::loadVst3();
        ASSERT_NE (instance, nullptr);
        ASSERT_TRUE (instance->setBusesLayout (tw::test::layoutOf (mono, stereo)));
        EXPECT_EQ (instance->getTotalNumInputChannels(), 1);
        EXPECT_EQ (instance->getTotalNumOutputChannels(), 2);

        findParameter (*instance, "Stereo")->setValueNotifyingHost (stereoOn ? 1.0f : 0.0f);
        instance->prepareToPlay (sampleRate, blockSize);

        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::MidiBuffer midi;
        Sides sides;
        for (int start = 0; start < static_cast<int> (sampleRate); start += blockSize)
        {
            fillTone (buffer.getWritePointer (0), blockSize, start);
            buffer.clear (1, 0, blockSize);
            instance->processBlock (buffer, midi);
            ASSERT_TRUE (tw::test::allFinite (buffer));
            measure (sides, buffer.getReadPointer (0), buffer.getReadPointer (1), blockSize);
        }
        instance->releaseResources();

        EXPECT_GT (sides.rightPeak, 0.05f);
        if (stereoOn)
            EXPECT_GT (sides.difference, 0.01f);
        else
            EXPECT_EQ (sides.difference, 0.0f);
    }
}

namespace
{
/** An audio interface with one input and two outputs, as the standalone program's player sees it. */
class MonoInStereoOutDevice : public juce::AudioIODevice
{
public:
    MonoInStereoOutDevice()
        : juce::AudioIODevice ("Mono in, stereo out", "Test")
    {
    }

    juce::StringArray getOutputChannelNames() override { return { "Left", "Right" }; }
    juce::StringArray getInputChannelNames() override { return { "In" }; }
    juce::Array<double> getAvailableSampleRates() override { return { sampleRate }; }
    juce::Array<int> getAvailableBufferSizes() override { return { blockSize }; }
    int getDefaultBufferSize() override { return blockSize; }
    juce::String open (const juce::BigInteger&, const juce::BigInteger&, double, int) override { return {}; }
    void close() override {}
    bool isOpen() override { return true; }
    void start (juce::AudioIODeviceCallback*) override {}
    void stop() override {}
    bool isPlaying() override { return true; }
    juce::String getLastError() override { return {}; }
    int getCurrentBufferSizeSamples() override { return blockSize; }
    double getCurrentSampleRate() override { return sampleRate; }
    int getCurrentBitDepth() override { return 32; }
    juce::BigInteger getActiveOutputChannels() const override { return 3; }
    juce::BigInteger getActiveInputChannels() const override { return 1; }
    int getOutputLatencyInSamples() override { return 0; }
    int getInputLatencyInSamples() override { return 0; }
};
} // namespace

// The standalone program plays the processor through JUCE's player, which asks it for the
// interface's own channels: one microphone in, two speakers out.
TEST (Standalone, MonoInterfaceInputComesOutStereo)
{
    tw::test::IsolatedHome home;

    for (const auto stereoOn : { true, false })
    {
        SCOPED_TRACE (stereoOn ? "Stereo on" : "Stereo off");
        PluginProcessor processor;
        processor.getModel().getParameter ("Stereo")->setValueNotifyingHost (stereoOn ? 1.0f : 0.0f);

        MonoInStereoOutDevice device;
        juce::AudioProcessorPlayer player;
        player.setProcessor (&processor);
        player.audioDeviceAboutToStart (&device);
        EXPECT_EQ (processor.getTotalNumInputChannels(), 1);
        EXPECT_EQ (processor.getTotalNumOutputChannels(), 2);

        std::vector<float> in (blockSize), left (blockSize), right (blockSize);
        const float* inputs[] = { in.data() };
        float* outputs[] = { left.data(), right.data() };
        Sides sides;
        for (int start = 0; start < static_cast<int> (sampleRate); start += blockSize)
        {
            fillTone (in.data(), blockSize, start);
            player.audioDeviceIOCallbackWithContext (inputs, 1, outputs, 2, blockSize, {});
            measure (sides, left.data(), right.data(), blockSize);
        }
        player.audioDeviceStopped();
        player.setProcessor (nullptr);

        EXPECT_GT (sides.rightPeak, 0.05f);
        if (stereoOn)
            EXPECT_GT (sides.difference, 0.01f);
        else
            EXPECT_EQ (sides.difference, 0.0f);
    }
}
