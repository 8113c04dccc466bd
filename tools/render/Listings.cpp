/*
 * Prints the factory preset tree and a table of the effect's parameters. runListings refuses file
 * names and --out-dir, then makes a processor. It lists presets straight from the processor's
 * preset manager. For parameters it first applies the preset and --set options through configure,
 * so the printed values are the configured ones. A blank line separates the two listings when both
 * are asked for.
 */
#include "Listings.h"

#include "PluginProcessor.h"
#include "Settings.h"

namespace tw::render
{
namespace
{
using FactoryCategory = qmrk_gui::PresetManager::FactoryCategory;
using FactoryPreset = qmrk_gui::PresetManager::FactoryPreset;

// A tree visitor prints each category as "name/" and each preset under it, marking the default
// preset by comparing addresses.
void listPresets (const qmrk_gui::PresetManager& manager, std::ostream& out)
{
    if (manager.getRootCategory() == nullptr)
    {
        out << "No factory presets in this build.\n";
        return;
    }

    const auto* defaultPreset = manager.getDefaultPreset();
    // jmax keeps the indent at zero for a negative depth.
    const auto indent = [] (int depth) { return juce::String::repeatedString ("  ", juce::jmax (0, depth)); };

    // The root's own presets and subcategories sit at the left margin.
    qmrk_gui::PresetManager::FactoryTreeVisitor visitor;
    visitor.category = [&] (const FactoryCategory& category, int depth)
    {
        // A category is indented one level less than its depth, so a category at depth 1 starts at
        // the margin.
        if (depth > 0)
            out << indent (depth - 1) << category.getShortName() << "/\n";
    };
    visitor.preset = [&] (const FactoryPreset& preset, const FactoryCategory&, int depth)
    { out << indent (depth) << preset.name << (&preset == defaultPreset ? "  (default)" : "") << '\n'; };
    manager.visitFactoryTree (visitor);
}

// Toggles show "on/off". Layer counts show only their bounds plus "whole". Every other parameter
// shows its bounds and step.
juce::String describeRange (const juce::RangedAudioParameter& parameter, ParameterForm form)
{
    if (form == ParameterForm::toggle)
        return "on/off";

    const auto& range = parameter.getNormalisableRange();
    const auto bounds = juce::String (range.start) + ".." + juce::String (range.end);
    if (form == ParameterForm::layers)
        return bounds + " whole";
    return bounds + " step " + juce::String (range.interval);
}

juce::String describeValue (const juce::RangedAudioParameter& parameter, ParameterForm form)
{
    // getValue is normalised to 0..1, and convertFrom0to1 maps it back into the parameter's own
    // range before it is formatted.
    const auto value = parameter.convertFrom0to1 (parameter.getValue());
    if (form == ParameterForm::toggle)
        return value >= 0.5f ? "on" : "off";
    if (form == ParameterForm::layers)
        return juce::String (juce::roundToInt (value));
    return juce::String (value, 2);
}

// Rows follow parameterTable's order in fixed-width columns. A table id that the model does not
// hold is skipped, so no row is printed for it.
void listParameters (PluginProcessor& processor, std::ostream& out)
{
    const auto column = [] (const juce::String& text, int width) { return text.paddedRight (' ', width) + " "; };

    out << column ("Identifier", 17) << column ("Value", 6) << column ("Range", 16) << "Label\n";
    for (const auto& row : parameterTable)
    {
        // The id is built from its data and length, so it needs no terminating null.
        const juce::String id (row.id.data(), row.id.size());
        const auto* parameter = processor.getModel().getParameter (id);
        if (parameter == nullptr)
            continue;

        out << column (id, 17) << column (describeValue (*parameter, row.form), 6)
            << column (describeRange (*parameter, row.form), 16) << processor.getLabelText (row.type, row.stage)
            << '\n';
    }
}
} // namespace

Outcome runListings (const Options& options, std::ostream& out)
{
    // Listing runs no render, so file names and an output folder are a usage error rather than
    // being ignored.
    if (!options.files.isEmpty() || options.isBatch())
        return usageError ("--list-presets and --list-parameters take no file names");

    PluginProcessor processor;

    if (options.listPresets)
        listPresets (processor.getPresetManager(), out);

    if (options.listParameters)
    {
        juce::String presetName;
        // The preset name that configure fills in is not used here. Only its effect on the
        // parameter values matters.
        if (auto failure = configure (processor, options, presetName))
            return failure;
        if (options.listPresets)
            out << '\n';
        listParameters (processor, out);
    }

    return std::nullopt;
}

} // namespace tw::render
