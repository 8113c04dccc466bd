#include "Settings.h"

#include "PluginProcessor.h"

namespace tw::render
{
namespace
{
Outcome loadNamedPreset (PluginProcessor& processor, const juce::String& name, juce::String& loadedName)
{
    auto& manager = processor.getPresetManager();
    const auto presets = manager.getFactoryPresetsInMenuOrder();

    for (auto* preset : presets)
    {
        if (!preset->name.equalsIgnoreCase (name))
            continue;

        if (!processor.loadState (preset->data, false))
            return Failure { "the factory preset " + quoted (preset->name) + " could not be loaded" };

        manager.setCurrentId (preset->id);
        manager.setCurrentUserPreset (nullptr);
        manager.clearModifiedMark();
        loadedName = preset->name;
        return std::nullopt;
    }

    juce::StringArray similar;
    for (const auto* preset : presets)
        if (preset->name.containsIgnoreCase (name) && similar.size() < 3)
            similar.add ("\"" + preset->name + "\"");

    return usageError ("unknown preset " + quoted (name) +
                       (similar.isEmpty() ? juce::String() : " (did you mean " + similar.joinIntoString (", ") + "?)") +
                       "; see --list-presets");
}

Outcome loadPresetFile (PluginProcessor& processor, const juce::String& path)
{
    const auto file = resolve (path);
    if (!file.existsAsFile())
        return Failure { "cannot read preset file " + quoted (path) + ": no such file" };
    if (!processor.loadFromFile (file))
        return Failure { quoted (path) + " is not a Tanglewave preset file" };
    return std::nullopt;
}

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
    const auto requested = setting.upToFirstOccurrenceOf ("=", false, false).trim();
    const auto text = setting.fromFirstOccurrenceOf ("=", false, false).trim();

    for (const auto& row : parameterTable)
    {
        const juce::String id (row.id.data(), row.id.size());
        if (!id.equalsIgnoreCase (requested))
            continue;

        auto* parameter = processor.getModel().getParameter (id);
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
            value = *on ? range.end : range.start;
        }
        else if (row.form == ParameterForm::layers)
        {
            const auto layers = parseWholeNumber (text);
            if (!layers || static_cast<float> (*layers) < range.start || static_cast<float> (*layers) > range.end)
                return usageError ("value " + quoted (text) + " for " + id +
                                   " is out of range: give a whole number from " + juce::String (range.start) + " to " +
                                   juce::String (range.end));
            value = static_cast<float> (*layers);
        }
        else
        {
            const auto number = parseNumber (text);
            if (!number || *number < range.start || *number > range.end)
                return usageError ("value " + quoted (text) + " for " + id +
                                   " is out of range: give a host value from " + juce::String (range.start) + " to " +
                                   juce::String (range.end));
            value = static_cast<float> (*number);
        }

        parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
        return std::nullopt;
    }

    return usageError ("unknown parameter " + quoted (requested) + "; see --list-parameters");
}
} // namespace

Outcome configure (PluginProcessor& processor, const Options& options, juce::String& presetName)
{
    if (options.presetName)
    {
        if (auto failure = loadNamedPreset (processor, *options.presetName, presetName))
            return failure;
    }
    else if (options.presetFile)
    {
        if (auto failure = loadPresetFile (processor, *options.presetFile))
            return failure;
        presetName = resolve (*options.presetFile).getFileName();
    }
    else
    {
        const auto& manager = processor.getPresetManager();
        const auto* current = manager.getFactoryPreset (manager.getCurrentId());
        presetName = current != nullptr ? current->name : juce::String ("built-in defaults");
    }

    for (const auto& setting : options.settings)
        if (auto failure = applySetting (processor, setting))
            return failure;

    return std::nullopt;
}

} // namespace tw::render
