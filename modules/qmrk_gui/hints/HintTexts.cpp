/*
 * Builds the editor's fixed hint strings. The one shared HintTexts is a function-local static,
 * created on the first call to get(). Its constructor puts the shortcut descriptions into the
 * hints of the buttons that have keys.
 */
namespace qmrk_gui
{
namespace
{
// Puts the key in parentheses between the two parts: "Save " with "ctrl+s" and " and load
// presets." gives "Save (ctrl+s) and load presets."
juce::String withKey (const juce::String& before, const char* description, const juce::String& after)
{
    return before + "(" + description + ")" + after;
}

} // namespace

const HintTexts& HintTexts::get()
{
    static const HintTexts texts;
    return texts;
}

juce::String HintTexts::goTo (const juce::String& address)
{
    return "Go to " + address;
}

HintTexts::HintTexts()
    : productLink ("Go to Tanglewave main web page.")
    , presetBrowser (withKey ("Save ", ShortcutDescriptions::save, " and load presets."))
    , previousPreset ("Previous preset.")
    , nextPreset ("Next preset.")
    , newPreset (withKey ("Reset to default ", ShortcutDescriptions::resetToDefault, "."))
    , undo (withKey ("Undo action ", ShortcutDescriptions::undo, "."))
    , redo (withKey ("Redo action ", ShortcutDescriptions::redo, "."))
    , reload ("Reload current preset.")
    , clear ("Clear buffers/silence feedback.")
    , stageTabs ("Effect stage control options.")
    , help ("Go to support web page.")
    , shareMusic ("Go to share music web page.")
    , defaultHint ("Toggle button to disable hints.")
    , hintsOff ("Component Hints: Off")
{
}

} // namespace qmrk_gui
