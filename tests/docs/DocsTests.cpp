// The user documentation: its generated parts match their generator, the gallery page matches the
// factory preset table, and the control tables state the ranges the parameters are designed with.
#include <gtest/gtest.h>

#include "DocGenerator.h"
#include "TestHelpers.h"

#include <cmath>
#include <map>
#include <optional>
#include <regex>
#include <set>

namespace
{
juce::File projectFolder()
{
    return juce::File (TW_SOURCE_DIR);
}

juce::String readCommitted (const char* relativePath)
{
    juce::String text;
    juce::StringArray errors;
    EXPECT_TRUE (docgen::readTextFile (projectFolder().getChildFile (relativePath), text, errors))
        << errors.joinIntoString ("\n");
    return text;
}

/** The text between a region's two markers, without the markers. */
juce::String regionBody (const juce::String& document, const juce::String& name)
{
    const auto begin = document.indexOf (docgen::beginMarker (name));
    const auto end = document.indexOf (docgen::endMarker (name));
    if (begin < 0 || end < begin)
        return {};
    return document.substring (begin + docgen::beginMarker (name).length(), end);
}

//==============================================================================
TEST (GeneratedDocuments, TheGeneratorRerunGivesTheCommittedFiles)
{
    // The generator as the docs script runs it, writing into a temporary copy.
    tw::test::TempFolder out;
    juce::ChildProcess generator;
    ASSERT_TRUE (generator.start (
        juce::StringArray { TW_DOCGEN_TOOL, "--out", out.get().getFullPathName(), projectFolder().getFullPathName() }));
    const auto output = generator.readAllProcessOutput();
    ASSERT_EQ (generator.getExitCode(), 0u) << output;

    for (const auto* path : { docgen::ProjectPaths::manual, docgen::ProjectPaths::gallery })
    {
        juce::MemoryBlock committed, generated;
        ASSERT_TRUE (projectFolder().getChildFile (path).loadFileAsData (committed)) << path;
        ASSERT_TRUE (out.get().getChildFile (path).loadFileAsData (generated)) << path;
        EXPECT_TRUE (committed == generated)
            << path << " differs from what tools/docgen makes of the current sources: run scripts/docs.sh";
    }
}

//==============================================================================
struct RegionCase
{
    const char* what;
    juce::String document;
    std::vector<docgen::Region> regions;
    bool ok;
};

TEST (GeneratedDocuments, RegionsAreFilledBetweenTheirMarkersAndMismatchesAreRefused)
{
    const auto begin = [] (const char* name) { return docgen::beginMarker (name); };
    const auto end = [] (const char* name) { return docgen::endMarker (name); };
    const auto oneRegion = juce::String ("Before\n<!-- BEGIN GENERATED a -->\nold text\n") + end ("a") + "\nAfter\n";

    const std::vector<RegionCase> cases {
        { "one region", oneRegion, { { "a", "new" } }, true },
        { "no end marker", "x\n<!-- BEGIN GENERATED a -->\nold\n", { { "a", "new" } }, false },
        { "end marker of another region",
          "<!-- BEGIN GENERATED a -->\n<!-- END GENERATED b -->\n",
          { { "a", "new" } },
          false },
        { "a region nothing generates", oneRegion, {}, false },
        { "a generated region the document lacks", oneRegion, { { "a", "new" }, { "b", "more" } }, false },
        { "the same region twice", oneRegion + oneRegion, { { "a", "new" } }, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        juce::StringArray errors;
        const auto filled = docgen::fillRegions (c.document, c.regions, errors);
        EXPECT_EQ (errors.isEmpty(), c.ok) << errors.joinIntoString ("\n");
        if (!c.ok)
            continue;

        EXPECT_EQ (filled, "Before\n" + begin ("a") + "\n\nnew\n\n" + end ("a") + "\nAfter\n");
        // Filling the result again changes nothing.
        EXPECT_EQ (docgen::fillRegions (filled, c.regions, errors), filled);
    }
}

TEST (GeneratedDocuments, TextBreaksIntoShortLinesBetweenWords)
{
    const std::vector<std::array<const char*, 2>> cases {
        { "short", "short" },
        { "one two three four", "one two<br>three<br>four" },
        { "ab cd ef", "ab cd ef" },
        { "alongword x", "alongword<br>x" },
        { "x alongerword y", "x<br>alongerword<br>y" },
        { "", "" },
    };
    for (const auto& [text, broken] : cases)
        EXPECT_EQ (docgen::breakLines (text, 8), broken) << text;
}

TEST (GeneratedDocuments, LabelTextsSplitIntoNameAndValueWithSpacedUnits)
{
    const std::vector<std::array<const char*, 3>> cases {
        { "Center Freq.: 632Hz", "Center Freq.", "632 Hz" },
        { "Output Gain: -24.0dB", "Output Gain", "-24.0 dB" },
        { "Range: 2.1 octs", "Range", "2.1 octs" },
        { "C|a: On", "C|a", "On" },
        { "Layers: 3", "Layers", "3" },
        { "Mix: 50%", "Mix", "50 %" },
    };
    for (const auto& [text, name, value] : cases)
    {
        const auto [splitName, splitValue] = docgen::splitLabelText (text);
        EXPECT_EQ (splitName, name) << text;
        EXPECT_EQ (splitValue, value) << text;
    }
}

//==============================================================================
/** A label value in base units: seconds, hertz, percent, decibels, octaves or a plain count;
    switches read as 0 and 1. */
double toBaseUnits (const juce::String& value)
{
    if (value == "Off" || value == "On")
        return value == "On" ? 1.0 : 0.0;

    const auto number = value.upToFirstOccurrenceOf (" ", false, false).getDoubleValue();
    const auto unit = value.fromFirstOccurrenceOf (" ", false, false);
    if (unit == "ms")
        return number / 1000.0;
    if (unit == "kHz")
        return number * 1000.0;
    return number;
}

struct DesignedRange
{
    const char* id;
    double minimum, maximum, atHalf; // in base units; switches 0/1, with the host default (on) as atHalf
};

TEST (GeneratedDocuments, ControlTablesStateTheDesignedRangesAndDefaults)
{
    // The stage mappings of the design: x = 0, x = 1 and the host default x = 0.5 (layers 5, switches on).
    const auto halfPower = [] (double exponent) { return std::pow (0.5, exponent); };
    const std::vector<DesignedRange> designed {
        { "OutputGain", -24.0, 24.0, 0.0 },
        { "Mix", 0.0, 100.0, 50.0 },
        { "DriverFeedback", 0.0, 100.0, 50.0 },
        { "DriverDelay", 0.005, 0.100, 0.0525 },
        { "CEnabled_a", 0.0, 1.0, 1.0 },
        { "CPredelay_a", 0.0001, 0.500, (0.1 + 499.9 * 0.25) / 1000.0 },
        { "CDepth_a", 0.0, 0.024, 0.024 * halfPower (1.35) },
        { "CFeedback_a", 0.0, 100.0, 50.0 },
        { "CPeriod_a", 0.01, 4.0, 0.01 + 3.99 * halfPower (1.8) },
        { "CEnabled_b", 0.0, 1.0, 1.0 },
        { "CPredelay_b", 0.0001, 0.500, (0.1 + 499.9 * 0.25) / 1000.0 },
        { "CDepth_b", 0.0, 0.024, 0.024 * halfPower (1.35) },
        { "CFeedback_b", 0.0, 100.0, 50.0 },
        { "CPeriod_b", 0.01, 4.0, 0.01 + 3.99 * halfPower (1.8) },
        { "PRange", 0.0, 6.0, 3.0 },
        { "PFreq", 20.0, 20000.0, 20.0 * std::sqrt (1000.0) },
        { "PPeriod", 0.1, 4.0, 0.1 + 3.9 * halfPower (1.8) },
        { "PLayers", 1.0, 12.0, 5.0 },
        { "OscEnabled", 0.0, 1.0, 1.0 },
        { "Stereo", 0.0, 1.0, 1.0 },
        { "TFeedback", 0.0, 50.0, 25.0 },
        { "TFeedbackTexture", 0.0, 100.0, 50.0 },
    };

    const tw::test::IsolatedHome home;
    const auto controls = docgen::describeControls();
    ASSERT_EQ (controls.size(), designed.size());

    // Labels round to a few digits; half a percent covers every rounding they do.
    const auto near = [] (double shown, double expected)
    { return std::abs (shown - expected) <= 0.005 * std::abs (expected) + 1e-9; };

    for (size_t i = 0; i < designed.size(); ++i)
    {
        const auto& d = designed[i];
        const auto& c = controls[i];
        SCOPED_TRACE (d.id);
        EXPECT_EQ (juce::String (c.row->id.data(), c.row->id.size()), d.id);
        EXPECT_TRUE (near (toBaseUnits (c.atMinimum), d.minimum)) << c.atMinimum;
        EXPECT_TRUE (near (toBaseUnits (c.atMaximum), d.maximum)) << c.atMaximum;
        EXPECT_TRUE (near (toBaseUnits (c.atHostDefault), d.atHalf)) << c.atHostDefault;

        // The host's own texts for the same values.
        const auto separator = c.row->form == ParameterForm::toggle ? " or " : " to ";
        EXPECT_TRUE (near (toBaseUnits (c.hostTexts.upToFirstOccurrenceOf (separator, false, false)), d.minimum))
            << c.hostTexts;
        EXPECT_TRUE (near (toBaseUnits (c.hostTexts.fromFirstOccurrenceOf (separator, false, false)), d.maximum))
            << c.hostTexts;
        EXPECT_TRUE (near (toBaseUnits (c.hostDefault), d.atHalf)) << c.hostDefault;
    }
}

//==============================================================================
struct ListedPreset
{
    juce::String category, name, intent, image;
};

juce::String unescapeCell (const std::string& text)
{
    return juce::String (juce::CharPointer_UTF8 (text.c_str())).replace ("\\|", "|");
}

/** An HTML image as the gallery writes it: its source, size and alternative text. */
const std::regex imageTag (R"re(<img src="([^"]+)" width="(\d+)" height="(\d+)" alt="([^"]*)">)re");

/** The presets the committed gallery page lists in its generated part, read line by line. */
std::vector<ListedPreset> readGallery (const juce::String& page)
{
    const std::regex row (
        R"re(^\| <img src="([^"]+)" width="\d+" height="\d+" alt="([^"]*)"> \| \*\*(.*)\*\*<br>(.*) \|$)re");
    const juce::String arrow (juce::CharPointer_UTF8 (" \xe2\x80\xba "));

    std::vector<ListedPreset> listed;
    juce::String category;
    for (const auto& line : juce::StringArray::fromLines (regionBody (page, "gallery")))
    {
        if (line.startsWith ("## "))
        {
            category = line.substring (3).replace (arrow, "//");
            continue;
        }
        std::smatch match;
        const auto text = line.toStdString();
        if (!std::regex_match (text, match, row))
            continue;
        EXPECT_EQ (match[2].str(), match[3].str()) << "the picture's text names another preset: " << text;
        // The intent is broken into short lines to keep the table narrow.
        listed.push_back ({ category, unescapeCell (match[3].str()),
                            unescapeCell (match[4].str()).replace ("<br>", " "), juce::String (match[1].str()) });
    }
    return listed;
}

TEST (PresetGallery, ListsExactlyThePresetsOfTheTableInTheirCategoriesWithTheirIntents)
{
    juce::StringArray errors;
    const auto designs = presetgen::parseTable (readCommitted (presetgen::ProjectPaths::table), errors);
    ASSERT_TRUE (errors.isEmpty()) << errors.joinIntoString ("\n");

    const auto listed = readGallery (readCommitted (docgen::ProjectPaths::gallery));
    ASSERT_FALSE (listed.empty());

    std::map<juce::String, const presetgen::PresetDesign*> table;
    for (const auto& design : designs)
        table[design.name] = &design;

    std::set<juce::String> seen;
    for (const auto& preset : listed)
    {
        SCOPED_TRACE (preset.name);
        EXPECT_TRUE (seen.insert (preset.name).second) << "listed twice";
        const auto found = table.find (preset.name);
        if (found == table.end())
        {
            ADD_FAILURE() << "not in the preset table";
            continue;
        }
        EXPECT_EQ (preset.category, found->second->category);
        EXPECT_EQ (preset.intent, found->second->intent.trim());
    }
    for (const auto& design : designs)
        EXPECT_EQ (seen.count (design.name), 1u) << design.name << " is missing from the gallery";
}

/** Width and height from a PNG file's header; nothing when the bytes are no PNG. */
std::optional<std::pair<int, int>> pngSize (const juce::MemoryBlock& bytes)
{
    const unsigned char signature[] = { 0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n' };
    const auto* data = static_cast<const unsigned char*> (bytes.getData());
    if (bytes.getSize() < 24 || std::memcmp (data, signature, sizeof (signature)) != 0 ||
        std::memcmp (data + 12, "IHDR", 4) != 0)
        return std::nullopt;
    const auto bigEndian = [data] (size_t at)
    {
        return int ((unsigned (data[at]) << 24) | (unsigned (data[at + 1]) << 16) | (unsigned (data[at + 2]) << 8) |
                    data[at + 3]);
    };
    return std::pair { bigEndian (16), bigEndian (20) };
}

TEST (PresetGallery, EveryPictureThePageNamesExistsAtItsSizeAndNoOtherLiesBesideThem)
{
    const auto page = readCommitted (docgen::ProjectPaths::gallery);
    const auto docs = projectFolder().getChildFile (docgen::ProjectPaths::gallery).getParentDirectory();
    const juce::String folder (docgen::ProjectPaths::galleryImages);

    std::set<juce::String> named;
    const auto text = page.toStdString();
    for (auto it = std::sregex_iterator (text.begin(), text.end(), imageTag); it != std::sregex_iterator(); ++it)
    {
        const juce::String path ((*it)[1].str());
        SCOPED_TRACE (path);
        EXPECT_TRUE (named.insert (path).second) << "named twice";

        juce::MemoryBlock bytes;
        if (!docs.getChildFile (path).loadFileAsData (bytes))
        {
            ADD_FAILURE() << "does not exist";
            continue;
        }
        const auto size = pngSize (bytes);
        ASSERT_TRUE (size.has_value()) << "is not a PNG picture";
        EXPECT_EQ (size->first, std::stoi ((*it)[2].str()));
        EXPECT_EQ (size->second, std::stoi ((*it)[3].str()));
    }

    // The dry signal's picture and one per listed preset.
    EXPECT_EQ (named.count (folder + "/" + docgen::dryImageName), 1u);
    EXPECT_EQ (named.size(), readGallery (page).size() + 1);

    // A renamed or removed preset leaves no picture behind.
    for (const auto& file : docs.getChildFile (folder).findChildFiles (juce::File::findFiles, false, "*"))
        EXPECT_EQ (named.count (folder + "/" + file.getFileName()), 1u)
            << file.getFileName() << " is named by no gallery entry";
}

} // namespace
