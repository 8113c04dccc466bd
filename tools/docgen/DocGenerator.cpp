/*
 * Builds the generated parts of the manual and of the two preset gallery pages, then puts them
 * into the committed texts. For the manual, describeControls reads each parameter-table row from
 * fresh processors. The grid and host table builders turn those descriptions into Markdown, and
 * makeManualRegions names each table after its document markers. For the galleries,
 * makeGalleryEntries walks the preset manager's factory tree and checks it against the design
 * table, and the page builders turn the entries into Markdown and HTML. fillRegions then replaces
 * the text between each pair of BEGIN and END GENERATED comments, and generate runs the whole path
 * with all errors collected in one StringArray.
 */
#include "DocGenerator.h"

#include "HostText.h"
#include "PluginProcessor.h"
#include "TabbedControlSuite.h"

#include <map>

namespace docgen
{
namespace
{
// The separator that formatCategory puts between category levels in place of the preset manager's
// own separator.
const juce::String categoryArrow (juce::CharPointer_UTF8 (" \xe2\x80\xba "));

juce::String toString (std::string_view text)
{
    // Built from pointer and length, so the view need not end in a null character.
    return juce::String (text.data(), text.size());
}

/** The label of one parameter, after setting it to a normalised value on a fresh processor that
    holds the "Default" preset, as the user sees it after turning that control alone. */
juce::String labelAt (const ParameterInfo& row, std::optional<float> normalised)
{
    // A new processor for every call, so no other control's earlier setting reaches this label.
    // With no value given, the label is the one the fresh processor starts with.
    PluginProcessor processor;
    if (normalised)
        if (auto* parameter = processor.getModel().getParameter (toString (row.id)))
            parameter->setValueNotifyingHost (*normalised);
    return processor.getLabelText (row.type, row.stage);
}

// The automation column. Toggles read as "off, on" and layer counts as their bounds plus "whole
// numbers". A continuous control adds its range's step, so a 0 to 1 range with interval 0.01 gives
// "0 to 1 in steps of 0.01".
juce::String describeHostValues (const juce::RangedAudioParameter& parameter, ParameterForm form)
{
    const auto& range = parameter.getNormalisableRange();
    const auto bounds = juce::String (range.start) + " to " + juce::String (range.end);
    switch (form)
    {
        case ParameterForm::toggle:
            return "off, on";
        case ParameterForm::layers:
            return bounds + ", whole numbers";
        case ParameterForm::continuous:
            break;
    }
    return bounds + " in steps of " + juce::String (range.interval);
}

/** What a host shows at both ends of the parameter's travel. */
juce::String describeHostTexts (const juce::RangedAudioParameter& parameter, ParameterForm form)
{
    // A toggle reads as a choice between the texts at 0 and 1; every other form reads as a span
    // between them.
    const auto separator = form == ParameterForm::toggle ? " or " : " to ";
    return parameter.getText (0.0f, 0) + separator + parameter.getText (1.0f, 0);
}

// The name each grid's region carries in the manual's markers; numGrids has no region and gives an
// empty name.
const char* regionNameFor (ControlGrid grid)
{
    switch (grid)
    {
        case ControlGrid::main:
            return "controls-main";
        case ControlGrid::chorusA:
            return "controls-chorus-a";
        case ControlGrid::chorusB:
            return "controls-chorus-b";
        case ControlGrid::driver:
            return "controls-driver";
        case ControlGrid::phaser:
            return "controls-phaser";
        case ControlGrid::texture:
            return "controls-texture";
        case ControlGrid::numGrids:
            break;
    }
    return "";
}

juce::String code (const juce::String& text)
{
    return "`" + text + "`";
}

juce::String makeGridTable (const std::vector<ControlDescription>& controls, ControlGrid grid)
{
    // Pointers into controls, which must stay alive and unchanged until the table is built.
    std::vector<const ControlDescription*> cells;
    for (const auto& control : controls)
        if (control.row->grid == grid)
            cells.push_back (&control);
    // The table follows the cell order on the grid, whatever order the parameter table lists the
    // controls in.
    std::sort (cells.begin(), cells.end(), [] (auto* a, auto* b) { return a->row->cell < b->row->cell; });

    juce::String table;
    table << "| Control | Label | Range | Host default | In the \"Default\" preset | What it does |\n"
          << "|---|---|---|---|---|---|\n";
    for (const auto* c : cells)
    {
        // The same separator rule as describeHostTexts, applied here to the editor labels at both
        // ends of the range.
        const auto range = c->row->form == ParameterForm::toggle ? c->atMinimum + " or " + c->atMaximum
                                                                 : c->atMinimum + " to " + c->atMaximum;
        auto hint = toString (c->row->hint);
        if (c->row->fineTuneHint)
            hint << qmrk_gui::HintTexts::fineTuneSuffix;

        // Every text cell goes through escapeCell, so a pipe or a line break in a label or hint
        // cannot split the row.
        table << "| " << code (toString (c->row->id)) << " | " << escapeCell (c->labelName) << " | "
              << escapeCell (range) << " | " << escapeCell (c->atHostDefault) << " | "
              << escapeCell (c->inDefaultPreset) << " | " << escapeCell (hint) << " |\n";
    }
    // The last row's newline is dropped because fillRegions puts its own blank lines around the
    // body.
    return table.trimEnd();
}

juce::String makeHostTable (const std::vector<ControlDescription>& controls)
{
    juce::String table;
    table << "| # | Parameter | Host shows | Host default | Automation values | In the editor |\n"
          << "|---|---|---|---|---|---|\n";
    // Rows are numbered from 1 in the order of controls, which describeControls takes from the
    // parameter table.
    auto number = 0;
    for (const auto& c : controls)
        table << "| " << ++number << " | " << code (toString (c.row->id)) << " | " << escapeCell (c.hostTexts) << " | "
              << escapeCell (c.hostDefault) << " | " << c.hostValues << " | "
              << escapeCell (describeGrid (c.row->grid) + ": " + c.labelName) << " |\n";
    return table.trimEnd();
}

// Reads the name from the begin marker at markerStart: the text after the prefix, up to the first
// space or colon. For "<!-- BEGIN GENERATED controls-main: made by ... -->" it gives
// "controls-main" and sets markerEnd just past "-->". With no "-->" after the prefix, it returns
// empty and leaves markerEnd unchanged.
juce::String findRegionName (const juce::String& document, int markerStart, int& markerEnd)
{
    // beginMarker with an empty name is the bare prefix, so this skips exactly the prefix.
    const auto nameStart = markerStart + beginMarker ({}).length();
    const auto close = document.indexOf (nameStart, "-->");
    if (close < 0)
        return {};
    markerEnd = close + 3;
    const auto rest = document.substring (nameStart, close).trim();
    return rest.upToFirstOccurrenceOf (" ", false, false).upToFirstOccurrenceOf (":", false, false);
}

juce::String mediaPath (const juce::String& mediaName, const char* extension)
{
    return juce::String (ProjectPaths::galleryMedia) + "/" + mediaName + extension;
}

/** Text on one line, for a Markdown paragraph or heading. */
juce::String oneLine (const juce::String& text)
{
    // Each CR and each LF becomes a space, so a CRLF pair turns into two spaces before the trim.
    return text.replaceCharacters ("\r\n", "  ").trim();
}

/** How a gallery picture is laid out, for its alternative text. */
juce::String describeLayout()
{
    return "mid (L+R) above, side (L" + juce::String (juce::CharPointer_UTF8 ("\xe2\x88\x92")) + "R) below";
}

juce::String describePicture (const juce::String& presetName)
{
    return "Spectrograms of the test signal through " + presetName + ": " + describeLayout();
}

juce::String describeDryPicture()
{
    return "Spectrograms of the dry test signal, a pink-noise burst and a plucked string: " + describeLayout();
}

const char* const dryClipText = "The dry test signal";

// Begin markers are found by this prefix alone. End markers are found by the full text that
// endMarker builds.
const char* const beginPrefix = "<!-- BEGIN GENERATED ";
const char* const endPrefix = "<!-- END GENERATED ";
} // namespace

//==============================================================================
std::pair<juce::String, juce::String> splitLabelText (const juce::String& labelText)
{
    // Splits only at the first colon followed by a space, so a value holding another ": " stays
    // whole. Text without one gives an empty name and the text itself as the value, without the
    // HostText conversion.
    const auto colon = labelText.indexOf (": ");
    if (colon < 0)
        return { {}, labelText };

    return { labelText.substring (0, colon), HostText::fromValueText (labelText.substring (colon + 2)) };
}

juce::String describeGrid (ControlGrid grid)
{
    switch (grid)
    {
        case ControlGrid::main:
            return "main grid";
        case ControlGrid::chorusA:
            return "tab " + juce::String (TabbedControlSuite::chorusATabName);
        case ControlGrid::chorusB:
            return "tab " + juce::String (TabbedControlSuite::chorusBTabName);
        case ControlGrid::driver:
            return "tab " + juce::String (TabbedControlSuite::driverTabName);
        case ControlGrid::phaser:
            return "tab " + juce::String (TabbedControlSuite::phaserTabName);
        case ControlGrid::texture:
            return "tab " + juce::String (TabbedControlSuite::textureTabName);
        case ControlGrid::numGrids:
            break;
    }
    return {};
}

// Each row uses four processors. The reference processor gives the name, the host texts and the
// value in the "Default" preset. Three more come from labelAt for the minimum, the maximum and the
// host default, so each label shows its setting alone.
std::vector<ControlDescription> describeControls()
{
    std::vector<ControlDescription> controls;
    for (const auto& row : parameterTable)
    {
        ControlDescription c;
        c.row = &row;

        PluginProcessor reference;
        const auto* parameter = reference.getModel().getParameter (toString (row.id));
        jassert (parameter != nullptr);
        // Without the parameter, the host columns stay empty and position 0 stands in as the host
        // default.
        const auto defaultPosition = parameter != nullptr ? parameter->getDefaultValue() : 0.0f;
        if (parameter != nullptr)
        {
            c.hostValues = describeHostValues (*parameter, row.form);
            c.hostTexts = describeHostTexts (*parameter, row.form);
            c.hostDefault = parameter->getText (defaultPosition, 0);
        }

        // A new processor holds the "Default" preset, as a new plug-in instance does.
        std::tie (c.labelName, c.inDefaultPreset) = splitLabelText (reference.getLabelText (row.type, row.stage));
        // Only the value part is kept here; the name comes from the reference processor.
        c.atMinimum = splitLabelText (labelAt (row, 0.0f)).second;
        c.atMaximum = splitLabelText (labelAt (row, 1.0f)).second;
        c.atHostDefault = splitLabelText (labelAt (row, defaultPosition)).second;
        controls.push_back (c);
    }
    return controls;
}

std::vector<Region> makeManualRegions (const std::vector<ControlDescription>& controls)
{
    std::vector<Region> regions;
    // One table per grid in enum order, stopping before numGrids, followed by the host list. Each
    // name must match a marker pair in the manual, or fillRegions reports it.
    for (int g = 0; g < static_cast<int> (ControlGrid::numGrids); ++g)
    {
        const auto grid = static_cast<ControlGrid> (g);
        regions.push_back ({ regionNameFor (grid), makeGridTable (controls, grid) });
    }
    regions.push_back ({ "host-parameters", makeHostTable (controls) });
    return regions;
}

juce::String beginMarker (const juce::String& regionName)
{
    // The bare prefix is what findRegionName measures. The full marker is what fillRegions writes
    // back, so any other text after the name in a document's begin marker is replaced by this one.
    if (regionName.isEmpty())
        return beginPrefix;
    return beginPrefix + regionName + ": made by tools/docgen, edit the sources and run scripts/docs.sh -->";
}

juce::String endMarker (const juce::String& regionName)
{
    return endPrefix + regionName + " -->";
}

// Copies the document up to each begin marker, writes that region's markers with its body between
// them, and carries on after the end marker.
juce::String fillRegions (const juce::String& document, const std::vector<Region>& regions, juce::StringArray& errors)
{
    std::map<juce::String, const Region*> byName;
    // With two regions of the same name, the later one wins.
    for (const auto& region : regions)
        byName[region.name] = &region;

    juce::String result;
    juce::StringArray filled;
    auto position = 0;
    for (;;)
    {
        const auto start = document.indexOf (position, beginPrefix);
        if (start < 0)
            break;

        auto markerEnd = start;
        const auto name = findRegionName (document, start, markerEnd);
        // The end marker is searched for only after the begin marker's "-->". A nameless or
        // unclosed begin marker counts as having no end.
        const auto end = name.isEmpty() ? -1 : document.indexOf (markerEnd, endMarker (name));
        if (end < 0)
        {
            // Stops at once, since there is no known point after this marker from which to go on
            // copying.
            errors.add ("a generated part \"" + name + "\" has no end marker");
            return {};
        }

        const auto found = byName.find (name);
        // An unknown or repeated name is only recorded, and the scan goes on so one run reports
        // them all. An unknown name gets an empty body.
        if (found == byName.end())
            errors.add ("the document has a generated part \"" + name + "\" that nothing generates");
        else if (filled.contains (name))
            errors.add ("the generated part \"" + name + "\" appears more than once");
        filled.add (name);

        // Blank lines around the body keep Markdown from reading it as part of the comments.
        result << document.substring (position, start) << beginMarker (name) << "\n\n"
               << (found != byName.end() ? found->second->body : juce::String()) << "\n\n"
               << endMarker (name);
        position = end + endMarker (name).length();
    }
    result << document.substring (position);

    for (const auto& region : regions)
        if (!filled.contains (region.name))
            errors.add ("the document lacks the generated part \"" + region.name + "\" (add its two markers)");

    // Empty whenever errors holds anything, including errors the caller added before this call.
    return errors.isEmpty() ? result : juce::String();
}

//==============================================================================
juce::String makeMediaName (const juce::String& presetName)
{
    // presetgen's file name with everything from its last dot on removed.
    return presetgen::makeFileName (presetName).upToLastOccurrenceOf (".", false, false);
}

std::vector<GalleryEntry> makeGalleryEntries (const std::vector<presetgen::PresetDesign>& designs,
                                              juce::StringArray& errors)
{
    std::map<juce::String, const presetgen::PresetDesign*> byName;
    for (const auto& design : designs)
        byName[design.name] = &design;

    std::vector<GalleryEntry> entries;
    PluginProcessor processor;
    qmrk_gui::PresetManager::FactoryTreeVisitor visitor;
    // Each matched design is erased from byName. Whatever remains after the walk is a table row
    // the library lacks, and a second factory preset of the same name is reported as missing from
    // the table.
    visitor.preset = [&] (const qmrk_gui::PresetManager::FactoryPreset& preset,
                          const qmrk_gui::PresetManager::FactoryCategory& category, int)
    {
        const auto found = byName.find (preset.name);
        if (found == byName.end())
        {
            errors.add ("the factory preset \"" + preset.name + "\" is not in the design table");
            return;
        }
        const auto& design = *found->second;
        // A category mismatch is reported, but the entry is still added under the table's
        // category.
        if (design.category != category.name)
            errors.add ("\"" + preset.name + "\" is in the category \"" + category.name + "\", the table says \"" +
                        design.category + "\"");
        entries.push_back ({ design.category, design.name, design.intent.trim(), makeMediaName (design.name) });
        byName.erase (found);
    };
    processor.getPresetManager().visitFactoryTree (visitor);

    for (const auto& [name, design] : byName)
        errors.add ("the table's preset \"" + name +
                    "\" is not in the factory library (run scripts/generate-presets.sh)");

    return entries;
}

juce::String formatCategory (const juce::String& category)
{
    return category.replace (qmrk_gui::PresetManager::categorySeparator, categoryArrow);
}

juce::String escapeCell (const juce::String& text)
{
    // A pipe becomes a backslash-pipe so it does not end the cell. CR and LF each become a space,
    // and then the ends are trimmed.
    return text.replace ("|", "\\|").replaceCharacters ("\r\n", "  ").trim();
}

juce::String escapeHtml (const juce::String& text)
{
    // The ampersand is replaced first; if it came later, the entities made here would have their
    // own ampersands escaped again.
    return text.replace ("&", "&amp;").replace ("<", "&lt;").replace (">", "&gt;").replace ("\"", "&quot;");
}

juce::String makeImageTag (const juce::String& mediaName, const juce::String& altText)
{
    return "<img src=\"" + escapeHtml (mediaPath (mediaName, pictureExtension)) + "\" width=\"" +
           juce::String (GalleryPictureSize::width) + "\" height=\"" + juce::String (GalleryPictureSize::height) +
           "\" alt=\"" + escapeHtml (altText) + "\">";
}

juce::String makeAudioTag (const juce::String& mediaName, const juce::String& label)
{
    // The link inside shows only where a browser has no audio player at all.
    const auto path = escapeHtml (mediaPath (mediaName, clipExtension));
    return "<audio controls preload=\"metadata\" aria-label=\"" + escapeHtml (label) + "\"><source src=\"" + path +
           "\" type=\"" + clipMimeType + "\"><a href=\"" + path + "\">" + escapeHtml (label) + "</a></audio>";
}

juce::String makeCategoryAnchor (const juce::String& category)
{
    juce::String anchor;
    // Lower-cases the text and keeps letters and digits. Each run of other characters becomes one
    // hyphen, never at the start, and a trailing hyphen is trimmed. "Guitar//Clean//Modulation"
    // gives "guitar-clean-modulation".
    for (const auto c : category.toLowerCase())
    {
        if (juce::CharacterFunctions::isLetterOrDigit (c))
            anchor += c;
        else if (anchor.isNotEmpty() && !anchor.endsWithChar ('-'))
            anchor += '-';
    }
    return anchor.trimCharactersAtEnd ("-");
}

juce::String makeGalleryPage (const std::vector<GalleryEntry>& entries)
{
    juce::String page;
    page << makeImageTag (dryMediaName, describeDryPicture()) << "\n";

    juce::String category;
    for (const auto& entry : entries)
    {
        // The first entry always gets a heading, even when its category is empty and so equals the
        // starting value.
        if (entry.category != category || &entry == &entries.front())
        {
            category = entry.category;
            page << "\n## " << formatCategory (category) << "\n";
        }
        page << "\n### " << oneLine (entry.name) << "\n\n"
             << oneLine (entry.intent) << "\n\n"
             << makeImageTag (entry.mediaName, describePicture (entry.name)) << "\n";
    }
    return page.trimEnd();
}

std::vector<Region> makeGalleryHtml (const std::vector<GalleryEntry>& entries)
{
    juce::String top;
    top << "<nav class=\"categories\" aria-label=\"Categories\">\n<ul>\n";
    juce::String category;
    for (const auto& entry : entries)
        if (entry.category != category || &entry == &entries.front())
        {
            category = entry.category;
            top << "<li><a href=\"#" << makeCategoryAnchor (category) << "\">" << escapeHtml (formatCategory (category))
                << "</a></li>\n";
        }
    top << "</ul>\n</nav>\n\n";

    // Formats with one decimal, then drops trailing zeros and a bare point: 6.0 gives "6", and 4.5
    // stays "4.5".
    const auto seconds = [] (double s)
    { return juce::String (s, 1).trimCharactersAtEnd ("0").trimCharactersAtEnd ("."); };
    // Name and players come before the picture, for screen readers and for narrow screens that
    // stack them; wider screens show the picture on the left.
    top << "<section class=\"preset dry\" id=\"" << dryMediaName << "\">\n"
        << "<div class=\"about\">\n"
        << "<h2>Dry</h2>\n"
        << "<p>The test signal as it goes in. Every example is " << seconds (GalleryClip::seconds)
        << " seconds long: " << seconds (GalleryClip::signalSeconds) << " s of test signal and "
        << seconds (GalleryClip::tailSeconds) << " s of what rings on after it.</p>\n"
        << "<p class=\"listen\"><span>Dry</span>" << makeAudioTag (dryMediaName, dryClipText) << "</p>\n"
        << "</div>\n"
        << makeImageTag (dryMediaName, describeDryPicture()) << "\n</section>";

    juce::String page;
    for (const auto& entry : entries)
    {
        // category still holds the last value from the navigation loop, so the first-entry check
        // is what brings back the first heading.
        if (entry.category != category || &entry == &entries.front())
        {
            category = entry.category;
            page << "\n<h2 id=\"" << makeCategoryAnchor (category) << "\">" << escapeHtml (formatCategory (category))
                 << "</h2>\n";
        }
        // The section id is the media name, so each preset can be linked by its file stem.
        page << "\n<section class=\"preset\" id=\"" << escapeHtml (entry.mediaName) << "\">\n"
             << "<div class=\"about\">\n"
             << "<h3>" << escapeHtml (entry.name) << "</h3>\n"
             << "<p>" << escapeHtml (oneLine (entry.intent)) << "</p>\n"
             << "<p class=\"listen\"><span>Preset</span>"
             << makeAudioTag (entry.mediaName, entry.name + ", through the preset") << "</p>\n"
             << "<p class=\"listen\"><span>Dry</span>" << makeAudioTag (dryMediaName, entry.name + ", dry to compare")
             << "</p>\n"
             << "</div>\n"
             << makeImageTag (entry.mediaName, describePicture (entry.name)) << "\n</section>\n";
    }
    // Two regions, which need matching "gallery-top" and "gallery" marker pairs on the HTML page.
    return { { "gallery-top", top }, { "gallery", page.trim() } };
}

//==============================================================================
bool readTextFile (const juce::File& file, juce::String& text, juce::StringArray& errors)
{
    juce::MemoryBlock bytes;
    if (!file.loadFileAsData (bytes))
    {
        errors.add ("cannot read " + file.getFullPathName());
        return false;
    }
    // Checked before it becomes a String: JUCE's String copies overrun their buffers on malformed UTF-8.
    if (!qmrk_gui::isValidUtf8Text (bytes.getData(), bytes.getSize()))
    {
        errors.add (file.getFullPathName() + " is not valid UTF-8");
        return false;
    }
    text = juce::String::fromUTF8 (static_cast<const char*> (bytes.getData()), static_cast<int> (bytes.getSize()));
    return true;
}

std::vector<GeneratedDocument> generate (const juce::File& projectFolder, juce::StringArray& errors)
{
    juce::String table, manual, gallery, galleryPage;
    // The reads stop at the first failure, so at most one read error is reported.
    if (!readTextFile (projectFolder.getChildFile (presetgen::ProjectPaths::table), table, errors) ||
        !readTextFile (projectFolder.getChildFile (ProjectPaths::manual), manual, errors) ||
        !readTextFile (projectFolder.getChildFile (ProjectPaths::gallery), gallery, errors) ||
        !readTextFile (projectFolder.getChildFile (ProjectPaths::galleryPage), galleryPage, errors))
        return {};

    const auto designs = presetgen::parseTable (table, errors);
    const auto entries = makeGalleryEntries (designs, errors);
    // Parse and matching errors stop the run here, before any region is built.
    if (!errors.isEmpty())
        return {};

    std::vector<GeneratedDocument> documents;
    // Each fillRegions sees the errors of the ones before it and then returns empty, so after one
    // failure the later texts are empty too; the check below drops them all.
    documents.push_back (
        { ProjectPaths::manual, fillRegions (manual, makeManualRegions (describeControls()), errors) });
    documents.push_back (
        { ProjectPaths::gallery, fillRegions (gallery, { { "gallery", makeGalleryPage (entries) } }, errors) });
    documents.push_back ({ ProjectPaths::galleryPage, fillRegions (galleryPage, makeGalleryHtml (entries), errors) });
    if (!errors.isEmpty())
        return {};
    return documents;
}

} // namespace docgen
