#pragma once

namespace qmrk_gui
{
/** The editor's keyboard shortcuts as juce::KeyPress descriptions. The key handling and the hints
    that name the keys both read them here, so a hint can never name a key that does not work. */
struct ShortcutDescriptions
{
    static constexpr const char* undo = "ctrl+z";
    static constexpr const char* redo = "ctrl+shift+z";
    static constexpr const char* save = "ctrl+s";
    static constexpr const char* resetToDefault = "ctrl+r";

    // The zoom steps: the plus key, also "=" (plus without shift on US keyboards) and the keypad's.
    // Shift is not part of them, so ctrl+shift+= is plus as well.
    static constexpr const char* zoomIn = "ctrl++";
    static constexpr const char* zoomInEquals = "ctrl+=";
    static constexpr const char* zoomInKeypad = "ctrl+numpad +";
    static constexpr const char* zoomOut = "ctrl+-";
    static constexpr const char* zoomOutKeypad = "ctrl+numpad -";
};

/** Every hint of the editor, composed once on first use (never during static initialisation, so
    other static objects may use them). */
struct HintTexts
{
    /** Appended to the hints of the knobs whose fine adjustment the user is told about. The
        controls' own hints live with their parameters, in the plug-in's parameter table. */
    static constexpr const char* fineTuneSuffix = " (fine tune hold ctrl)";

    /** The shared set. */
    static const HintTexts& get();

    /** The hint of a link to the given web address. */
    static juce::String goTo (const juce::String& address);

    // Header
    juce::String productLink;

    // Control bar
    juce::String presetBrowser, previousPreset, nextPreset, newPreset, undo, redo, reload, clear;

    // The stage tabs' bar
    juce::String stageTabs;

    // Footer
    juce::String help, shareMusic;

    // The hint line's own texts
    juce::String defaultHint, hintsOff;

private:
    HintTexts();
};

} // namespace qmrk_gui
