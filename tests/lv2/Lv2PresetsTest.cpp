// The factory presets as the LV2 bundle carries them: their URIs, their Turtle, and the state a
// host hands back to the plug-in when it applies one.
#include <FactoryPresetGenerator.h>
#include <Lv2Presets.h>
#include <TestHelpers.h>
#include <gtest/gtest.h>

#include "FactoryLibrary.h"
#include "PluginProcessor.h"

#include <map>

using namespace tw::test;

namespace
{
using Manager = qmrk_gui::PresetManager;

constexpr const char* pluginUri = "https://quillmark.example/plugins/tanglewave_v1-0";
// The exact number of presets the capture must produce; CapturesEveryFactoryPresetWithAUriOfItsOwn
// stops at once on any other count.
constexpr size_t numFactoryPresets = 102;

/** The design table's values by preset name, in host order. */
const std::map<juce::String, presetgen::PresetDesign>& designs()
{
    // Parsed once per test run and then reused. A parse error fails whichever test first asks for
    // the table, and emplace keeps the first design when a name repeats.
    static const auto table = []
    {
        juce::StringArray errors;
        const auto text = juce::File (TW_SOURCE_DIR).getChildFile (presetgen::ProjectPaths::table).loadFileAsString();
        std::map<juce::String, presetgen::PresetDesign> byName;
        for (auto& design : presetgen::parseTable (text, errors))
            byName.emplace (design.name, design);
        EXPECT_TRUE (errors.isEmpty()) << errors.joinIntoString ("\n");
        return byName;
    }();
    return table;
}

/** Every factory preset's state as the build tool captures it, taken once for all tests. */
const std::vector<lv2presets::FactoryPresetState>& capturedPresets()
{
    // The capture runs while an IsolatedHome is alive, and that ends when the lambda returns.
    // Every later caller gets the same vector without capturing again.
    static const auto presets = []
    {
        const IsolatedHome home;
        PluginProcessor processor;
        juce::StringArray errors;
        auto captured = lv2presets::captureFactoryPresets (processor, errors);
        EXPECT_TRUE (errors.isEmpty()) << errors.joinIntoString ("\n");
        return captured;
    }();
    return presets;
}

/** The string that presets.ttl holds under the state key for a preset, without its quotes. */
juce::String stateLiteralFor (const juce::String& turtle, const juce::String& presetName)
{
    // Cuts out one preset's node, from its URI in angle brackets up to the tab, bracket and full
    // stop that close it. If the URI is absent, fromFirstOccurrenceOf gives an empty string, so
    // the result is empty.
    const auto block =
        turtle.fromFirstOccurrenceOf ("<" + lv2presets::makePresetUri (pluginUri, presetName) + ">", false, false)
            .upToFirstOccurrenceOf ("\t] .", false, false);
    // Inside that node, takes the text after the state key and its opening quote, up to the next
    // quote. This relies on base64 text never holding a quote.
    return block.fromFirstOccurrenceOf ("<" + lv2presets::makeStateKey (pluginUri) + "> \"", false, false)
        .upToFirstOccurrenceOf ("\"", false, false);
}

int countOf (const juce::String& text, const juce::String& part)
{
    int count = 0;
    // Counts matches that don't overlap, because each search restarts just past the previous
    // match: "aa" in "aaa" counts once.
    for (auto at = text.indexOf (part); at >= 0; at = text.indexOf (at + part.length(), part))
        ++count;
    return count;
}

/** The start of the manifest JUCE writes, with the prefixes the preset entries use. */
constexpr const char* juceManifest = "@prefix lv2:   <http://lv2plug.in/ns/lv2core#> .\n"
                                     "@prefix rdfs:  <http://www.w3.org/2000/01/rdf-schema#> .\n"
                                     "@prefix pset:  <http://lv2plug.in/ns/ext/presets#> .\n"
                                     "\n"
                                     "<https://quillmark.example/plugins/tanglewave_v1-0>\n"
                                     "\ta lv2:Plugin ;\n"
                                     "\trdfs:seeAlso <dsp.ttl> .\n";

// The IsolatedHome member is alive for the whole body of each test that uses this fixture.
class Lv2Presets : public ::testing::Test
{
protected:
    IsolatedHome home;
};
} // namespace

TEST_F (Lv2Presets, UrisFollowThePresetFileNames)
{
    const struct
    {
        const char* name;
        const char* uri; // empty: refused
    } cases[] = {
        { "Cowboy bebop", "https://quillmark.example/plugins/tanglewave_v1-0/preset/cowboy_bebop" },
        { "3am lab", "https://quillmark.example/plugins/tanglewave_v1-0/preset/3am_lab" },
        { "Loaf Eye", "https://quillmark.example/plugins/tanglewave_v1-0/preset/loaf_eye" },
        { "Monks on line 1", "https://quillmark.example/plugins/tanglewave_v1-0/preset/monks_on_line_1" },
        { "Say \"hi\"", "" },
        { "a<b>", "" },
        { "", "" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (lv2presets::makePresetUri (pluginUri, c.name), c.uri) << c.name;

    EXPECT_EQ (lv2presets::makeStateKey (pluginUri), juce::String (pluginUri) + ":StateString");
}

TEST_F (Lv2Presets, CapturesEveryFactoryPresetWithAUriOfItsOwn)
{
    const auto& presets = capturedPresets();
    // ASSERT rather than EXPECT: a capture of the wrong size stops here instead of flooding the
    // loop with failures.
    ASSERT_EQ (presets.size(), numFactoryPresets);

    juce::StringArray uris;
    for (const auto& preset : presets)
    {
        // A name missing from the table fails here with its name in the message. The designs().at
        // call below would then throw, which ends the test.
        EXPECT_EQ (designs().count (preset.name), 1u) << preset.name << " is not in the design table";
        const auto uri = lv2presets::makePresetUri (pluginUri, preset.name);
        EXPECT_TRUE (uri.isNotEmpty()) << preset.name;
        // Names that differ only in case give one URI, as the refusal cases in
        // BundleRefusesAManifestItCannotExtendCleanly show, so this catches such collisions among
        // the factory presets.
        EXPECT_FALSE (uris.contains (uri)) << uri;
        uris.add (uri);

        const auto& design = designs().at (preset.name);
        // Presets in the root category are captured with an empty category, so the design's root
        // name is mapped to an empty string before comparing.
        const auto expectedCategory = design.category == presetgen::rootCategoryName ? juce::String() : design.category;
        EXPECT_EQ (preset.category, expectedCategory) << preset.name;
    }
}

// A host that applies the preset ends in setStateInformation with the decoded string: a fresh
// instance then shows that factory preset, unmodified, with the design's values.
TEST_F (Lv2Presets, AppliedStateMakesTheFactoryPresetCurrentWithItsDesignValues)
{
    // Built from the real captured presets, so the round trip covers the same state bytes the
    // bundle's Turtle would carry.
    const auto turtle = lv2presets::makePresetsTurtle (pluginUri, capturedPresets());
    const auto& order = ModelTree::hostOrder();

    for (const auto* name : { "Cowboy bebop", "3am lab", "Default", "Low", "Wika wika", "Flangish" })
    {
        SCOPED_TRACE (name);
        const auto literal = stateLiteralFor (turtle, name);
        ASSERT_TRUE (literal.isNotEmpty());
        juce::MemoryBlock state;
        // Fails if the literal was cut at the wrong place or holds characters that are not base64.
        ASSERT_TRUE (state.fromBase64Encoding (literal));

        PluginProcessor processor;
        auto& manager = processor.getPresetManager();
        // Start elsewhere, modified: the restore must move both.
        const auto* other = manager.findFactoryPreset ("Pulsars");
        ASSERT_NE (other, nullptr);
        ASSERT_TRUE (manager.loadPreset (other->id));
        setParameter (processor, "Mix", 0.03f);
        ASSERT_TRUE (processor.isModified());

        // The decoded bytes go in as they are, with the byte count narrowed to int.
        processor.setStateInformation (state.getData(), static_cast<int> (state.getSize()));

        const auto* expected = manager.findFactoryPreset (name);
        ASSERT_NE (expected, nullptr);
        // Being back on a factory preset means the current id is that preset's id and no user
        // preset is current.
        EXPECT_EQ (manager.getCurrentId(), expected->id);
        EXPECT_EQ (manager.getCurrentUserPreset(), nullptr);
        EXPECT_FALSE (processor.isModified());
        EXPECT_EQ (processor.getProgramName (0), name);

        const auto& design = designs().at (name);
        // design.values is in host order, so index p pairs with the p-th entry of hostOrder. Each
        // raw value must match within 1e-6.
        for (size_t p = 0; p < order.size(); ++p)
        {
            const auto id = ModelTree::getParameterID (order[p].type, order[p].stage);
            EXPECT_NEAR (processor.getModel().getRawParameterValue (id)->load(), design.values[p], 1.0e-6) << id;
        }
    }
}

TEST_F (Lv2Presets, TurtleLabelsEachPresetAndKeepsItsStateIntact)
{
    // A small fixture: a name that needs escaping, and a root preset without a category.
    juce::MemoryBlock blob;
    // 300 copies of a five-byte pattern make a 1500-byte state that includes a zero byte, a quote
    // and a backslash, so the base64 literal is long and built from awkward bytes.
    for (int i = 0; i < 300; ++i)
        blob.append ("\0\x01\xfe\"\\", 5);
    const std::vector<lv2presets::FactoryPresetState> presets {
        { "Cowboy bebop", "Guitar//Clean//Modulation", blob },
        { "Default", {}, juce::MemoryBlock ("VC2!", 4) },
    };

    const auto turtle = lv2presets::makePresetsTurtle (pluginUri, presets);
    const auto key = "<" + lv2presets::makeStateKey (pluginUri) + ">";

    EXPECT_TRUE (turtle.contains (key + "\n\ta rdf:Property ;")) << turtle;
    EXPECT_TRUE (turtle.contains ("\trdfs:range atom:String .")) << turtle;
    // Exactly one preset node for each of the two fixture entries.
    EXPECT_EQ (countOf (turtle, "\ta pset:Preset ;\n"), 2);

    const auto first =
        turtle.fromFirstOccurrenceOf ("<" + lv2presets::makePresetUri (pluginUri, "Cowboy bebop") + ">", false, false)
            .upToFirstOccurrenceOf ("\t] .", true, false);
    EXPECT_TRUE (first.contains ("\tlv2:appliesTo <" + juce::String (pluginUri) + "> ;")) << first;
    EXPECT_TRUE (first.contains ("\trdfs:label \"Cowboy bebop\" ;")) << first;
    // The category's "//" separators are written as " / " in the comment.
    EXPECT_TRUE (first.contains ("\trdfs:comment \"Guitar / Clean / Modulation\" ;")) << first;

    const auto second =
        turtle.fromFirstOccurrenceOf ("<" + lv2presets::makePresetUri (pluginUri, "Default") + ">", false, false);
    EXPECT_TRUE (second.contains ("\trdfs:label \"Default\" ;")) << second;
    EXPECT_FALSE (second.contains ("rdfs:comment")) << second;

    for (const auto& preset : presets)
    {
        juce::MemoryBlock decoded;
        // Decoding each literal must give back the exact bytes, including the zero, quote and
        // backslash bytes of the first blob.
        ASSERT_TRUE (decoded.fromBase64Encoding (stateLiteralFor (turtle, preset.name))) << preset.name;
        EXPECT_EQ (decoded, preset.state) << preset.name;
    }
}

TEST_F (Lv2Presets, TurtleEscapesLabels)
{
    const std::vector<lv2presets::FactoryPresetState> presets { { "Say \"hi\" \\ now", "A//B", {} } };
    const auto turtle = lv2presets::makePresetsTurtle (pluginUri, presets);
    // With the C++ escapes removed, the expected label writes each quote as a backslash and a
    // quote, and the backslash as two backslashes.
    EXPECT_TRUE (turtle.contains ("\trdfs:label \"Say \\\"hi\\\" \\\\ now\" ;")) << turtle;
    EXPECT_TRUE (turtle.contains ("\trdfs:comment \"A / B\" ;")) << turtle;
}

TEST_F (Lv2Presets, BundleGetsThePresetFileAndOneManifestEntryPerPreset)
{
    const TempFolder bundle;
    const auto manifest = bundle.get().getChildFile ("manifest.ttl");
    // The manifest must exist beforehand: writeBundle extends it, and the refusal cases show that
    // it rejects an empty one.
    ASSERT_TRUE (manifest.replaceWithText (juceManifest, false, false, "\n"));
    const std::vector<lv2presets::FactoryPresetState> presets {
        { "Cowboy bebop", "Guitar//Clean//Modulation", juce::MemoryBlock ("one", 3) },
        { "3am lab", "Synth//Pad and Ambient", juce::MemoryBlock ("two", 3) },
    };

    juce::StringArray errors;
    ASSERT_TRUE (lv2presets::writeBundle (bundle.get(), pluginUri, presets, errors)) << errors.joinIntoString ("\n");

    const auto written = manifest.loadFileAsString();
    // The starting manifest must survive unchanged as a prefix; the entries come after it.
    EXPECT_TRUE (written.startsWith (juceManifest)) << written;
    for (const auto& preset : presets)
    {
        // Each entry starts on a fresh line and points its preset at presets.ttl. Each must appear
        // exactly once.
        const auto entry = "\n<" + lv2presets::makePresetUri (pluginUri, preset.name) +
                           ">\n\ta pset:Preset ;\n\tlv2:appliesTo <" + pluginUri +
                           "> ;\n\trdfs:seeAlso <presets.ttl> .\n";
        EXPECT_EQ (countOf (written, entry), 1) << written;
    }
    // Two preset nodes in total, so writeBundle adds no other node of that type.
    EXPECT_EQ (countOf (written, "pset:Preset ;"), 2) << written;
    // The preset file holds exactly what makePresetsTurtle gives for the same input.
    EXPECT_EQ (bundle.get().getChildFile (lv2presets::presetsFileName).loadFileAsString(),
               lv2presets::makePresetsTurtle (pluginUri, presets));
}

TEST_F (Lv2Presets, BundleRefusesAManifestItCannotExtendCleanly)
{
    // One valid preset, used by the cases whose fault lies in the manifest itself.
    const std::vector<lv2presets::FactoryPresetState> good { { "Cowboy bebop", "Guitar", juce::MemoryBlock ("x", 1) } };
    const struct
    {
        const char* what;
        juce::String manifest;
        std::vector<lv2presets::FactoryPresetState> presets;
    } cases[] = {
        { "a second run on the same manifest",
          juce::String (juceManifest) + lv2presets::makeManifestEntries (pluginUri, good), good },
        { "a manifest without the presets prefix", juce::String (juceManifest).replace ("@prefix pset:", "@prefix p:"),
          good },
        { "an empty manifest", {}, good },
        { "a name that makes no URI", juceManifest, { { "Say \"hi\"", {}, juce::MemoryBlock ("x", 1) } } },
        { "two presets with one URI",
          juceManifest,
          { { "Cowboy bebop", {}, juce::MemoryBlock ("x", 1) }, { "cowboy Bebop", {}, juce::MemoryBlock ("y", 1) } } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const TempFolder bundle;
        const auto manifest = bundle.get().getChildFile ("manifest.ttl");
        ASSERT_TRUE (manifest.replaceWithText (c.manifest, false, false, "\n"));

        juce::StringArray errors;
        // Each refusal must be all or nothing: false with at least one error, the manifest
        // byte-for-byte as before, and no preset file left behind.
        EXPECT_FALSE (lv2presets::writeBundle (bundle.get(), pluginUri, c.presets, errors));
        EXPECT_FALSE (errors.isEmpty());
        EXPECT_EQ (manifest.loadFileAsString(), c.manifest);
        EXPECT_FALSE (bundle.get().getChildFile (lv2presets::presetsFileName).exists());
    }
}
