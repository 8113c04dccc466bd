// Loads the built VST3 and LV2 bundles through JUCE's own hosting code, as a DAW would.
#include <gtest/gtest.h>

#include <cmath>

#include <juce_audio_processors/juce_audio_processors.h>

#include "AudioTestUtils.h"
#include "ModelTree.h"
#include "PluginProcessor.h"

namespace
{
using tw::test::layoutOf;

constexpr double sampleRate = 44100.0;
constexpr int blockSize = 512;

std::unique_ptr<juce::AudioPluginInstance> loadVst3()
{
    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> found;
    format.findAllTypesForFile (found, TW_VST3_BUNDLE);
    if (found.isEmpty())
        return nullptr;

    juce::String error;
    return format.createInstanceFromDescription (*found[0], sampleRate, blockSize, error);
}

std::unique_ptr<juce::AudioPluginInstance> loadLv2()
{
    static juce::LV2PluginFormat format;
    const juce::File bundle (TW_LV2_BUNDLE);
    const auto uris = format.searchPathsForPlugins (
        juce::FileSearchPath (bundle.getParentDirectory().getFullPathName()), false, false);

    juce::OwnedArray<juce::PluginDescription> found;
    for (const auto& uri : uris)
        if (uri.containsIgnoreCase ("tanglewave"))
            format.findAllTypesForFile (found, uri);
    if (found.isEmpty())
        return nullptr;

    juce::String error;
    return format.createInstanceFromDescription (*found[0], sampleRate, blockSize, error);
}

using Loader = std::unique_ptr<juce::AudioPluginInstance> (*)();

struct FormatCase
{
    const char* name;
    Loader load;
    bool hostSupportsMono;
    bool hostKeepsOrderAndTexts;
    bool hostAsksForTheTail; // VST3 carries it in samples; LV2 has no tail
};

void PrintTo (const FormatCase& c, std::ostream* os)
{
    *os << c.name;
}

class HostedPlugin : public ::testing::TestWithParam<FormatCase>
{
protected:
    void SetUp() override
    {
        instance = GetParam().load();
        ASSERT_NE (instance, nullptr) << "the " << GetParam().name << " bundle did not load";
    }

    std::unique_ptr<juce::AudioPluginInstance> instance;
};

juce::AudioProcessorParameter* findParameter (juce::AudioPluginInstance& plugin, const juce::String& name)
{
    for (auto* p : plugin.getParameters())
        if (p->getName (64) == name)
            return p;
    return nullptr;
}
} // namespace

TEST_P (HostedPlugin, ReportsIdentityAndFixedProperties)
{
    EXPECT_EQ (instance->getName(), "Tanglewave_v1-0");
    EXPECT_EQ (instance->getPluginDescription().manufacturerName, "Quillmark");
    if (GetParam().hostAsksForTheTail)
    {
        // The host gets the tail the processor reports for its settings (the default preset here),
        // as whole samples.
        PluginProcessor local;
        local.prepareToPlay (sampleRate, blockSize);
        instance->prepareToPlay (sampleRate, blockSize); // both at the end of every ramp
        EXPECT_GT (local.getTailLengthSeconds(), 0.0);
        EXPECT_NEAR (instance->getTailLengthSeconds(), local.getTailLengthSeconds(), 1.0 / sampleRate);
    }
    else
    {
        EXPECT_EQ (instance->getTailLengthSeconds(), 0.0);
    }
    EXPECT_FALSE (instance->acceptsMidi());
    EXPECT_FALSE (instance->producesMidi());
    EXPECT_LE (instance->getNumPrograms(), 1);
    EXPECT_EQ (instance->getProgramName (0), "");
}

TEST_P (HostedPlugin, ListsTheParametersWithTheirDefaults)
{
    const auto& params = instance->getParameters();
    const auto& order = ModelTree::hostOrder();
    const auto keepsOrder = GetParam().hostKeepsOrderAndTexts;

    // JUCE's LV2 host adds its own bypass and lists properties by URI; VST3 keeps ours first, in order.
    ASSERT_GE (params.size(), ModelTree::numParameters);

    for (int i = 0; i < ModelTree::numParameters; ++i)
    {
        const auto ref = order[static_cast<size_t> (i)];
        const auto id = ModelTree::getParameterID (ref.type, ref.stage);

        juce::AudioProcessorParameter* p = nullptr;
        for (auto* candidate : params)
            if (candidate->getName (64) == id)
                p = candidate;
        ASSERT_NE (p, nullptr) << id;

        if (keepsOrder)
        {
            EXPECT_EQ (params[i], p) << id << " is not at position " << i;
            const auto defaultText = p->getText (p->getDefaultValue(), 64);
            if (ref.type == PLayers)
                EXPECT_EQ (defaultText, "5") << id;
            else if (ModelTree::isSwitch (ref.type))
                EXPECT_EQ (defaultText, "On") << id;
            else
                EXPECT_EQ (defaultText, "0.50") << id;
        }
        else
        {
            const auto expected = ref.type == PLayers ? 4.0f / 11.0f : (ModelTree::isSwitch (ref.type) ? 1.0f : 0.5f);
            EXPECT_NEAR (p->getDefaultValue(), expected, 1.0e-4f) << id;
        }
    }
}

// The LV2 bundle itself declares the parameters in host order.
TEST (Lv2Bundle, DeclaresTheParametersInHostOrder)
{
    const auto ttl = juce::File (TW_LV2_BUNDLE).getChildFile ("dsp.ttl").loadFileAsString();
    int position = 0;
    for (const auto& ref : ModelTree::hostOrder())
    {
        const auto label = "rdfs:label \"" + ModelTree::getParameterID (ref.type, ref.stage) + "\"";
        const auto found = ttl.indexOf (position, label);
        ASSERT_GT (found, position) << label;
        position = found;
    }
}

TEST_P (HostedPlugin, AcceptsOnlyMatchingMonoOrStereoLayouts)
{
    const auto mono = juce::AudioChannelSet::mono();
    const auto stereo = juce::AudioChannelSet::stereo();

    EXPECT_TRUE (instance->checkBusesLayoutSupported (layoutOf (stereo, stereo)));
    if (GetParam().hostSupportsMono)
    {
        EXPECT_TRUE (instance->checkBusesLayoutSupported (layoutOf (mono, mono)));
    }

    EXPECT_FALSE (instance->checkBusesLayoutSupported (layoutOf (mono, stereo)));
    EXPECT_FALSE (instance->checkBusesLayoutSupported (layoutOf (stereo, mono)));
    EXPECT_FALSE (instance->checkBusesLayoutSupported (
        layoutOf (juce::AudioChannelSet::create5point1(), juce::AudioChannelSet::create5point1())));
}

// Fully wet, the output is the wet path alone, and the wet path begins with the driver delay of
// 5 to 100 ms: a click at the start of a block cannot reach the output before 5 ms have passed,
// whatever the preset, yet it must come out later (the output gain never goes below -24 dB).
TEST_P (HostedPlugin, DelaysAClickOnTheFullyWetPath)
{
    constexpr double shortestDriverDelaySeconds = 0.005;
    constexpr double argumentRampSeconds = 0.1;
    const auto silentSamples = static_cast<int> (shortestDriverDelaySeconds * sampleRate); // 220

    auto* mix = findParameter (*instance, "Mix");
    ASSERT_NE (mix, nullptr);

    instance->setPlayConfigDetails (2, 2, sampleRate, blockSize);
    instance->prepareToPlay (sampleRate, blockSize);

    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    // Processes the buffer in place; whether every output sample is finite.
    auto runBlock = [&]
    {
        instance->processBlock (buffer, midi);
        return tw::test::allFinite (buffer);
    };

    // A host hands the change over with the next block and the mix then ramps: silence carries
    // it through the whole ramp and leaves the stages silent.
    mix->setValueNotifyingHost (1.0f);
    const auto rampBlocks = static_cast<int> (std::ceil (argumentRampSeconds * sampleRate / blockSize)) + 1;
    for (int b = 0; b < rampBlocks; ++b)
    {
        buffer.clear();
        ASSERT_TRUE (runBlock());
    }

    buffer.clear();
    for (int ch = 0; ch < 2; ++ch)
        buffer.setSample (ch, 0, 1.0f);
    ASSERT_TRUE (runBlock());

    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < silentSamples; ++i)
            ASSERT_NEAR (buffer.getSample (ch, i), 0.0f, 1.0e-6f)
                << "the click left the wet path early on channel " << ch << ", sample " << i;

    // The longest path, 100 ms of driver delay and 524 ms of chorus delay, ends well within a second.
    double energy = 0.0;
    for (int b = 0; b * blockSize < static_cast<int> (sampleRate); ++b)
    {
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < blockSize; ++i)
                energy += juce::square (static_cast<double> (buffer.getSample (ch, i)));
        buffer.clear();
        ASSERT_TRUE (runBlock());
    }
    EXPECT_GT (energy, 1.0e-6);

    instance->releaseResources();
}

TEST_P (HostedPlugin, StateRoundTripsThroughTheHost)
{
    auto* mix = findParameter (*instance, "Mix");
    ASSERT_NE (mix, nullptr);

    // Hosts hand parameter changes to an LV2 plug-in while it runs: run a block on each side.
    auto runABlock = [] (juce::AudioPluginInstance& plugin)
    {
        plugin.setPlayConfigDetails (2, 2, sampleRate, blockSize);
        plugin.prepareToPlay (sampleRate, blockSize);
        juce::AudioBuffer<float> buffer (2, blockSize);
        buffer.clear();
        juce::MidiBuffer midi;
        plugin.processBlock (buffer, midi);
        plugin.releaseResources();
    };

    mix->setValueNotifyingHost (0.25f);
    runABlock (*instance);
    juce::MemoryBlock state;
    instance->getStateInformation (state);
    ASSERT_GT (state.getSize(), 0u);

    auto second = GetParam().load();
    ASSERT_NE (second, nullptr);
    second->setStateInformation (state.getData(), static_cast<int> (state.getSize()));

    runABlock (*second);

    auto* restoredMix = findParameter (*second, "Mix");
    ASSERT_NE (restoredMix, nullptr);
    EXPECT_NEAR (restoredMix->getValue(), 0.25f, 1.0e-4f);
}

INSTANTIATE_TEST_SUITE_P (Formats, HostedPlugin,
                          ::testing::Values (FormatCase { "VST3", loadVst3, true, true, true },
                                             FormatCase { "LV2", loadLv2, false, false, false }),
                          [] (const auto& testInfo) { return std::string (testInfo.param.name); });
