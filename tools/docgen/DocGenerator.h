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
    /** The gallery for reading on a repository site, and the one to listen to in a browser. */
    static constexpr const char* gallery = "docs/presets.md";
    static constexpr const char* galleryPage = "docs/presets.html";
    /** The gallery's pictures and sound examples, relative to the gallery pages' folder (docs/). */
    static constexpr const char* galleryMedia = "presets";
};

/** The file names, without extension, of the unprocessed test signal's picture and example. */
inline constexpr const char* dryMediaName = "dry";
inline constexpr const char* pictureExtension = ".png";
inline constexpr const char* clipExtension = ".opus";
/** What the pages tell the browser the examples are; every browser that plays Opus in Ogg knows it. */
inline constexpr const char* clipMimeType = "audio/ogg; codecs=opus";

/** The size of every gallery picture in pixels; the gallery script draws them this size. */
struct GalleryPictureSize
{
    static constexpr int width = 640;
    static constexpr int height = 400;
};

/** Every sound example is the test signal followed by a fixed tail, so that all have one length
    and one time axis; a preset that rings on longer fades out at the end. The gallery script
    makes the test signal this long and renders the tail. */
struct GalleryClip
{
    static constexpr double signalSeconds = 4.5;
    static constexpr double tailSeconds = 1.5;
    static constexpr double seconds = signalSeconds + tailSeconds;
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
    juce::String mediaName; // "cowboy_bebop": its picture's and example's file name without extension
};

/** "cowboy_bebop" for "Cowboy bebop": the preset's file name without its extension. */
[[nodiscard]] juce::String makeMediaName (const juce::String& presetName);

/** The design table's presets in the order the browser's menu lists them. Every preset of the
    compiled library must be in the table under its category, and every table row in the library. */
[[nodiscard]] std::vector<GalleryEntry> makeGalleryEntries (const std::vector<presetgen::PresetDesign>& designs,
                                                            juce::StringArray& errors);

/** A category path as the gallery's headings show it: "Guitar › Clean › Modulation". */
[[nodiscard]] juce::String formatCategory (const juce::String& category);

/** The text as one cell of a Markdown table: pipes escaped, no line breaks. */
[[nodiscard]] juce::String escapeCell (const juce::String& text);

/** The text with the characters that HTML gives a meaning escaped, fit for text and attribute values. */
[[nodiscard]] juce::String escapeHtml (const juce::String& text);

/** An HTML image of a gallery picture (file name without extension) at its size, which Markdown
    keeps as it is. */
[[nodiscard]] juce::String makeImageTag (const juce::String& mediaName, const juce::String& altText);

/** An HTML audio player of a gallery example (file name without extension) with its label. */
[[nodiscard]] juce::String makeAudioTag (const juce::String& mediaName, const juce::String& label);

/** The fragment identifier of a category's heading on the HTML page: "guitar-clean-modulation". */
[[nodiscard]] juce::String makeCategoryAnchor (const juce::String& category);

/** The Markdown gallery's generated part: the dry signal's picture, then per category a heading
    and per preset its name, intent and picture. */
[[nodiscard]] juce::String makeGalleryPage (const std::vector<GalleryEntry>& entries);

/** The HTML gallery's generated parts: "gallery-top" with the categories as links and the dry
    signal's picture and example, and "gallery" with per category a heading and per preset its
    name, intent, picture, example and the dry example beside it. */
[[nodiscard]] std::vector<Region> makeGalleryHtml (const std::vector<GalleryEntry>& entries);

//==============================================================================
/** A generated document: its path relative to the project folder and its full text. */
struct GeneratedDocument
{
    juce::String relativePath;
    juce::String text;
};

/** The documents for the project folder: the manual as committed there with its generated parts
    renewed, and the two gallery pages with theirs made from the design table. Empty on any error. */
[[nodiscard]] std::vector<GeneratedDocument> generate (const juce::File& projectFolder, juce::StringArray& errors);

/** Reads a text file that must be valid UTF-8. */
[[nodiscard]] bool readTextFile (const juce::File& file, juce::String& text, juce::StringArray& errors);

} // namespace docgen
