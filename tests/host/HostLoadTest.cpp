// Loads the built VST3 and LV2 bundles through JUCE's own hosting code, as a DAW would.
#include <gtest/gtest.h>

#include <cmath>

#include <juce_audio_processors/juce_audio_processors.h>

JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wshadow", "-Wnon-virtual-dtor", "-Wzero-as-null-pointer-constant",
                                     "-Wold-style-cast", "-Wextra-semi", "-Wsign-conversion")
#include <pluginterfaces/vst/ivstcomponent.h>
#include <pluginterfaces/vst/ivstunits.h>
JUCE_END_IGNORE_WARNINGS_GCC_LIKE

#include <FactoryPresetGenerator.h>

#include "FactoryLibrary.h"
#include "HostedBundles.h"
#include "AudioTestUtils.h"
#include "ModelTree.h"
#include "PluginProcessor.h"

#include <map>

namespace
{
using tw::test::blockSize;
using tw::test::layoutOf;
using tw::test::loadLv2;
using tw::test::loadVst3;
using tw::test::sampleRate;

using Loader = std::unique_ptr<juce::AudioPluginInstance> (*)();

struct FormatCase
{
    const char* name;
    Loader load;
    bool hostSupportsMono; // LV2 ports are fixed: two in, two out
    bool hostKeepsOrderAndTexts;
    bool hostAsksForTheTail;      // VST3 carries it in samples; LV2 has no tail
    bool hostListsFactoryPresets; // LV2 bundles carry them; JUCE's LV2 host makes them programs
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

    if (GetParam().hostListsFactoryPresets)
    {
        juce::StringArray expected, listed;
        for (const auto& category : FactoryLibrary::get())
            for (const auto& preset : category.presets)
                expected.add (preset.name);
        for (int i = 0; i < instance->getNumPrograms(); ++i)
            listed.add (instance->getProgramName (i));
        expected.sort (false);
        listed.sort (false);
        EXPECT_EQ (listed.size(), 102);
        EXPECT_EQ (listed, expected);
    }
    else
    {
        // The one program has no program-change parameter, which is all JUCE's VST3 host lists;
        // its name is read through the unit interface below.
        EXPECT_LE (instance->getNumPrograms(), 1);
    }
}

TEST_P (HostedPlugin, ListsTheParametersWithTheirDefaults)
{
    const auto& params = instance->getParameters();
    const auto& order = ModelTree::hostOrder();
    const auto keepsOrder = GetParam().hostKeepsOrderAndTexts;

    // JUCE's LV2 host adds its own bypass and lists properties by URI; VST3 keeps ours first, in order.
    ASSERT_GE (params.size(), ModelTree::numParameters);
    PluginProcessor local;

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
            // The default in its unit, as the plug-in itself shows it (tests/processor checks those).
            const auto* own = local.getModel().getParameter (id);
            ASSERT_NE (own, nullptr) << id;
            EXPECT_EQ (p->getText (p->getDefaultValue(), 64), own->getText (own->getDefaultValue(), 64)) << id;
        }
        else
        {
            const auto expected = ref.type == PLayers ? 4.0f / 11.0f : (ModelTree::isSwitch (ref.type) ? 1.0f : 0.5f);
            EXPECT_NEAR (p->getDefaultValue(), expected, 1.0e-4f) << id;
        }
    }
}

// A VST3 host reads the one program's name through the plug-in's unit interface: the current
// preset's name, without the browser's modified mark.
TEST (Vst3Bundle, NamesItsOneProgramAfterTheCurrentPreset)
{
    auto instance = loadVst3();
    ASSERT_NE (instance, nullptr);
    struct : juce::ExtensionsVisitor
    {
        void visitVST3Client (const VST3Client& client) override { component = client.getIComponentPtr(); }
        Steinberg::Vst::IComponent* component = nullptr;
    } visitor;
    instance->getExtensions (visitor);
    auto* component = visitor.component;
    ASSERT_NE (component, nullptr);

    Steinberg::Vst::IUnitInfo* units = nullptr;
    ASSERT_EQ (component->queryInterface (Steinberg::Vst::IUnitInfo_iid, reinterpret_cast<void**> (&units)),
               Steinberg::kResultOk);
    ASSERT_NE (units, nullptr);

    auto programName = [units]() -> juce::String
    {
        Steinberg::Vst::ProgramListInfo list {};
        if (units->getProgramListCount() != 1 || units->getProgramListInfo (0, list) != Steinberg::kResultOk ||
            list.programCount != 1)
            return "<no single program>";
        Steinberg::Vst::String128 name {};
        if (units->getProgramName (list.id, 0, name) != Steinberg::kResultOk)
            return "<no name>";
        return juce::String (
            juce::CharPointer_UTF16 (reinterpret_cast<const juce::CharPointer_UTF16::CharType*> (name)));
    };

    EXPECT_EQ (programName(), "Default");

    // Changed through the host, the preset stays current with its mark, which the name leaves out.
    auto* mix = findParameter (*instance, "Mix");
    ASSERT_NE (mix, nullptr);
    mix->setValueNotifyingHost (0.11f);
    EXPECT_EQ (programName(), "Default");

    units->release();
}

// JUCE's LV2 host applies a preset of the bundle as a program: the plug-in then holds the state
// the preset carries, with that preset current and unmodified and the design table's values.
// The host's own parameter objects are no witness: the plug-in reports only values that change.
TEST (Lv2Bundle, AppliesAFactoryPresetAsAProgram)
{
    juce::StringArray errors;
    const auto designs = presetgen::parseTable (
        juce::File (TW_SOURCE_DIR).getChildFile (presetgen::ProjectPaths::table).loadFileAsString(), errors);
    ASSERT_TRUE (errors.isEmpty()) << errors.joinIntoString ("\n");

    auto instance = loadLv2();
    ASSERT_NE (instance, nullptr);

    for (const auto* name : { "Cowboy bebop", "Down the well", "Low" })
    {
        SCOPED_TRACE (name);
        const auto design =
            std::find_if (designs.begin(), designs.end(), [name] (const auto& d) { return d.name == name; });
        ASSERT_NE (design, designs.end());

        int program = -1;
        for (int i = 0; i < instance->getNumPrograms(); ++i)
            if (instance->getProgramName (i) == name)
                program = i;
        ASSERT_GE (program, 0);
        instance->setCurrentProgram (program);

        // The host saves the plug-in's state as Turtle; the plug-in's own blob is the string under
        // its state key.
        juce::MemoryBlock saved;
        instance->getStateInformation (saved);
        const auto turtle = saved.toString();
        const auto literal = turtle.fromFirstOccurrenceOf (":StateString>", false, false)
                                 .fromFirstOccurrenceOf ("\"", false, false)
                                 .upToFirstOccurrenceOf ("\"", false, false);
        juce::MemoryBlock blob;
        ASSERT_TRUE (blob.fromBase64Encoding (literal)) << turtle;
        const auto xml = juce::AudioProcessor::getXmlFromBinary (blob.getData(), static_cast<int> (blob.getSize()));
        ASSERT_NE (xml, nullptr) << turtle;

        EXPECT_EQ (xml->getStringAttribute ("LoadedPreset"), juce::String ("FactoryPreset:") + name);
        EXPECT_EQ (xml->getStringAttribute ("LoadedPresetModified"), "0");

        const auto& order = ModelTree::hostOrder();
        for (size_t p = 0; p < order.size(); ++p)
        {
            const auto id = ModelTree::getParameterID (order[p].type, order[p].stage);
            const auto* param = xml->getChildByAttribute ("id", id);
            ASSERT_NE (param, nullptr) << id;
            EXPECT_NEAR (param->getDoubleAttribute ("value"), design->values[p], 1.0e-6) << id;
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

TEST_P (HostedPlugin, AcceptsMonoOrStereoLayoutsAndMonoIntoStereo)
{
    const auto mono = juce::AudioChannelSet::mono();
    const auto stereo = juce::AudioChannelSet::stereo();

    EXPECT_TRUE (instance->checkBusesLayoutSupported (layoutOf (stereo, stereo)));
    EXPECT_EQ (instance->checkBusesLayoutSupported (layoutOf (mono, mono)), GetParam().hostSupportsMono);
    EXPECT_EQ (instance->checkBusesLayoutSupported (layoutOf (mono, stereo)), GetParam().hostSupportsMono);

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
                          ::testing::Values (FormatCase { "VST3", loadVst3, true, true, true, false },
                                             FormatCase { "LV2", loadLv2, false, false, false, true }),
                          [] (const auto& testInfo) { return std::string (testInfo.param.name); });
