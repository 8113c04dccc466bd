/*
 * Applies the preset and parameter options to a processor. configure loads a named factory preset,
 * a preset file, or keeps the current preset, then applies each --set in command-line order and
 * stops at the first failure. Because the settings come after the preset, a --set overrides
 * whatever the preset loaded. Preset names are matched loosely through comparable, and an unknown
 * name yields up to three suggestions ranked by containment and edit distance. Each --set is
 * looked up in parameterTable, whose form decides how its value is read before it becomes the
 * parameter's 0-to-1 value.
 */
#include "Settings.h"

#include "PluginProcessor.h"

#include <numeric>

namespace tw::render
{
namespace
{
/** A name as people type it: letters and digits only, in lower case ("Don't call it delay" and
    "dont-call-it-delay" are the same). */
juce::String comparable (const juce::String& name)
{
    // Lower-casing first lets the retained set be lower-case only; characters outside a-z and 0-9
    // are dropped, so a name made only of such characters compares as empty.
    return name.toLowerCase().retainCharacters ("abcdefghijklmnopqrstuvwxyz0123456789");
}

/** Edits (insertions, deletions, substitutions) that turn a into b. */
int editDistance (const juce::String& a, const juce::String& b)
{
    // A single-row Levenshtein table: row[j] holds the cost of turning the first i letters of a
    // into the first j of b, starting at 0..length(b) for an empty prefix of a.
    std::vector<int> row (static_cast<size_t> (b.length() + 1));
    std::iota (row.begin(), row.end(), 0);
    for (int i = 1; i <= a.length(); ++i)
    {
        // diagonal keeps the previous row's value at j-1 before it is overwritten, which is the
        // cost for the prefixes i-1 and j-1.
        auto diagonal = row[0];
        row[0] = i;
        for (int j = 1; j <= b.length(); ++j)
        {
            const auto above = row[static_cast<size_t> (j)];
            // The smallest of a deletion (above + 1), an insertion (left + 1) and a substitution
            // or match, so "slow" against "low" ends at 1.
            row[static_cast<size_t> (j)] = std::min (
                { above + 1, row[static_cast<size_t> (j - 1)] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1) });
            diagonal = above;
        }
    }
    // The last cell is the distance between all of a and all of b; an empty a gives length(b).
    return row.back();
}

/** Up to three preset names close to an unknown one: those that contain it, then the nearest in spelling. */
juce::StringArray similarNames (const juce::Array<qmrk_gui::PresetManager::FactoryPreset*>& presets,
                                const juce::String& wanted)
{
    constexpr int most = 3;
    std::vector<std::pair<int, juce::String>> ranked;
    for (const auto* preset : presets)
    {
        const auto name = comparable (preset->name);
        // wanted arrives already in comparable form; an empty one would be contained in every
        // name, so containment needs it non-empty.
        const auto contains = wanted.isNotEmpty() && name.contains (wanted);
        // With the test below, a 9-letter wanted allows a distance of 3, a 6-letter one 2, and
        // anything up to 5 letters allows 1.
        const auto distance = editDistance (name, wanted);
        // A spelling counts as close when fewer than a third of its letters differ.
        if (contains || distance * 3 <= juce::jmax (3, wanted.length()))
            ranked.emplace_back (contains ? -1 : distance, preset->name);
    }
    // Containing names rank -1, ahead of any spelling match; stable_sort keeps menu order among
    // equal ranks.
    std::stable_sort (ranked.begin(), ranked.end(), [] (auto& a, auto& b) { return a.first < b.first; });

    juce::StringArray names;
    // The suggestions show the presets' real names, quoted, not their comparable forms.
    for (size_t i = 0; i < ranked.size() && names.size() < most; ++i)
        names.add ("\"" + ranked[i].second + "\"");
    return names;
}

Outcome loadNamedPreset (PluginProcessor& processor, const juce::String& name, juce::String& loadedName)
{
    auto& manager = processor.getPresetManager();
    // Searched in menu order, so when two presets differ only in case or punctuation the first one
    // listed wins.
    const auto presets = manager.getFactoryPresetsInMenuOrder();
    const auto wanted = comparable (name);

    for (auto* preset : presets)
    {
        // An empty wanted (a name such as "--") never matches, even a preset whose name has no
        // letters or digits.
        if (comparable (preset->name) != wanted || wanted.isEmpty())
            continue;

        // A preset that matches but fails to load ends the search with a failure; no other preset
        // is tried.
        if (!processor.loadState (preset->data, false))
            return Failure { "the factory preset " + quoted (preset->name) + " could not be loaded" };

        // Records this factory preset as current, with no user preset and no modified mark.
        manager.setCurrentId (preset->id);
        manager.setCurrentUserPreset (nullptr);
        manager.clearModifiedMark();
        loadedName = preset->name;
        return std::nullopt;
    }

    const auto similar = similarNames (presets, wanted);

    return usageError ("unknown preset " + quoted (name) +
                       (similar.isEmpty() ? juce::String() : " (did you mean " + similar.joinIntoString (", ") + "?)") +
                       "; see --list-presets");
}

Outcome loadPresetFile (PluginProcessor& processor, const juce::String& path)
{
    // The messages quote the path as the user gave it, not the resolved file.
    const auto file = resolve (path);
    if (!file.existsAsFile())
        return Failure { "cannot read preset file " + quoted (path) + ": no such file" };
    if (!processor.loadFromFile (file))
        return Failure { quoted (path) + " is not a Tanglewave preset file" };
    return std::nullopt;
}

// Trimmed and compared in lower case, so " ON " and "True" are accepted; "yes" or an empty text
// gives no value.
std::optional<bool> parseSwitch (const juce::String& text)
{
    const auto t = text.trim().toLowerCase();
    if (t == "on" || t == "1" || t == "true")
        return true;
    if (t == "off" || t == "0" || t == "false")
        return false;
    return std::nullopt;
}

Outcome applySetting (PluginProcessor& processor, const juce::String& setting)
{
    // Without an '=', the whole setting is the id and the text is empty, so "Mix" alone fails as a
    // bad value for Mix.
    const auto requested = setting.upToFirstOccurrenceOf ("=", false, false).trim();
    const auto text = setting.fromFirstOccurrenceOf ("=", false, false).trim();

    for (const auto& row : parameterTable)
    {
        const juce::String id (row.id.data(), row.id.size());
        // Ids match ignoring case; the messages then use the table's spelling.
        if (!id.equalsIgnoreCase (requested))
            continue;

        auto* parameter = processor.getModel().getParameter (id);
        // A table row the model has no parameter for ends in the unknown-parameter error.
        if (parameter == nullptr)
            break;

        const auto& range = parameter->getNormalisableRange();
        float value = 0.0f;

        if (row.form == ParameterForm::toggle)
        {
            const auto on = parseSwitch (text);
            if (!on)
                return usageError ("value " + quoted (text) + " for " + id +
                                   " must be on or off (also 1/0, true/false)");
            // A switch is set to its range's end or start, not to a literal 0 or 1.
            value = *on ? range.end : range.start;
        }
        else if (row.form == ParameterForm::layers)
        {
            const auto layers = parseWholeNumber (text);
            // The bounds come from the parameter's own range, so a count outside it is refused
            // with those bounds named.
            if (!layers || static_cast<float> (*layers) < range.start || static_cast<float> (*layers) > range.end)
                return usageError ("value " + quoted (text) + " for " + id +
                                   " is out of range: give a whole number from " + juce::String (range.start) + " to " +
                                   juce::String (range.end));
            value = static_cast<float> (*layers);
        }
        else
        {
            const auto number = parseNumber (text);
            // Values are in the parameter's range units; for example 1.2 is refused when the range
            // ends at 1.
            if (!number || *number < range.start || *number > range.end)
                return usageError ("value " + quoted (text) + " for " + id +
                                   " is out of range: give a host value from " + juce::String (range.start) + " to " +
                                   juce::String (range.end));
            value = static_cast<float> (*number);
        }

        // convertTo0to1 maps the range value back to the normalised value that
        // setValueNotifyingHost takes.
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
        return std::nullopt;
    }

    return usageError ("unknown parameter " + quoted (requested) + "; see --list-parameters");
}
} // namespace

Outcome configure (PluginProcessor& processor, const Options& options, juce::String& presetName)
{
    // When both are given, a preset name is used and the preset file is ignored.
    if (options.presetName)
    {
        if (auto failure = loadNamedPreset (processor, *options.presetName, presetName))
            return failure;
    }
    else if (options.presetFile)
    {
        if (auto failure = loadPresetFile (processor, *options.presetFile))
            return failure;
        // For a file, the name reported is the file's name with its extension, for example
        // "warm.tw10".
        presetName = resolve (*options.presetFile).getFileName();
    }
    else
    {
        const auto& manager = processor.getPresetManager();
        const auto* current = manager.getFactoryPreset (manager.getCurrentId());
        // When the current id names no factory preset, the text "built-in defaults" is reported
        // instead.
        presetName = current != nullptr ? current->name : juce::String ("built-in defaults");
    }

    // Applied in order, so a later --set of the same id wins; the first failure stops here,
    // leaving the earlier settings applied.
    for (const auto& setting : options.settings)
        if (auto failure = applySetting (processor, setting))
            return failure;

    return std::nullopt;
}

} // namespace tw::render
