/*
 * Turns the factory presets into LV2 presets inside a bundle. captureFactoryPresets loads each
 * preset of the factory library through the preset manager, as the browser does. It takes the
 * processor's state and checks that the state names that preset and is not marked modified.
 * writeBundle then checks the bundle's existing manifest.ttl and the preset URIs. It writes a
 * Turtle file in which each preset's state is a base-64 string under one key property, and appends
 * one entry per preset to the manifest pointing to that file.
 */
#include "Lv2Presets.h"

#include "FactoryLibrary.h"
#include "FactoryPresetGenerator.h"
#include "PluginProcessor.h"

namespace lv2presets
{
namespace
{
using Manager = qmrk_gui::PresetManager;

/** A Turtle string literal. */
juce::String quoted (const juce::String& text)
{
    // Backslashes are escaped first, so the backslashes added for quotes and control characters
    // are not doubled.
    return "\"" +
           text.replace ("\\", "\\\\")
               .replace ("\"", "\\\"")
               .replace ("\n", "\\n")
               .replace ("\r", "\\r")
               .replace ("\t", "\\t") +
           "\"";
}

juce::String uriRef (const juce::String& uri)
{
    return "<" + uri + ">";
}

/** The lines that open a preset's description in any of the bundle's files. */
juce::String presetSubject (const juce::String& pluginUri, const juce::String& name)
{
    // The presets file and the manifest both open each preset with these same lines, so both agree
    // on its URI, type and plug-in.
    return "\n" + uriRef (makePresetUri (pluginUri, name)) + "\n\ta pset:Preset ;\n\tlv2:appliesTo " +
           uriRef (pluginUri) + " ;\n";
}

/** "Guitar / Clean / Modulation" for "Guitar//Clean//Modulation". */
juce::String describeCategory (const juce::String& category)
{
    return category.replace (Manager::categorySeparator, " / ");
}

/** The state document inside a blob: what a host that applies the preset hands to the plug-in. */
juce::String checkState (const FactoryPresetState& preset)
{
    const auto xml =
        juce::AudioProcessor::getXmlFromBinary (preset.state.getData(), static_cast<int> (preset.state.getSize()));
    if (xml == nullptr)
        return "\"" + preset.name + "\": the processor wrote no readable state";

    const auto expected = Manager::factoryPresetPrefix + preset.name;
    if (xml->getStringAttribute (Manager::loadedPresetProperty) != expected)
        return "\"" + preset.name + "\": the state names \"" + xml->getStringAttribute (Manager::loadedPresetProperty) +
               "\" as its preset";

    // A state without the modified attribute counts as modified, since true is the default passed.
    if (xml->getBoolAttribute (Manager::loadedPresetModifiedProperty, true))
        return "\"" + preset.name + "\": the state marks the preset modified";

    return {};
}
} // namespace

juce::String makePresetUri (const juce::String& pluginUri, const juce::String& presetName)
{
    const auto stem = presetgen::makeFileName (presetName).upToLastOccurrenceOf (".", false, false);

    // The stem may hold only lower-case letters, digits, underscores and hyphens. Anything else,
    // or an empty stem, gives an empty URI, which writeBundle reports.
    if (stem.isEmpty() || !stem.containsOnly ("abcdefghijklmnopqrstuvwxyz0123456789_-"))
        return {};

    return pluginUri + "/preset/" + stem;
}

juce::String makeStateKey (const juce::String& pluginUri)
{
    return pluginUri + stateKeySuffix;
}

std::vector<FactoryPresetState> captureFactoryPresets (PluginProcessor& processor, juce::StringArray& errors)
{
    std::vector<FactoryPresetState> presets;
    auto& manager = processor.getPresetManager();

    // Presets come in the library's order, and each is found in the manager by its name.
    for (const auto& category : FactoryLibrary::get())
    {
        for (const auto& info : category.presets)
        {
            const auto* factory = manager.findFactoryPreset (info.name);

            if (factory == nullptr)
            {
                errors.add ("\"" + info.name + "\" is not registered with the preset manager");
                continue;
            }

            // Loading through the manager must leave that preset current and the processor
            // unmodified before its state is taken.
            if (!manager.loadPreset (factory->id) || manager.getCurrentId() != factory->id || processor.isModified())
            {
                errors.add ("\"" + info.name + "\" does not load as the browser loads it");
                continue;
            }

            // Presets of the root category get an empty category, so the Turtle gives them no
            // rdfs:comment.
            FactoryPresetState preset { info.name, category.isRoot ? juce::String() : category.name, {} };
            processor.getStateInformation (preset.state);

            if (const auto problem = checkState (preset); problem.isNotEmpty())
            {
                errors.add (problem);
                continue;
            }

            presets.push_back (std::move (preset));
        }
    }

    return presets;
}

juce::String makePresetsTurtle (const juce::String& pluginUri, const std::vector<FactoryPresetState>& presets)
{
    juce::String text;
    text << "@prefix atom:  <http://lv2plug.in/ns/ext/atom#> .\n"
            "@prefix lv2:   <http://lv2plug.in/ns/lv2core#> .\n"
            "@prefix pset:  <http://lv2plug.in/ns/ext/presets#> .\n"
            "@prefix rdf:   <http://www.w3.org/1999/02/22-rdf-syntax-ns#> .\n"
            "@prefix rdfs:  <http://www.w3.org/2000/01/rdf-schema#> .\n"
            "@prefix state: <http://lv2plug.in/ns/ext/state#> .\n"
            "\n"
         << uriRef (makeStateKey (pluginUri))
         << "\n"
            "\ta rdf:Property ;\n"
            "\trdfs:label \"Plug-in state\" ;\n"
            "\trdfs:comment \"The plug-in's whole state, as its host-state blob in JUCE's base-64 form.\" ;\n"
            "\trdfs:range atom:String .\n";

    for (const auto& preset : presets)
    {
        text << presetSubject (pluginUri, preset.name) << "\trdfs:label " << quoted (preset.name) << " ;\n";

        if (preset.category.isNotEmpty())
            text << "\trdfs:comment " << quoted (describeCategory (preset.category)) << " ;\n";

        // The whole state goes under the single key property declared above, base-64 encoded and
        // quoted as a string literal.
        text << "\tstate:state [\n"
                "\t\t"
             << uriRef (makeStateKey (pluginUri)) << " " << quoted (preset.state.toBase64Encoding())
             << "\n"
                "\t] .\n";
    }

    return text;
}

juce::String makeManifestEntries (const juce::String& pluginUri, const std::vector<FactoryPresetState>& presets)
{
    juce::String text;

    for (const auto& preset : presets)
        text << presetSubject (pluginUri, preset.name) << "\trdfs:seeAlso <" << presetsFileName << "> .\n";

    return text;
}

bool writeBundle (const juce::File& bundle, const juce::String& pluginUri,
                  const std::vector<FactoryPresetState>& presets, juce::StringArray& errors)
{
    const auto manifestFile = bundle.getChildFile ("manifest.ttl");
    const auto manifest = manifestFile.loadFileAsString();

    if (manifest.isEmpty())
    {
        errors.add (manifestFile.getFullPathName() + " is missing or empty");
        return false;
    }

    // The appended entries use lv2:, pset: and rdfs: without declaring them, so the manifest must
    // already declare all three.
    for (const auto* prefix : { "@prefix lv2:", "@prefix pset:", "@prefix rdfs:" })
        if (!manifest.contains (prefix))
            errors.add (manifestFile.getFullPathName() + " lacks \"" + prefix + "\"");

    // JUCE writes a fresh manifest before every run; one that lists our file already was not.
    if (manifest.contains (juce::String ("<") + presetsFileName + ">"))
        errors.add (manifestFile.getFullPathName() + " already lists " + presetsFileName);

    juce::StringArray uris;
    // Every preset is checked, so one run reports all empty or repeated URIs.
    for (const auto& preset : presets)
    {
        const auto uri = makePresetUri (pluginUri, preset.name);
        if (uri.isEmpty())
            errors.add ("\"" + preset.name + "\" makes no usable preset URI");
        else if (uris.contains (uri))
            errors.add ("\"" + preset.name + "\" has the same URI as another preset: " + uri);
        uris.add (uri);
    }

    // Nothing is written if any check failed, including errors the caller added earlier.
    if (!errors.isEmpty())
        return false;

    const auto presetsFile = bundle.getChildFile (presetsFileName);

    // The presets file is written before the manifest is touched. If the append then fails, the
    // presets file stays on disk with no manifest entry pointing to it.
    if (!presetsFile.replaceWithText (makePresetsTurtle (pluginUri, presets), false, false, "\n"))
    {
        errors.add ("cannot write " + presetsFile.getFullPathName());
        return false;
    }

    if (!manifestFile.appendText (makeManifestEntries (pluginUri, presets), false, false, "\n"))
    {
        errors.add ("cannot write " + manifestFile.getFullPathName());
        return false;
    }

    return true;
}

} // namespace lv2presets
