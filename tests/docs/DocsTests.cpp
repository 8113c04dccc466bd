// The user documentation: its generated parts match their generator, both gallery pages match the
// factory preset table and name media that exist, and the control tables state the ranges the
// parameters are designed with.
#include <gtest/gtest.h>

#include "DocGenerator.h"
#include "TestHelpers.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <map>
#include <optional>
#include <regex>
#include <set>

namespace
{
juce::File projectFolder()
{
    // Every committed path below is resolved against the folder TW_SOURCE_DIR names.
    return juce::File (TW_SOURCE_DIR);
}

juce::String readCommitted (const char* relativePath)
{
    juce::String text;
    juce::StringArray errors;
    // A failed read is only a nonfatal failure carrying the reader's errors; the test goes on with
    // the text as readTextFile left it.
    EXPECT_TRUE (docgen::readTextFile (projectFolder().getChildFile (relativePath), text, errors))
        << errors.joinIntoString ("\n");
    return text;
}

/** The text between a region's two markers, without the markers. */
juce::String regionBody (const juce::String& document, const juce::String& name)
{
    const auto begin = document.indexOf (docgen::beginMarker (name));
    const auto end = document.indexOf (docgen::endMarker (name));
    // Only the first begin and first end marker count; a missing marker or an end before the begin
    // gives an empty body, which the gallery readers turn into an empty list that the gallery test
    // refuses.
    if (begin < 0 || end < begin)
        return {};
    // The body starts just past the begin marker and stops before the end marker, so the newlines
    // beside them stay in it.
    return document.substring (begin + docgen::beginMarker (name).length(), end);
}

//==============================================================================
TEST (GeneratedDocuments, TheGeneratorRerunGivesTheCommittedFiles)
{
    // The generator as the docs script runs it, writing into a temporary copy.
    tw::test::TempFolder out;
    juce::ChildProcess generator;
    // With --out the generator writes its copy of the documents into the temporary folder, leaving
    // the committed tree untouched; its output is printed when it exits nonzero.
    ASSERT_TRUE (generator.start (
        juce::StringArray { TW_DOCGEN_TOOL, "--out", out.get().getFullPathName(), projectFolder().getFullPathName() }));
    const auto output = generator.readAllProcessOutput();
    ASSERT_EQ (generator.getExitCode(), 0u) << output;

    for (const auto* path :
         { docgen::ProjectPaths::manual, docgen::ProjectPaths::gallery, docgen::ProjectPaths::galleryPage })
    {
        juce::MemoryBlock committed, generated;
        ASSERT_TRUE (projectFolder().getChildFile (path).loadFileAsData (committed)) << path;
        ASSERT_TRUE (out.get().getChildFile (path).loadFileAsData (generated)) << path;
        // Compared byte for byte, so line endings and trailing whitespace count as differences
        // too.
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
    // The begin marker is spelled out literally while the end marker comes from endMarker, so the
    // accepted case holds beginMarker to this exact text.
    const auto oneRegion = juce::String ("Before\n<!-- BEGIN GENERATED a -->\nold text\n") + end ("a") + "\nAfter\n";

    // Each refused case breaks one rule: markers pair by name, every region of the document is
    // generated, every generated region appears in the document, and each exactly once.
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
        // Refused documents are judged by their errors alone; only accepted ones are checked for
        // content.
        if (!c.ok)
            continue;

        // The new text sits between blank lines inside the kept markers, and the text around the
        // region is left as it was.
        EXPECT_EQ (filled, "Before\n" + begin ("a") + "\n\nnew\n\n" + end ("a") + "\nAfter\n");
        // Filling the result again changes nothing.
        EXPECT_EQ (docgen::fillRegions (filled, c.regions, errors), filled);
    }
}

TEST (GeneratedDocuments, HtmlTextIsEscapedAndCategoriesBecomeFragmentIdentifiers)
{
    EXPECT_EQ (docgen::escapeHtml (R"(Tom & "Jerry" <b>)"), "Tom &amp; &quot;Jerry&quot; &lt;b&gt;");

    const std::vector<std::array<const char*, 2>> anchors {
        { "Root", "root" },
        { "Guitar//Clean//Time-based", "guitar-clean-time-based" },
        { "Synth//Pad and Ambient", "synth-pad-and-ambient" },
        { "Misc//WEIRD", "misc-weird" },
        { "Drums//Hi-Hats", "drums-hi-hats" },
    };
    // Anchors are lower case with each "//" or space turned into a single hyphen and existing
    // hyphens kept: "Guitar//Clean//Time-based" gives "guitar-clean-time-based".
    for (const auto& [category, anchor] : anchors)
        EXPECT_EQ (docgen::makeCategoryAnchor (category), anchor) << category;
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
    // The name is what precedes ": ", and a unit glued to its number gets a space, as "632Hz"
    // becomes "632 Hz"; values already spaced, words and bare counts pass unchanged.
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

    // With no space the whole text is the number and the unit is empty, so a bare count such as
    // "5" passes through as 5.
    const auto number = value.upToFirstOccurrenceOf (" ", false, false).getDoubleValue();
    const auto unit = value.fromFirstOccurrenceOf (" ", false, false);
    // Only ms and kHz need scaling; every other unit is already in base units, so "52.5 ms" gives
    // 0.0525 and "632 Hz" gives 632.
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
    // Rows are paired with describeControls by index, so they follow its order. Worked values:
    // CPredelay at half is (0.1 + 499.9 * 0.25) ms = 125.075 ms, a squared curve from 0.1 to 500
    // ms; CPeriod at half is 0.01 + 3.99 * 0.5^1.8 ≈ 1.156 s; PFreq at half is 20 * sqrt(1000) ≈
    // 632 Hz, the geometric mean of 20 Hz and 20 kHz.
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
    // Equal counts first, so the index-paired loop below cannot read past either list.
    ASSERT_EQ (controls.size(), designed.size());

    // Labels round to a few digits; half a percent covers every rounding they do.
    const auto near = [] (double shown, double expected)
    { return std::abs (shown - expected) <= 0.005 * std::abs (expected) + 1e-9; };

    for (size_t i = 0; i < designed.size(); ++i)
    {
        const auto& d = designed[i];
        const auto& c = controls[i];
        SCOPED_TRACE (d.id);
        // The id check shows a row out of order by name rather than as a wrong range.
        EXPECT_EQ (juce::String (c.row->id.data(), c.row->id.size()), d.id);
        // The half-percent tolerance is relative, so an expected 632.46 Hz accepts about 629.30 to
        // 635.62 Hz, while the 1e-9 term makes expected zeros such as OutputGain at half hold
        // almost exactly.
        EXPECT_TRUE (near (toBaseUnits (c.atMinimum), d.minimum)) << c.atMinimum;
        EXPECT_TRUE (near (toBaseUnits (c.atMaximum), d.maximum)) << c.atMaximum;
        EXPECT_TRUE (near (toBaseUnits (c.atHostDefault), d.atHalf)) << c.atHostDefault;

        // The host's own texts for the same values.
        const auto separator = c.row->form == ParameterForm::toggle ? " or " : " to ";
        // The host texts join the two extremes with " to ", or the two states with " or " for
        // toggles; the parts before and after that separator are checked against the minimum and
        // maximum.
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
    // For the Markdown page mediaName comes from the picture, for the HTML page from the section
    // id; only the HTML reader fills clips.
    juce::String category, name, intent, mediaName;
    juce::StringArray clips; // the sound examples beside it, file names without extension
};

/** The media file name without folder and extension, or the whole path when it lies elsewhere. */
juce::String mediaNameOf (const juce::String& path, const char* extension)
{
    const auto prefix = juce::String (docgen::ProjectPaths::galleryMedia) + "/";
    // A path outside the media folder or with another extension comes back whole, so it then fails
    // every name comparison; a media-folder path of "x" and the extension gives "x".
    if (!path.startsWith (prefix) || !path.endsWith (extension))
        return path;
    return path.substring (prefix.length()).dropLastCharacters (juce::String (extension).length());
}

juce::String categoryFromHeading (const juce::String& heading)
{
    // Category headings join levels with the separator given here as UTF-8 bytes; turning it back
    // into "//" gives the table's form, as in "Guitar//Clean".
    return heading.replace (juce::String (juce::CharPointer_UTF8 (" \xe2\x80\xba ")), "//");
}

juce::String unescapeHtml (const juce::String& text)
{
    // &amp; is undone last, so the escaped text "&amp;lt;" comes out as "&lt;" and not as "<".
    return text.replace ("&lt;", "<").replace ("&gt;", ">").replace ("&quot;", "\"").replace ("&amp;", "&");
}

/** An HTML image as the galleries write it: its source, size and alternative text. */
const std::regex imageTag (R"re(<img src="([^"]+)" width="(\d+)" height="(\d+)" alt="([^"]*)">)re");
/** A sound example's player with its one source. */
const std::regex
    audioTag (R"re(<audio controls preload="metadata" aria-label="([^"]+)"><source src="([^"]+)" type="([^"]+)">)re");

/** The presets the Markdown gallery lists: per category a heading, per preset a heading, its
    intent and its picture. */
std::vector<ListedPreset> readMarkdownGallery (const juce::String& page)
{
    std::vector<ListedPreset> listed;
    juce::String category;
    // A "## " line sets the category for the presets after it and a "### " line starts a preset;
    // after that the first picture gives its media name and the first other non-empty line its
    // intent, and once both are set further lines are ignored until the next heading. Lines before
    // the first preset are skipped.
    for (const auto& line : juce::StringArray::fromLines (regionBody (page, "gallery")))
    {
        std::smatch image;
        const auto text = line.toStdString();
        if (line.startsWith ("## "))
            category = categoryFromHeading (line.substring (3));
        else if (line.startsWith ("### "))
            listed.push_back ({ category, line.substring (4), {}, {}, {} });
        else if (std::regex_match (text, image, imageTag) && !listed.empty() && listed.back().mediaName.isEmpty())
        {
            listed.back().mediaName = mediaNameOf (image[1].str(), docgen::pictureExtension);
            // The picture's alternative text must contain the preset's name, so a picture copied
            // from another preset is caught.
            EXPECT_TRUE (juce::String (image[4].str()).contains (listed.back().name))
                << "the picture's text names another preset: " << text;
        }
        else if (line.isNotEmpty() && !listed.empty() && listed.back().intent.isEmpty())
            listed.back().intent = line;
    }
    return listed;
}

/** The presets the HTML gallery lists: per category a heading, per preset a section with its
    picture, name, intent and sound examples. */
std::vector<ListedPreset> readHtmlGallery (const juce::String& page)
{
    // regex_match needs each pattern to cover a whole line, so this reader expects one element per
    // line.
    const std::regex heading (R"re(^<h2 id="([^"]+)">(.*)</h2>$)re");
    const std::regex section (R"re(^<section class="preset" id="([^"]+)">$)re");
    const std::regex name (R"re(^<h3>(.*)</h3>$)re");
    const std::regex intent (R"re(^<p>(.*)</p>$)re");

    std::vector<ListedPreset> listed;
    juce::String category;
    for (const auto& line : juce::StringArray::fromLines (regionBody (page, "gallery")))
    {
        std::smatch match;
        const auto text = line.toStdString();
        if (std::regex_match (text, match, heading))
        {
            category = categoryFromHeading (unescapeHtml (match[2].str()));
            // The heading's id must be the anchor made from its own unescaped text, so a link
            // built from the category lands on it.
            EXPECT_EQ (juce::String (match[1].str()), docgen::makeCategoryAnchor (category));
        }
        else if (std::regex_match (text, match, section))
            listed.push_back ({ category, {}, {}, juce::String (match[1].str()), {} });
        else if (listed.empty())
            continue;
        else if (std::regex_match (text, match, imageTag))
        {
            EXPECT_EQ (mediaNameOf (match[1].str(), docgen::pictureExtension), listed.back().mediaName);
            EXPECT_TRUE (unescapeHtml (match[4].str()).contains (listed.back().name)) << text;
        }
        else if (std::regex_match (text, match, name))
            listed.back().name = unescapeHtml (match[1].str());
        else if (std::regex_match (text, match, intent) && listed.back().intent.isEmpty())
            listed.back().intent = unescapeHtml (match[1].str());
        else if (std::regex_search (text, match, audioTag))
        {
            EXPECT_EQ (juce::String (match[3].str()), docgen::clipMimeType);
            listed.back().clips.add (mediaNameOf (match[2].str(), docgen::clipExtension));
        }
    }
    return listed;
}

struct GalleryPage
{
    const char* path;
    // Pairs each committed page with the reader for its format, so the gallery tests run the same
    // checks on both.
    std::vector<ListedPreset> (*read) (const juce::String&);
};

const GalleryPage galleryPages[] { { docgen::ProjectPaths::gallery, readMarkdownGallery },
                                   { docgen::ProjectPaths::galleryPage, readHtmlGallery } };

TEST (PresetGallery, ListsExactlyThePresetsOfTheTableInTheirCategoriesWithTheirIntents)
{
    juce::StringArray errors;
    // The preset table is the reference for both pages; parse errors stop the test before any
    // comparison.
    const auto designs = presetgen::parseTable (readCommitted (presetgen::ProjectPaths::table), errors);
    ASSERT_TRUE (errors.isEmpty()) << errors.joinIntoString ("\n");

    std::map<juce::String, const presetgen::PresetDesign*> table;
    // Keyed by name with pointers into designs, which stays unchanged while they are used; should
    // two designs share a name, the later one wins.
    for (const auto& design : designs)
        table[design.name] = &design;

    for (const auto& page : galleryPages)
    {
        SCOPED_TRACE (page.path);
        const auto listed = page.read (readCommitted (page.path));
        ASSERT_FALSE (listed.empty());

        std::set<juce::String> seen;
        for (const auto& preset : listed)
        {
            SCOPED_TRACE (preset.name);
            // insert reports false for a name already seen on this page.
            EXPECT_TRUE (seen.insert (preset.name).second) << "listed twice";
            const auto found = table.find (preset.name);
            if (found == table.end())
            {
                ADD_FAILURE() << "not in the preset table";
                continue;
            }
            EXPECT_EQ (preset.category, found->second->category);
            // Only the table's intent is trimmed, so whitespace around it in the table does not
            // count.
            EXPECT_EQ (preset.intent, found->second->intent.trim());
            // The file names follow the preset files' names, which the table keeps unique.
            EXPECT_EQ (preset.mediaName,
                       presetgen::makeFileName (preset.name).upToLastOccurrenceOf (".", false, false));
        }
        // With the duplicate check above, this makes the listed names and the table's names the
        // same set.
        for (const auto& design : designs)
            EXPECT_EQ (seen.count (design.name), 1u) << design.name << " is missing from the gallery";
    }
}

TEST (PresetGallery, TheHtmlPageOffersEachPresetsExampleWithTheDryOneAndLinksItsCategories)
{
    const auto page = readCommitted (docgen::ProjectPaths::galleryPage);
    // StringArray equality is ordered: each preset offers exactly two clips, its own first and the
    // dry one second.
    for (const auto& preset : readHtmlGallery (page))
        EXPECT_EQ (preset.clips, juce::StringArray (preset.mediaName, docgen::dryMediaName)) << preset.name;

    // The dry example stands on its own near the top, before the presets.
    const auto dry = page.indexOf (juce::String ("<section class=\"preset dry\" id=\"") + docgen::dryMediaName + "\">");
    // indexOf gives -1 when nothing is found, so the dry section must exist first; a missing
    // preset or reading section then yields -1 and fails the comparisons below.
    ASSERT_GE (dry, 0);
    EXPECT_LT (dry, page.indexOf ("<section class=\"preset\""));
    EXPECT_LT (dry, page.indexOf ("<section class=\"reading\""));

    // Every link of the category list leads to a heading, and every heading has its link.
    std::set<std::string> links, headings;
    const auto text = page.toStdString();
    // Links come from list items pointing at a fragment and headings from h2 ids; each must be
    // unique on its own side.
    const std::regex link (R"re(<li><a href="#([^"]+)">)re"), heading (R"re(<h2 id="([^"]+)">)re");
    for (auto it = std::sregex_iterator (text.begin(), text.end(), link); it != std::sregex_iterator(); ++it)
        EXPECT_TRUE (links.insert ((*it)[1].str()).second) << (*it)[1].str() << " listed twice";
    for (auto it = std::sregex_iterator (text.begin(), text.end(), heading); it != std::sregex_iterator(); ++it)
        EXPECT_TRUE (headings.insert ((*it)[1].str()).second) << (*it)[1].str() << " used twice";
    // The reading heading has no entry in the category list, so it is taken out before the two
    // sets are compared.
    headings.erase ("reading");
    EXPECT_FALSE (links.empty());
    EXPECT_EQ (links, headings);
}

/** Width and height from a PNG file's header; nothing when the bytes are no PNG. */
std::optional<std::pair<int, int>> pngSize (const juce::MemoryBlock& bytes)
{
    const unsigned char signature[] = { 0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n' };
    const auto* data = static_cast<const unsigned char*> (bytes.getData());
    // A PNG opens with its 8-byte signature, then the first chunk's 4-byte length and 4-byte type,
    // which must be IHDR; width and height follow at offsets 16 and 20, so fewer than 24 bytes
    // cannot hold them.
    if (bytes.getSize() < 24 || std::memcmp (data, signature, sizeof (signature)) != 0 ||
        std::memcmp (data + 12, "IHDR", 4) != 0)
        return std::nullopt;
    const auto bigEndian = [data] (size_t at)
    {
        // Big-endian: the bytes 00 00 02 80 give 640.
        return int ((unsigned (data[at]) << 24) | (unsigned (data[at + 1]) << 16) | (unsigned (data[at + 2]) << 8) |
                    data[at + 3]);
    };
    return std::pair { bigEndian (16), bigEndian (20) };
}

/** The playing time of an Ogg Opus file as a player reckons it: the last page's granule position
    less the pre-skip of the stream's header, at Opus's 48 kHz; nothing when the bytes are no Ogg
    Opus stream. */
std::optional<double> opusSeconds (const juce::MemoryBlock& bytes)
{
    const auto* data = static_cast<const unsigned char*> (bytes.getData());
    const auto size = bytes.getSize();
    // Reads count bytes from at as little-endian, the last byte most significant: 38 01 gives
    // 0x0138 = 312.
    const auto little = [data] (size_t at, int count)
    {
        uint64_t value = 0;
        for (int i = count; --i >= 0;)
            value = (value << 8) | data[at + size_t (i)];
        return value;
    };

    std::optional<uint64_t> preSkip, lastGranule;
    // Walks the Ogg pages in turn: each header is 27 bytes, its byte 26 counts the segment table
    // entries after it, and their sum is the body length. A missing capture pattern or a header,
    // table or body running past the end rejects the whole file.
    for (size_t page = 0; page < size;)
    {
        if (page + 27 > size || std::memcmp (data + page, "OggS", 4) != 0)
            return std::nullopt;
        const size_t segments = data[page + 26];
        const auto body = page + 27 + segments;
        if (body > size)
            return std::nullopt;
        size_t length = 0;
        for (size_t i = 0; i < segments; ++i)
            length += data[page + 27 + i];
        if (body + length > size)
            return std::nullopt; // cut short
        if (page == 0)
        {
            // The first page must carry the OpusHead packet, at least 19 bytes, whose pre-skip is
            // the 16-bit field at offset 10.
            if (length < 19 || body + 19 > size || std::memcmp (data + body, "OpusHead", 8) != 0)
                return std::nullopt;
            preSkip = little (body + 10, 2);
        }
        // Each page overwrites the granule, so after the loop it holds the last page's; an empty
        // file leaves both unset and is refused.
        lastGranule = little (page + 6, 8);
        page = body + length;
    }
    // A granule below the pre-skip would wrap the unsigned subtraction, so it is refused.
    if (!preSkip || !lastGranule || *lastGranule < *preSkip)
        return std::nullopt;
    // A last granule of 480312 with a pre-skip of 312 gives 480000 / 48000 = 10 seconds.
    return double (*lastGranule - *preSkip) / 48000.0;
}

TEST (PresetGallery, EveryPictureAndExampleThePagesNameExistsAtItsSizeAndLengthAndNoOtherLiesBesideThem)
{
    // Media paths on both pages are resolved from the folder that holds the Markdown gallery.
    const auto docs = projectFolder().getChildFile (docgen::ProjectPaths::gallery).getParentDirectory();
    const juce::String folder (docgen::ProjectPaths::galleryMedia);

    // Gathers every media path either page names, for the check of the media folder at the end.
    std::set<juce::String> named;
    for (const auto& galleryPage : galleryPages)
    {
        SCOPED_TRACE (galleryPage.path);
        const auto page = readCommitted (galleryPage.path);
        const auto text = page.toStdString();

        std::set<juce::String> pictures;
        for (auto it = std::sregex_iterator (text.begin(), text.end(), imageTag); it != std::sregex_iterator(); ++it)
        {
            const juce::String path ((*it)[1].str());
            SCOPED_TRACE (path);
            // Within one page each picture appears once; named is a set, so the other page may
            // name it again.
            EXPECT_TRUE (pictures.insert (path).second) << "named twice";
            named.insert (path);

            juce::MemoryBlock bytes;
            if (!docs.getChildFile (path).loadFileAsData (bytes))
            {
                ADD_FAILURE() << "does not exist";
                continue;
            }
            const auto size = pngSize (bytes);
            // ASSERT ends the whole test at the first file that is no PNG.
            ASSERT_TRUE (size.has_value()) << "is not a PNG picture";
            EXPECT_EQ (size->first, std::stoi ((*it)[2].str()));
            EXPECT_EQ (size->second, std::stoi ((*it)[3].str()));
            // Beyond agreeing with its tag, every picture has the single gallery size.
            EXPECT_EQ (size->first, docgen::GalleryPictureSize::width);
            EXPECT_EQ (size->second, docgen::GalleryPictureSize::height);
        }
        // The dry signal's picture and one per listed preset.
        EXPECT_EQ (pictures.count (folder + "/" + docgen::dryMediaName + docgen::pictureExtension), 1u);
        // Paths are unique here, so a preset without a picture or a picture too many changes this
        // count.
        EXPECT_EQ (pictures.size(), galleryPage.read (page).size() + 1);

        for (auto it = std::sregex_iterator (text.begin(), text.end(), audioTag); it != std::sregex_iterator(); ++it)
        {
            const juce::String path ((*it)[2].str());
            // named spans both pages, so an example already checked on either page is skipped and
            // each file is loaded at most once.
            if (!named.insert (path).second)
                continue; // the dry example stands beside every preset
            SCOPED_TRACE (path);

            juce::MemoryBlock bytes;
            if (!docs.getChildFile (path).loadFileAsData (bytes))
            {
                ADD_FAILURE() << "does not exist";
                continue;
            }
            const auto seconds = opusSeconds (bytes);
            ASSERT_TRUE (seconds.has_value()) << "is not an Ogg Opus file";
            // Every example is the test signal and the same tail, to the sample.
            EXPECT_NEAR (*seconds, docgen::GalleryClip::seconds, 0.5 / 48000.0);
        }
    }
    // named is a set, so this requires the dry example to be named at least once, and the loop
    // below requires every file in the media folder to be named by a page.
    EXPECT_EQ (named.count (folder + "/" + docgen::dryMediaName + docgen::clipExtension), 1u);

    // A renamed or removed preset leaves nothing behind.
    for (const auto& file : docs.getChildFile (folder).findChildFiles (juce::File::findFiles, false, "*"))
        EXPECT_EQ (named.count (folder + "/" + file.getFileName()), 1u)
            << file.getFileName() << " is named by no gallery page";
}

} // namespace
