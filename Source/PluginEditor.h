#pragma once

#include "ControlBar.h"
#include "PluginProcessor.h"
#include "TabbedControlSuite.h"

#include <array>
#include <vector>

/**
    The plug-in's editor window, designed at 488 x 340 on black: header links, the control bar, the
    main grid (mix, output gain, the chorus switches), the stage tabs, the hint line and the footer
    links, with the info panel hidden over the main grid.

    Every widget lives in one content component of the design size; the user's zoom scales that
    component as a whole (layout, fonts, icons and hit areas alike, all drawn as vectors) and the
    window takes the zoomed size. The zoom is the user's own setting, shared by every editor of
    every instance; the host's display scale applies on top of it.

    It receives the processor's label texts as its label updater and keeps the modulation
    controls that cannot be heard greyed out.
*/
class PluginEditor : public juce::AudioProcessorEditor,
                     public juce::Button::Listener,
                     public qmrk_gui::LabelUpdater,
                     public juce::KeyListener,
                     public qmrk_gui::ZoomControl
{
public:
    static constexpr int editorWidth = 488;
    static constexpr int editorHeight = 340;

    /** Appended to every web page's address. */
    static constexpr const char* webPageQuery =
        "?utm_source=tanglewave&utm_medium=app&utm_campaign=app_general&utm_id=0001";
    static constexpr const char* companyPagePath = "/";
    static constexpr const char* productPagePath = "/tanglewave/";
    static constexpr const char* supportPagePath = "/support/";
    static constexpr const char* shareMusicPagePath = "/share-music/";

    /** The maker's web page at path, with the common query. */
    [[nodiscard]] static juce::URL makeWebPage (const char* path);

    /** The keyboard shortcuts, made once from the descriptions the hints name. */
    struct Shortcuts
    {
        juce::KeyPress undo, redo, save, resetToDefault;
        std::array<juce::KeyPress, 3> zoomIn;
        std::array<juce::KeyPress, 2> zoomOut;
    };
    [[nodiscard]] static const Shortcuts& getShortcuts();

    explicit PluginEditor (PluginProcessor& processor);
    ~PluginEditor() override;

    void paint (juce::Graphics&) override;
    void resized() override;
    void buttonClicked (juce::Button* button) override;
    void updateLabel (const juce::String& text, int type, int stage) override;

    using juce::Component::keyPressed;
    bool keyPressed (const juce::KeyPress& key, juce::Component* originatingComponent) override;

    //==============================================================================
    /** The zoom in percent of the design size. */
    [[nodiscard]] int getZoomPercent() const override { return zoomPercent; }
    /** The levels that fit the screen the window is on (the main screen before it is shown), at
        the scale the host shows it with; in a window of its own, with that window's title bar. */
    [[nodiscard]] std::vector<int> getOfferedZoomLevels() const override;
    /** The user's choice of a zoom level: applied at once and remembered for every editor opened
        afterwards. False, changing nothing, for a value that is not a zoom level. A window of its
        own that the new size pushes past the screen's edge moves back onto the screen. */
    bool setZoomPercent (int percent);
    /** The next offered level up (direction > 0) or down; nothing at either end. */
    void stepZoom (int direction);
    void chooseZoom (int percent) override { setZoomPercent (percent); }

    //==============================================================================
    [[nodiscard]] qmrk_gui::LookAndFeel& getEditorLookAndFeel() noexcept { return lookAndFeel; }
    /** Holds every widget at the design size; the zoom is its transform. */
    [[nodiscard]] juce::Component& getContent() noexcept { return content; }
    [[nodiscard]] qmrk_gui::HyperlinkLabel& getCompanyLink() noexcept { return companyLink; }
    [[nodiscard]] qmrk_gui::HyperlinkLabel& getProductLink() noexcept { return productLink; }
    [[nodiscard]] qmrk_gui::InfoComponent& getInfoComponent() noexcept { return infoComponent; }
    [[nodiscard]] qmrk_gui::LabeledSuiteGrid& getMainGrid() noexcept { return mainGrid; }
    [[nodiscard]] ControlBar& getControlBar() noexcept { return controlBar; }
    [[nodiscard]] TabbedControlSuite& getStageTabs() noexcept { return stageTabs; }
    [[nodiscard]] qmrk_gui::TipDisplayComponent& getHintLine() noexcept { return hintLine; }
    [[nodiscard]] qmrk_gui::HyperlinkLabelRow& getFooter() noexcept { return footer; }

private:
    [[nodiscard]] qmrk_gui::LabeledSuiteGrid& gridFor (ControlGrid grid) noexcept;
    [[nodiscard]] qmrk_gui::LabeledSuite* suiteFor (const ParameterInfo& row) noexcept;
    [[nodiscard]] qmrk_gui::LabeledSuite* suiteFor (ParameterType type, int stage) noexcept;
    /** A parameter's host value is not 0: a switch is on, a range or feedback not at zero. */
    [[nodiscard]] bool isParameterOn (ParameterType type, int stage) const;
    void setEnabled (ParameterType type, int stage, bool enabled);
    void updateChorusPeriodEnablement (int stage);
    void reloadCurrentPreset();
    void save();
    /** The remembered level when this screen offers it, otherwise the standard one. */
    [[nodiscard]] int getInitialZoom() const;
    void applyZoom (int percent);
    /** The application window the editor is shown in when it is one of JUCE's own (the
        standalone's); null inside a host's window, which only the host places. */
    [[nodiscard]] juce::ResizableWindow* getOwnWindow() const;
    /** Moves the own window back inside the usable area of its screen where it sticks out. */
    void keepOwnWindowOnScreen();

    // Construction order; destruction runs in reverse, so the look and feel outlives every widget.
    PluginProcessor& pluginProcessor;
    std::shared_ptr<const qmrk_gui::EditorFonts> fonts;
    qmrk_gui::LookAndFeel lookAndFeel;
    qmrk_gui::UserSettings settings;
    int zoomPercent = qmrk_gui::EditorZoom::standardLevel;
    juce::Component content;
    qmrk_gui::HyperlinkLabel companyLink;
    qmrk_gui::HyperlinkLabel productLink;
    qmrk_gui::InfoComponent infoComponent;
    qmrk_gui::LabeledSuiteGrid mainGrid;
    ControlBar controlBar;
    TabbedControlSuite stageTabs;
    qmrk_gui::TipDisplayComponent hintLine;
    qmrk_gui::HyperlinkLabelRow footer;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PluginEditor)
};
