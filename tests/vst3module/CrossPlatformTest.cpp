// The VST3 module of one platform against the other's, each loaded through JUCE's hosting code as a
// DAW would: the same settings must render the same audio from the same input, and a state saved
// by either must load in the other. Built for Linux and for Windows (run under Wine); each run
// writes its renders and states to $TW_CROSS_DIR/<platform>/ and reads the other's from there
// ($TW_RUN_NAME and $TW_OTHER_RUN_NAME replace the platform names: two runs on one platform, such
// as the built and the installed module, compare so).
// scripts/test-windows.sh runs the Linux writer, then everything on Windows, then the Linux reader.
#include <gtest/gtest.h>

#include <juce_audio_processors/juce_audio_processors.h>

#include "AudioTestUtils.h"
#include "ModelTree.h"
#include "ModuleLoader.h"
#include "PluginProcessor.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <iostream>
#include <optional>
#include <vector>

namespace
{
using tw::test::fileFromEnvironment;
using tw::test::layoutOf;

constexpr double sampleRate = 44100.0;
constexpr int blockSize = 512;
constexpr int numBlocks = 173; // two seconds
constexpr int numChannels = 2;

#if JUCE_WINDOWS
constexpr const char* thisPlatform = "windows";
constexpr const char* otherPlatform = "linux";
#else
constexpr const char* thisPlatform = "linux";
constexpr const char* otherPlatform = "windows";
#endif

struct Setting
{
    const char* name;
    std::vector<std::pair<const char*, float>> values; // parameter identifier, normalised value
};

// The default, and settings that drive every stage hard: the longest feedback paths, all 24
// all-pass stages with the texture bent, both choruses, frozen and mono-swept LFOs, the gain's ends.
const std::vector<Setting>& settings()
{
    static const std::vector<Setting> table {
        { "default", {} },
        { "deep-phaser",
          { { "PLayers", 1.0f },
            { "TFeedback", 0.95f },
            { "TFeedbackTexture", 0.8f },
            { "PFreq", 0.3f },
            { "PRange", 0.9f },
            { "PPeriod", 0.2f } } },
        { "long-delay-wet",
          { { "DriverDelay", 1.0f }, { "DriverFeedback", 0.9f }, { "Mix", 1.0f }, { "OutputGain", 0.75f } } },
        { "both-choruses-mono-sweep",
          { { "CEnabled_a", 1.0f },
            { "CEnabled_b", 1.0f },
            { "CDepth_a", 1.0f },
            { "CFeedback_b", 0.9f },
            { "CPeriod_a", 0.05f },
            { "Stereo", 0.0f } } },
        { "frozen-lfos", { { "OscEnabled", 0.0f }, { "Mix", 0.7f }, { "PLayers", 0.0f } } },
        { "quiet-dry", { { "OutputGain", 0.0f }, { "Mix", 0.2f }, { "CEnabled_a", 0.0f } } },
    };
    return table;
}

/** The input: a sawtooth and a square wave with independent noise, in bursts, made of integer
    arithmetic only, so that both platforms feed the plug-in the very same samples. */
juce::AudioBuffer<float> makeInput()
{
    juce::AudioBuffer<float> input (numChannels, blockSize * numBlocks);
    std::uint32_t noise[numChannels] = { 12345u, 67890u };
    const int periods[numChannels] = { 200, 317 };

    for (int ch = 0; ch < numChannels; ++ch)
    {
        for (int i = 0; i < input.getNumSamples(); ++i)
        {
            noise[ch] = noise[ch] * 1664525u + 1013904223u;
            const auto white = static_cast<float> (static_cast<std::int32_t> (noise[ch] >> 8) - (1 << 23)) /
                               static_cast<float> (1 << 23);
            const auto phase = i % periods[ch];
            const auto tone = ch == 0 ? static_cast<float> (2 * phase - periods[ch]) / static_cast<float> (periods[ch])
                                      : (phase < periods[ch] / 2 ? 1.0f : -1.0f);
            // Half a second on, a quarter off: the feedback paths ring into the gaps.
            const auto on = (i % 33075) < 22050;
            input.setSample (ch, i, on ? 0.3f * tone + 0.2f * white : 0.0f);
        }
    }
    return input;
}

std::unique_ptr<juce::AudioPluginInstance> loadModule()
{
    return tw::test::loadModule (sampleRate, blockSize);
}

juce::AudioProcessorParameter* findParameter (juce::AudioPluginInstance& plugin, const juce::String& name)
{
    for (auto* p : plugin.getParameters())
        if (p->getName (64) == name)
            return p;
    return nullptr;
}

juce::AudioBuffer<float> render (juce::AudioPluginInstance& plugin)
{
    auto buffer = makeInput();
    plugin.setPlayConfigDetails (numChannels, numChannels, sampleRate, blockSize);
    plugin.prepareToPlay (sampleRate, blockSize);
    juce::MidiBuffer midi;
    for (int b = 0; b < numBlocks; ++b)
    {
        juce::AudioBuffer<float> block (buffer.getArrayOfWritePointers(), numChannels, b * blockSize, blockSize);
        plugin.processBlock (block, midi);
    }
    plugin.releaseResources();
    return buffer;
}

/** A fresh instance with the setting's values, as a host's automation sets them. */
std::unique_ptr<juce::AudioPluginInstance> loadWith (const Setting& setting)
{
    auto plugin = loadModule();
    if (plugin == nullptr)
        return nullptr;
    for (const auto& [id, value] : setting.values)
    {
        auto* p = findParameter (*plugin, id);
        if (p == nullptr)
            return nullptr;
        p->setValueNotifyingHost (value);
    }
    return plugin;
}

juce::File runFolder (const char* variable, const char* platform)
{
    return fileFromEnvironment ("TW_CROSS_DIR")
        .getChildFile (juce::SystemStats::getEnvironmentVariable (variable, platform));
}

// Samples as little-endian 32-bit floats, channel after channel: both platforms store floats so.
bool writeSamples (const juce::AudioBuffer<float>& buffer, const juce::File& file)
{
    juce::MemoryBlock bytes;
    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
        bytes.append (buffer.getReadPointer (ch), sizeof (float) * static_cast<size_t> (buffer.getNumSamples()));
    return file.replaceWithData (bytes.getData(), bytes.getSize());
}

std::optional<juce::AudioBuffer<float>> readSamples (const juce::File& file)
{
    juce::MemoryBlock bytes;
    const auto expectedSize = sizeof (float) * static_cast<size_t> (numChannels * blockSize * numBlocks);
    if (!file.loadFileAsData (bytes) || bytes.getSize() != expectedSize)
        return std::nullopt;
    juce::AudioBuffer<float> buffer (numChannels, blockSize * numBlocks);
    const auto channelBytes = expectedSize / numChannels;
    for (int ch = 0; ch < numChannels; ++ch)
        std::memcpy (buffer.getWritePointer (ch),
                     static_cast<const char*> (bytes.getData()) + channelBytes * static_cast<size_t> (ch),
                     channelBytes);
    return buffer;
}

struct Difference
{
    float largest = 0.0f;
    int differingSamples = 0;
    int firstDiffering = -1;
};

Difference compare (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    Difference d;
    for (int ch = 0; ch < numChannels; ++ch)
        for (int i = 0; i < a.getNumSamples(); ++i)
        {
            const auto x = a.getSample (ch, i), y = b.getSample (ch, i);
            if (std::memcmp (&x, &y, sizeof (float)) != 0)
            {
                ++d.differingSamples;
                d.largest = std::max (d.largest, std::abs (x - y));
                if (d.firstDiffering < 0 || i < d.firstDiffering)
                    d.firstDiffering = i;
            }
        }
    return d;
}

juce::String describe (const Difference& d)
{
    if (d.differingSamples == 0)
        return "identical";
    return juce::String (d.differingSamples) + " samples differ, the first at " + juce::String (d.firstDiffering) +
           ", by at most " + juce::String (d.largest, 9) + " (" +
           juce::String (juce::Decibels::gainToDecibels (d.largest, -400.0f), 1) + " dBFS)";
}
} // namespace

TEST (Vst3Module, ReportsIdentityBusesAndParametersInOrder)
{
    auto plugin = loadModule();
    ASSERT_NE (plugin, nullptr) << "no VST3 module at $TW_VST3_BUNDLE";

    const auto description = plugin->getPluginDescription();
    EXPECT_EQ (description.name, "Tanglewave_v1-0");
    EXPECT_EQ (description.manufacturerName, "Quillmark");
    EXPECT_EQ (description.version, "1.0.1");
    EXPECT_EQ (description.category, "Fx");
    EXPECT_FALSE (description.isInstrument);
    EXPECT_FALSE (plugin->acceptsMidi());
    EXPECT_FALSE (plugin->producesMidi());

    ASSERT_EQ (plugin->getBusCount (true), 1);
    ASSERT_EQ (plugin->getBusCount (false), 1);
    EXPECT_EQ (plugin->getBus (true, 0)->getName(), "Input");
    EXPECT_EQ (plugin->getBus (false, 0)->getName(), "Output");
    EXPECT_EQ (plugin->getBus (true, 0)->getCurrentLayout(), juce::AudioChannelSet::stereo());
    EXPECT_EQ (plugin->getBus (false, 0)->getCurrentLayout(), juce::AudioChannelSet::stereo());

    const auto mono = juce::AudioChannelSet::mono();
    const auto stereo = juce::AudioChannelSet::stereo();
    EXPECT_TRUE (plugin->checkBusesLayoutSupported (layoutOf (stereo, stereo)));
    EXPECT_TRUE (plugin->checkBusesLayoutSupported (layoutOf (mono, mono)));
    EXPECT_FALSE (plugin->checkBusesLayoutSupported (layoutOf (stereo, mono)));

    const auto& params = plugin->getParameters();
    ASSERT_GE (params.size(), ModelTree::numParameters);
    for (int i = 0; i < ModelTree::numParameters; ++i)
    {
        const auto ref = ModelTree::hostOrder()[static_cast<size_t> (i)];
        EXPECT_EQ (params[i]->getName (64), ModelTree::getParameterID (ref.type, ref.stage)) << "position " << i;
        EXPECT_TRUE (params[i]->isAutomatable()) << "position " << i;
    }
}

// Why the renders must match exactly, and stay so on a real Windows machine. Of the C library's
// maths, the module takes only tan, asin, atan, acos, sinh, cosh, tanh and log10 from Windows itself
// (msvcrt.dll; the rest is linked in, the same code wherever it runs). Its audio path calls one of
// them: tan, for the low-cut filter's coefficients (JUCE's makeHighPass in float, computed through
// the double tan); the loop limiter computes its tanh by arithmetic alone, and the LFO shapes that
// call asin and tanh are not used. A double tan within two
// units in the last place rounds to the float the exact tangent rounds to unless the exact value
// lies that close to the middle between two floats. For every rate a host uses it lies farther:
// no C library can change the coefficients, so no tolerance is allowed.
TEST (CrossPlatform, LowCutCoefficientsCannotDependOnTheCLibrary)
{
    // tan by its Taylor series in long double, exact to far below a double's last place for the
    // arguments here (below 0.016); no C library involved.
    const auto exactTan = [] (long double x)
    {
        const long double coefficients[] = { 1.0L,         1.0L / 3,         2.0L / 15,         17.0L / 315,
                                             62.0L / 2835, 1382.0L / 155925, 21844.0L / 6081075 };
        long double sum = 0, power = x;
        for (const auto c : coefficients)
        {
            sum += c * power;
            power *= x * x;
        }
        return sum;
    };
    const auto doubleUlps = 2.0L * std::ldexp (1.0L, -52);

    for (const auto rate :
         { 22050.0, 32000.0, 44100.0, 48000.0, 88200.0, 96000.0, 176400.0, 192000.0, 352800.0, 384000.0 })
    {
        SCOPED_TRACE (rate);
        // The argument as JUCE forms it, in float arithmetic (the same on every IEEE machine).
        const auto x = juce::MathConstants<float>::pi * PluginProcessor::lowCutFrequency / static_cast<float> (rate);
        ASSERT_LT (x, 0.016f);
        const auto t = exactTan (static_cast<long double> (x));
        const auto nearest = static_cast<float> (t);
        const auto above = std::nextafter (nearest, 1.0f), below = std::nextafter (nearest, 0.0f);
        const auto distance = std::min (std::abs (t - (static_cast<long double> (nearest) + above) / 2),
                                        std::abs (t - (static_cast<long double> (nearest) + below) / 2));
        EXPECT_GT (distance / t, doubleUlps) << "tan(" << x << ") lies too close to a float rounding boundary";
    }
}

TEST (CrossPlatform, WritesItsRendersAndStates)
{
    ASSERT_TRUE (fileFromEnvironment ("TW_CROSS_DIR").isDirectory()) << "TW_CROSS_DIR names no folder";
    const auto folder = runFolder ("TW_RUN_NAME", thisPlatform);
    ASSERT_TRUE (folder.createDirectory().wasOk());

    std::optional<juce::AudioBuffer<float>> defaultOutput;
    for (const auto& setting : settings())
    {
        SCOPED_TRACE (setting.name);
        auto plugin = loadWith (setting);
        ASSERT_NE (plugin, nullptr);
        const auto output = render (*plugin);
        ASSERT_TRUE (tw::test::allFinite (output));
        if (!defaultOutput)
            defaultOutput = output;
        else
            EXPECT_GT (compare (output, *defaultOutput).differingSamples, 0) << "the setting changed nothing";

        juce::MemoryBlock state;
        plugin->getStateInformation (state);
        ASSERT_GT (state.getSize(), 0u);
        ASSERT_TRUE (folder.getChildFile (juce::String (setting.name) + ".state")
                         .replaceWithData (state.getData(), state.getSize()));
        ASSERT_TRUE (writeSamples (output, folder.getChildFile (juce::String (setting.name) + ".f32")));

        // What an instance renders after the host restores that state (no ramps from the default).
        auto restored = loadModule();
        ASSERT_NE (restored, nullptr);
        restored->setStateInformation (state.getData(), static_cast<int> (state.getSize()));
        ASSERT_TRUE (
            writeSamples (render (*restored), folder.getChildFile (juce::String (setting.name) + ".restored.f32")));
    }
}

TEST (CrossPlatform, RendersLikeTheOtherPlatform)
{
    const auto other = runFolder ("TW_OTHER_RUN_NAME", otherPlatform);
    for (const auto& setting : settings())
    {
        SCOPED_TRACE (setting.name);
        const auto theirs = readSamples (other.getChildFile (juce::String (setting.name) + ".f32"));
        ASSERT_TRUE (theirs.has_value()) << "no " << other.getFileName() << " render in " << other.getFullPathName();
        auto plugin = loadWith (setting);
        ASSERT_NE (plugin, nullptr);
        const auto difference = compare (render (*plugin), *theirs);
        std::cout << "[ render   ] " << setting.name << " against " << other.getFileName() << ": "
                  << describe (difference) << std::endl;
        EXPECT_EQ (difference.differingSamples, 0) << describe (difference);
    }
}

TEST (CrossPlatform, LoadsTheOtherPlatformsStates)
{
    const auto other = runFolder ("TW_OTHER_RUN_NAME", otherPlatform);
    for (const auto& setting : settings())
    {
        SCOPED_TRACE (setting.name);
        juce::MemoryBlock state;
        ASSERT_TRUE (other.getChildFile (juce::String (setting.name) + ".state").loadFileAsData (state))
            << "no " << other.getFileName() << " state in " << other.getFullPathName();

        auto plugin = loadModule();
        ASSERT_NE (plugin, nullptr);
        plugin->setStateInformation (state.getData(), static_cast<int> (state.getSize()));

        // Every parameter as the other platform saved it: as an instance here holds them after the
        // setting's values were set on top of the "Default" preset that every instance starts with.
        auto reference = loadWith (setting);
        ASSERT_NE (reference, nullptr);
        for (int i = 0; i < ModelTree::numParameters; ++i)
        {
            auto* p = plugin->getParameters()[i];
            EXPECT_NEAR (p->getValue(), reference->getParameters()[i]->getValue(), 1.0e-6f) << p->getName (64);
        }
        for (const auto& [id, value] : setting.values)
            EXPECT_NEAR (findParameter (*plugin, id)->getValue(), value, 1.0e-6f) << id;

        juce::MemoryBlock saved;
        plugin->getStateInformation (saved);
        std::cout << "[ state    ] " << setting.name << " from " << other.getFileName() << " saved again "
                  << (saved == state ? "byte for byte" : "with other bytes") << std::endl;

        // Restored, it sounds as the other platform's own restore did.
        const auto theirs = readSamples (other.getChildFile (juce::String (setting.name) + ".restored.f32"));
        ASSERT_TRUE (theirs.has_value());
        const auto difference = compare (render (*plugin), *theirs);
        EXPECT_EQ (difference.differingSamples, 0) << describe (difference);
    }
}
