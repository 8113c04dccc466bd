// The embedded library as the plug-in registers it, and how each factory preset sounds.
#include "FactoryTestSupport.h"

#include <cmath>

namespace
{
using Manager = qmrk_gui::PresetManager;

/** The library the design table describes, through the generator's own reading of it: the
    categories in registration order, each with the indices of its presets in designs. */
struct DesignedLibrary
{
    // Preset designs in table order; the categories refer to them by index.
    std::vector<presetgen::PresetDesign> designs;
    std::vector<presetgen::CategoryEntry> categories;
};

// Errors from buildLibrary fail the calling test through EXPECT but still return whatever was
// built.
DesignedLibrary designedLibrary()
{
    DesignedLibrary library;
    library.designs = tw::test::loadDesigns();
    juce::StringArray errors;
    library.categories = presetgen::buildLibrary (library.designs, errors);
    EXPECT_TRUE (errors.isEmpty()) << errors.joinIntoString ("\n");
    return library;
}

} // namespace

//==============================================================================
TEST (FactoryLibrary, TableMatchesTheProductsLibrary)
{
    const auto& library = FactoryLibrary::get();
    const auto expected = designedLibrary();
    ASSERT_EQ (expected.designs.size(), 102u);
    ASSERT_EQ (library.size(), expected.categories.size());

    for (size_t i = 0; i < library.size(); ++i)
    {
        const auto& category = expected.categories[i];
        SCOPED_TRACE (category.name.toStdString());
        EXPECT_EQ (library[i].name, category.name);
        EXPECT_EQ (library[i].subcategories, category.subcategories);
        EXPECT_EQ (library[i].isRoot, category.isRoot);
        // Only the last registered category may be the root.
        EXPECT_EQ (library[i].isRoot, i + 1 == library.size());
        ASSERT_EQ (library[i].presets.size(), category.presets.size());

        for (size_t j = 0; j < library[i].presets.size(); ++j)
        {
            const auto& preset = library[i].presets[j];
            EXPECT_EQ (preset.name, expected.designs[static_cast<size_t> (category.presets[j])].name);
            // A preset is the default exactly when it is named "Default".
            EXPECT_EQ (preset.isDefault, preset.name == "Default");
            EXPECT_NE (preset.data, nullptr);
            EXPECT_GT (preset.sizeInBytes, 0);
        }
    }
}

TEST (FactoryLibrary, EmbeddedDataIsTheCommittedPresetFile)
{
    // Each embedded preset must be byte-for-byte the file that makeFileName names in the project's
    // preset folder. With both counts at 102, the folder holds no extra *.tw10 files.
    const auto folder = tw::test::projectFolder().getChildFile (presetgen::ProjectPaths::presetFolder);
    int count = 0;

    for (const auto& category : FactoryLibrary::get())
    {
        for (const auto& preset : category.presets)
        {
            juce::MemoryBlock file;
            ASSERT_TRUE (folder.getChildFile (presetgen::makeFileName (preset.name)).loadFileAsData (file))
                << preset.name;
            EXPECT_TRUE (file == juce::MemoryBlock (preset.data, static_cast<size_t> (preset.sizeInBytes)))
                << preset.name;
            ++count;
        }
    }

    EXPECT_EQ (count, 102);
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFiles, "*.tw10"), 102);
}

TEST (FactoryLibrary, ProcessorRegistersThePresetsWithConsecutiveIds)
{
    tw::test::ScopedEmptyHome home;
    PluginProcessor processor;
    auto& manager = processor.getPresetManager();

    const auto expected = designedLibrary();
    juce::StringArray names;
    for (const auto& category : expected.categories)
        for (const auto index : category.presets)
            names.add (expected.designs[static_cast<size_t> (index)].name);
    ASSERT_EQ (names.size(), 102);

    // Ids run consecutively from firstPresetId in category registration order, not design-table
    // order.
    for (int i = 0; i < names.size(); ++i)
    {
        const auto* preset = manager.getFactoryPreset (Manager::firstPresetId + i);
        ASSERT_NE (preset, nullptr) << names[i];
        EXPECT_EQ (preset->name, names[i]);
    }

    // With 102 consecutive ids, a preset at 111 and none at 112 place firstPresetId at 10.
    EXPECT_EQ (manager.getFactoryPreset (111 + 1), nullptr);
    EXPECT_EQ (manager.getFactoryPreset (10)->name, "Cowboy bebop");
    EXPECT_EQ (manager.getFactoryPreset (109)->name, "Wika wika");
    EXPECT_EQ (manager.getFactoryPreset (111)->name, "Low");
    ASSERT_NE (manager.getDefaultPreset(), nullptr);
    // A newly constructed processor starts on the default preset, id 110.
    EXPECT_EQ (manager.getDefaultPreset()->id, 110);
    EXPECT_EQ (manager.getDefaultPreset()->name, "Default");
    EXPECT_EQ (manager.getCurrentId(), 110);

    const auto* root = manager.getRootCategory();
    ASSERT_NE (root, nullptr);
    EXPECT_EQ (root->name, "Root");
    // The root has 8 subcategories. Nested names keep their full path, as in "Reverb//Horror".
    ASSERT_EQ (root->subcategories.size(), 8);
    EXPECT_EQ (root->subcategories[0]->name, "Guitar");
    EXPECT_EQ (root->subcategories[2]->subcategories[0]->name, "Reverb//Horror");
}

TEST (FactoryLibrary, LoadingAPresetSetsEveryParameterToItsDesign)
{
    tw::test::ScopedEmptyHome home;
    PluginProcessor processor;
    const auto designs = tw::test::loadDesigns();
    const auto& order = ModelTree::hostOrder();
    // Walks the designs in the same order the library is iterated. The name assertion fails if the
    // library order ever differs from the design table.
    size_t index = 0;

    for (const auto& category : FactoryLibrary::get())
    {
        for (const auto& preset : category.presets)
        {
            ASSERT_LT (index, designs.size());
            const auto& design = designs[index++];
            ASSERT_EQ (design.name, preset.name);
            ASSERT_TRUE (
                processor.loadState (juce::MemoryBlock (preset.data, static_cast<size_t> (preset.sizeInBytes)), false))
                << preset.name;

            // design.values is indexed in hostOrder, and each value must match within 1e-6.
            for (size_t p = 0; p < order.size(); ++p)
            {
                const auto id = ModelTree::getParameterID (order[p].type, order[p].stage);
                EXPECT_NEAR (processor.getModel().getRawParameterValue (id)->load(), design.values[p], 1.0e-6)
                    << preset.name << " " << id;
            }
        }
    }
}

TEST (FactoryLibrary, EveryPresetSoundsAndStaysWithinTwelveDecibelsOfTheInput)
{
    // The output peak must lie between -40 dB and +12 dB relative to the input peak, and channel
    // 0's RMS must exceed 1e-3.
    const auto maxRatio = juce::Decibels::decibelsToGain (12.0f);
    const auto minRatio = juce::Decibels::decibelsToGain (-40.0f);

    tw::test::ScopedEmptyHome home;
    const auto input = tw::test::makePluckedSignal();
    const auto inputPeak = input.getMagnitude (0, input.getNumSamples());

    auto lowest = std::numeric_limits<float>::max(), highest = 0.0f;
    juce::String lowestName, highestName;

    for (const auto& entry : tw::test::allFactoryPresets())
    {
        const auto& name = entry.preset->name;
        SCOPED_TRACE (name.toStdString());
        auto processor = tw::test::makeProcessor (*entry.preset);
        const auto output = tw::test::renderThrough (*processor, input);

        // Peaks are taken from channel 0 of both input and output.
        const auto ratio = output.getMagnitude (0, output.getNumSamples()) / inputPeak;
        EXPECT_TRUE (tw::test::allFinite (output));
        EXPECT_GT (ratio, minRatio) << "silent";
        EXPECT_GT (output.getRMSLevel (0, 0, output.getNumSamples()), 1.0e-3f) << "silent";
        EXPECT_LE (ratio, maxRatio) << juce::Decibels::gainToDecibels (ratio) << " dB above the input peak";

        // The comma operator updates the ratio and the name together, so the summary printed below
        // names the quietest and loudest presets.
        if (ratio < lowest)
            lowest = ratio, lowestName = name;
        if (ratio > highest)
            highest = ratio, highestName = name;
    }

    std::cout << "output peak / input peak: lowest " << juce::Decibels::gainToDecibels (lowest) << " dB (" << lowestName
              << "), highest " << juce::Decibels::gainToDecibels (highest) << " dB (" << highestName << ")\n";
}
