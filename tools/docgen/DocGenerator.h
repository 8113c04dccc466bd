#pragma once

#include <juce_core/juce_core.h>

#include <vector>

#include "FactoryPresetGenerator.h"
#include "ParameterTable.h"

/**
    Writes the parts of the user documentation that are facts of the code: the control tables of
    the manual, read from the parameter table and from what a real processor's labels show, and
    the preset gallery page, from the factory preset design table in the browser's menu order.
    Kept apart from the command-line front end so that the tests can regenerate everything in
    memory and compare it with what is committed.
*/
namespace docgen
{
/** Where the documents live, relative to the project folder. */
struct ProjectPaths
{
    static constexpr const char* manual = "docs/manual.md";
    static constexpr const char* gallery = "docs/presets.md";
    /** The gallery's pictures, relative to the gallery page's folder (docs/). */
    static constexpr const char* galleryImages = "presets";
};

/** The picture of the unprocessed test signal at the top of the gallery. */
inline constexpr const char* dryImageName = "dry.png";

/** The size of every gallery picture in pixels; the gallery script draws them this size. */
struct GalleryPictureSize
{
    static constexpr int width = 300;
    static constexpr int height = 120;
};

//==============================================================================
/** One control as the editor shows it: its label at the ends of its range, at the host's default
    and in the "Default" factory preset. The values are label texts without the label's name. */
struct ControlDescription
{
    const ParameterInfo* row = nullptr;
    juce::String labelName; // "Center Freq."
    juce::String atMinimum, atMaximum, atHostDefault, inDefaultPreset;
    juce::String hostValues;             // what automation stores: "0 to 1 in steps of 0.01"
    juce::String hostTexts, hostDefault; // what a host shows: "20.0 Hz to 20.0 kHz", "632 Hz"
};

/** Every row of the parameter table, in host order, each read from fresh processors. */
[[nodiscard]] std::vector<ControlDescription> describeControls();

/** "Center Freq.: 632Hz" split into its name and its value, with a space between number and unit. */
[[nodiscard]] std::pair<juce::String, juce::String> splitLabelText (const juce::String& labelText);

/** The editor place of a grid: "main grid" or the tab's name. */
[[nodiscard]] juce::String describeGrid (ControlGrid grid);

/** A generated part of a document: the text between its two marker comments. */
struct Region
{
    juce::String name;
    juce::String body;
};

/** The manual's generated parts: one control table per editor grid and the host's parameter list. */
[[nodiscard]] std::vector<Region> makeManualRegions (const std::vector<ControlDescription>& controls);

[[nodiscard]] juce::String beginMarker (const juce::String& regionName);
[[nodiscard]] juce::String endMarker (const juce::String& regionName);

/** The document with every region's body put between its markers and all other text unchanged.
    Each region must appear exactly once, and the document may hold no region the list lacks. */
[[nodiscard]] juce::String fillRegions (const juce::String& document, const std::vector<Region>& regions,
                                        juce::StringArray& errors);

//==============================================================================
/** One preset of the gallery. */
struct GalleryEntry
{
    juce::String category; // full path with "//" between levels, as the design table names it
    juce::String name;
    juce::String intent;
    juce::String image; // file name inside the gallery's picture folder
};

/** "cowboy_bebop.png" for "Cowboy bebop": the preset's file name with the picture's extension. */
[[nodiscard]] juce::String makeImageName (const juce::String& presetName);

/** The design table's presets in the order the browser's menu lists them. Every preset of the
    compiled library must be in the table under its category, and every table row in the library. */
[[nodiscard]] std::vector<GalleryEntry> makeGalleryEntries (const std::vector<presetgen::PresetDesign>& designs,
                                                            juce::StringArray& errors);

/** A category path as the gallery's headings show it: "Guitar › Clean › Modulation". */
[[nodiscard]] juce::String formatCategory (const juce::String& category);

/** The text as one cell of a Markdown table: pipes escaped, no line breaks. */
[[nodiscard]] juce::String escapeCell (const juce::String& text);

/** Browsers shrink a table's pictures to fit long text beside them; text broken into lines of
    this many characters leaves the gallery's tables narrow enough for the pictures' full size. */
inline constexpr int galleryTextColumns = 48;

/** The words of text joined into lines of at most columns characters (a longer word stands alone),
    separated by "<br>". */
[[nodiscard]] juce::String breakLines (const juce::String& text, int columns);

/** An HTML image of a gallery picture at its size, which Markdown keeps as it is. */
[[nodiscard]] juce::String makeImageTag (const juce::String& image, const juce::String& altText);

/** The gallery's generated part: the dry signal's picture, then a table of presets per category. */
[[nodiscard]] juce::String makeGalleryPage (const std::vector<GalleryEntry>& entries);

//==============================================================================
/** A generated document: its path relative to the project folder and its full text. */
struct GeneratedDocument
{
    juce::String relativePath;
    juce::String text;
};

/** Both documents for the project folder: the manual as committed there with its generated parts
    renewed, and the gallery page made from the design table. Empty on any error. */
[[nodiscard]] std::vector<GeneratedDocument> generate (const juce::File& projectFolder, juce::StringArray& errors);

/** Reads a text file that must be valid UTF-8. */
[[nodiscard]] bool readTextFile (const juce::File& file, juce::String& text, juce::StringArray& errors);

} // namespace docgen
