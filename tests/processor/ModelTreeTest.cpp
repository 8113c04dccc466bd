/*
 * Checks that parameter identifiers and the host's parameter list stay consistent. ModelTree
 * builds an identifier from a kind and a stage, and its lookup and resolve functions turn text
 * back into a kind and a stage. A PluginProcessor's host list must match the host order, forms,
 * ranges and defaults, and must clamp out-of-range values. The parameter table's identifiers must
 * appear, in the same order, in the factory preset CSV header, in the Ardour Lua list and in the
 * host's parameters.
 */
#include <gtest/gtest.h>

#include "ModelTree.h"
#include "PluginProcessor.h"
#include "TestHelpers.h"

TEST (ModelTree, ParameterIdentifiersFollowTheStageSuffixRule)
{
    struct Case
    {
        ParameterType type;
        int stage;
        const char* id;
    };
    // Stage 0 gives the a suffix, and stages 1 and 5 both give b, so any stage above 0 maps to b;
    // stage -1 gives the bare kind name.
    const Case cases[] = {
        { CDepth, 0, "CDepth_a" },
        { CDepth, 1, "CDepth_b" },
        { CDepth, 5, "CDepth_b" },
        { Mix, -1, "Mix" },
        { TFeedbackTexture, -1, "TFeedbackTexture" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (ModelTree::getParameterID (c.type, c.stage), c.id);
}

TEST (ModelTree, KindLookupIsExactAndCaseSensitive)
{
    struct Case
    {
        const char* text;
        int type;
    };
    // Only a kind's exact name matches. A suffixed identifier, the empty string and a different
    // letter case all give the same value, 17.
    const Case cases[] = {
        { "CDepth", 15 }, { "Mix", 0 }, { "CPeriod", 16 }, { "CDepth_a", 17 }, { "", 17 }, { "mix", 17 },
    };
    for (const auto& c : cases)
        EXPECT_EQ (static_cast<int> (ModelTree::getParameterType (c.text)), c.type) << c.text;
}

TEST (ModelTree, ResolvesIdentifiersIntoKindAndStage)
{
    struct Case
    {
        const char* id;
        ParameterType type;
        int stage;
    };
    // "Nope_b" still resolves to stage 1, so the stage is read from the suffix even when the kind
    // is unknown.
    const Case cases[] = {
        { "CDepth_b", CDepth, 1 },          { "CDepth_a", CDepth, 0 }, { "Mix", Mix, -1 },
        { "CDepth_x", CDepth, 0 }, // an underscore that does not end in "b" selects stage a
        { "Nope_b", numParameterTypes, 1 },
    };
    for (const auto& c : cases)
    {
        const auto ref = ModelTree::resolve (c.id);
        EXPECT_EQ (ref.type, c.type) << c.id;
        EXPECT_EQ (ref.stage, c.stage) << c.id;
    }
}

TEST (ModelTree, LayoutHasTheHostParametersWithTheirRangesAndDefaults)
{
    PluginProcessor processor;
    const auto& params = processor.getParameters();
    ASSERT_EQ (params.size(), ModelTree::numParameters);

    for (int i = 0; i < params.size(); ++i)
    {
        // Position i in getParameters() is paired with hostOrder()[i], so this also checks the
        // host order, not just the set of parameters.
        const auto ref = ModelTree::hostOrder()[static_cast<size_t> (i)];
        auto* p = dynamic_cast<juce::RangedAudioParameter*> (params[i]);
        ASSERT_NE (p, nullptr);
        EXPECT_EQ (p->getParameterID(), ModelTree::getParameterID (ref.type, ref.stage));
        EXPECT_EQ (p->getName (64), p->getParameterID());

        if (ref.type == PLayers)
        {
            auto* layers = dynamic_cast<juce::AudioParameterInt*> (p);
            ASSERT_NE (layers, nullptr);
            EXPECT_EQ (layers->getRange().getStart(), 1);
            EXPECT_EQ (layers->getRange().getEnd(), 12);
            // The default is compared as a plain value, so the normalised default must map back to
            // exactly 5 layers.
            EXPECT_EQ (p->convertFrom0to1 (p->getDefaultValue()), 5.0f);
        }
        else if (ModelTree::isSwitch (ref.type))
        {
            ASSERT_NE (dynamic_cast<juce::AudioParameterBool*> (p), nullptr);
            EXPECT_EQ (p->getDefaultValue(), 1.0f);
        }
        else
        {
            ASSERT_NE (dynamic_cast<juce::AudioParameterFloat*> (p), nullptr);
            // With a skew of 1 the normalised range is linear, and with a 0.01 interval the
            // default of 0.5 is the range's midpoint step.
            EXPECT_EQ (p->getNormalisableRange().interval, 0.01f);
            EXPECT_EQ (p->getNormalisableRange().skew, 1.0f);
            EXPECT_FLOAT_EQ (p->getDefaultValue(), 0.5f);
        }
    }
}

TEST (ModelTree, ValuesOutsideTheRangeAreClamped)
{
    PluginProcessor processor;
    auto& model = processor.getModel();

    auto* layers = model.getParameter ("PLayers");
    // Forty layers lies past the integer range, so the stored plain value is held at the top, 12.
    layers->setValueNotifyingHost (layers->convertTo0to1 (40.0f));
    EXPECT_EQ (model.getRawParameterValue ("PLayers")->load(), 12.0f);

    auto* delay = model.getParameter ("DriverDelay");
    // A normalised 3.0 is past 1, so the plain value read back is the range's end, 1.0.
    delay->setValueNotifyingHost (3.0f);
    EXPECT_EQ (model.getRawParameterValue ("DriverDelay")->load(), 1.0f);
}

namespace
{
// Each row's id is copied by pointer and length into a juce::String, in table order.
juce::StringArray tableIds()
{
    juce::StringArray ids;
    for (const auto& row : parameterTable)
        ids.add (juce::String (row.id.data(), row.id.size()));
    return ids;
}
} // namespace

TEST (ParameterTable, TheFilesThatListTheParametersAgreeWithIt)
{
    const juce::File source (TW_SOURCE_DIR);

    // The factory preset table: category, name, one column per parameter in host order, intent.
    const auto csv = source.getChildFile ("tools/presetgen/factory_presets.csv");
    // Only the first line is split. Quoted fields keep their commas, so the header's column names
    // are compared exactly.
    auto header = juce::StringArray::fromTokens (juce::StringArray::fromLines (csv.loadFileAsString())[0], ",", "\"");
    ASSERT_GE (header.size(), 3) << csv.getFullPathName();
    EXPECT_EQ (header[0], "category");
    EXPECT_EQ (header[1], "name");
    EXPECT_EQ (header[header.size() - 1], "intent");
    // Removing category and name at the front and intent at the end leaves the per-parameter
    // columns, whose order must be the host order.
    header.removeRange (0, 2);
    header.remove (header.size() - 1);
    EXPECT_EQ (header, tableIds());

    // The Ardour session scripts' list, which they read the plug-in's controls by.
    const auto lua = source.getChildFile ("tests/ardour/common.lua").loadFileAsString();
    // The list is the text between the opening brace and the first closing brace after it, so a
    // brace inside the list would cut it short.
    const auto list =
        lua.fromFirstOccurrenceOf ("M.parameter_ids = {", false, false).upToFirstOccurrenceOf ("}", false, false);
    ASSERT_TRUE (list.isNotEmpty());
    juce::StringArray luaIds;
    // Separators include newlines, tabs and spaces. Blank tokens are dropped, and each kept token
    // is trimmed and unquoted before comparison.
    for (auto token : juce::StringArray::fromTokens (list, ",\n\t ", "\""))
        if (token.trim().isNotEmpty())
            luaIds.add (token.trim().unquoted());
    EXPECT_EQ (luaIds, tableIds());
}

TEST (ParameterTable, TheHostSeesItsRowsInOrderWithTheirForms)
{
    tw::test::IsolatedHome home;
    PluginProcessor processor;
    const auto& parameters = processor.getParameters();
    ASSERT_EQ (parameters.size(), static_cast<int> (parameterTable.size()));

    for (size_t i = 0; i < parameterTable.size(); ++i)
    {
        const auto& row = parameterTable[i];
        auto* parameter = dynamic_cast<juce::RangedAudioParameter*> (parameters[static_cast<int> (i)]);
        ASSERT_NE (parameter, nullptr);
        EXPECT_EQ (parameter->getParameterID(), juce::String (row.id.data(), row.id.size()));
        // Toggles must be the only bool parameters and the layers row the only int parameter;
        // every other row must be neither.
        EXPECT_EQ (dynamic_cast<juce::AudioParameterBool*> (parameter) != nullptr, row.form == ParameterForm::toggle);
        EXPECT_EQ (dynamic_cast<juce::AudioParameterInt*> (parameter) != nullptr, row.form == ParameterForm::layers);
        EXPECT_EQ (ModelTree::resolve (parameter->getParameterID()), row.ref());
    }
}
