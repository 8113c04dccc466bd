#include "PluginEditor.h"

#include "BinaryData.h"

namespace
{
std::shared_ptr<const qmrk_gui::EditorFonts> getEditorFonts()
{
    return qmrk_gui::EditorFonts::getShared (
        { BinaryData::SourceCodeProBold_ttf, BinaryData::SourceCodeProBold_ttfSize },
        { BinaryData::CourierPrimeBold_ttf, BinaryData::CourierPrimeBold_ttfSize });
}

/** "Tanglewave_v1-0" becomes "Tanglewave v1.0". */
juce::String getProductTitle()
{
    return juce::String (JucePlugin_Name).replaceCharacter ('_', ' ').replaceCharacter ('-', '.');
}

bool isChorusStage (int stage) noexcept
{
    return stage == 0 || stage == 1;
}

template <size_t n>
bool matchesAny (const juce::KeyPress& key, const std::array<juce::KeyPress, n>& shortcuts)
{
    return std::find (shortcuts.begin(), shortcuts.end(), key) != shortcuts.end();
}

bool isAmong (const std::vector<int>& levels, int level)
{
    return std::find (levels.begin(), levels.end(), level) != levels.end();
}

/** A window's bounds on the screen with the frame the window manager draws around it, if any. */
juce::Rectangle<int> getOuterBounds (const juce::Component& window)
{
    const auto bounds = window.getScreenBounds();

    if (auto* peer = window.getPeer())
        if (const auto frame = peer->getFrameSizeIfPresent())
            return frame->addedTo (bounds);

    return bounds;
}

} // namespace

//==============================================================================
juce::URL PluginEditor::makeWebPage (const char* path)
{
    return juce::URL (juce::String (JucePlugin_ManufacturerWebsite) + path + webPageQuery);
}

const PluginEditor::Shortcuts& PluginEditor::getShortcuts()
{
    using Descriptions = qmrk_gui::ShortcutDescriptions;
    const auto key = [] (const char* description) { return juce::KeyPress::createFromDescription (description); };

    static const Shortcuts shortcuts {
        key (Descriptions::undo),
        key (Descriptions::redo),
        key (Descriptions::save),
        key (Descriptions::resetToDefault),
        { key (Descriptions::zoomIn), key (Descriptions::zoomInEquals), key (Descriptions::zoomInKeypad) },
        { key (Descriptions::zoomOut), key (Descriptions::zoomOutKeypad) },
    };
    return shortcuts;
}

//==============================================================================
PluginEditor::PluginEditor (PluginProcessor& p)
    : juce::AudioProcessorEditor (p)
    , pluginProcessor (p)
    , fonts (getEditorFonts())
    , lookAndFeel (*fonts)
    , settings (p.getFileServer().getApplicationDataFolder())
    , companyLink (JucePlugin_Manufacturer, makeWebPage (companyPagePath), lookAndFeel.titleFont,
                   lookAndFeel.accentColour, juce::Justification::bottom)
    , productLink (getProductTitle(), makeWebPage (productPagePath), lookAndFeel.subtitleFont,
                   lookAndFeel.outlineColour, juce::Justification::top)
    , infoComponent (lookAndFeel, JucePlugin_VersionString)
    , mainGrid (TabbedControlSuite::gridRows (ControlGrid::main), TabbedControlSuite::sliderSize,
                TabbedControlSuite::toggleSize, lookAndFeel, TabbedControlSuite::gridKinds (ControlGrid::main))
    , controlBar (lookAndFeel, p.getPresetManager(), infoComponent, *this)
    , stageTabs (lookAndFeel)
    , hintLine (lookAndFeel)
    , footer (lookAndFeel, { "Help", "Share Music" },
              { makeWebPage (supportPagePath), makeWebPage (shareMusicPagePath) }, juce::Justification::bottomLeft)
{
    const auto& hints = qmrk_gui::HintTexts::get();

    companyLink.setHelpText (qmrk_gui::HintTexts::goTo (juce::URL (JucePlugin_ManufacturerWebsite).getDomain()));
    productLink.setHelpText (hints.productLink);
    content.addAndMakeVisible (companyLink);
    content.addAndMakeVisible (productLink);

    controlBar.presetComponent.setHelpText (hints.presetBrowser);
    controlBar.newButton.setHelpText (hints.newPreset);
    controlBar.undoButton.setHelpText (hints.undo);
    controlBar.redoButton.setHelpText (hints.redo);
    controlBar.reloadButton.setHelpText (hints.reload);
    controlBar.clearButton.setHelpText (hints.clear);
    controlBar.presetScroller.getLeftButton().setHelpText (hints.previousPreset);
    controlBar.presetScroller.getRightButton().setHelpText (hints.nextPreset);
    content.addAndMakeVisible (controlBar);

    content.addAndMakeVisible (mainGrid);

    // Every control from its parameter table row: its grid and cell, its parameter and its hint.
    for (const auto& row : parameterTable)
    {
        if (auto* suite = suiteFor (row))
        {
            suite->attach (pluginProcessor.getModel(), juce::String (row.id.data(), row.id.size()));
            suite->setHelpText (juce::String (row.hint.data(), row.hint.size()) +
                                (row.fineTuneHint ? qmrk_gui::HintTexts::fineTuneSuffix : ""));
        }
    }
    stageTabs.getTabbedButtonBar().setHelpText (hints.stageTabs);

    content.addAndMakeVisible (stageTabs);
    content.addAndMakeVisible (hintLine);
    content.addAndMakeVisible (footer);
    footer.setHelpText (0, hints.help);
    footer.setHelpText (1, hints.shareMusic);

    // Shortcuts pressed anywhere in the window reach the editor; without a focused child the
    // editor itself has to take the keys.
    setWantsKeyboardFocus (true);
    addKeyListener (this);

    // Fills every label and sets the enabled states before the window is first shown.
    pluginProcessor.setLabelUpdater (this);

    content.addChildComponent (infoComponent);

    // Clicks on the bare background still reach the window itself, which takes the keyboard focus.
    content.setInterceptsMouseClicks (false, true);
    addAndMakeVisible (content);

    controlBar.presetComponent.setZoomControl (this);
    applyZoom (getInitialZoom());
}

PluginEditor::~PluginEditor()
{
    // No label text may arrive any more; refreshes already posted find no updater.
    pluginProcessor.setLabelUpdater (nullptr);

    // The hint thread reads whichever widget is under the mouse: it stops before any goes.
    hintLine.stopPolling();

    removeKeyListener (this);
}

//==============================================================================
qmrk_gui::LabeledSuiteGrid& PluginEditor::gridFor (ControlGrid grid) noexcept
{
    auto* tab = stageTabs.getGrid (grid);
    return tab != nullptr ? *tab : mainGrid;
}

qmrk_gui::LabeledSuite* PluginEditor::suiteFor (const ParameterInfo& row) noexcept
{
    return gridFor (row.grid).getSuite (row.cell);
}

qmrk_gui::LabeledSuite* PluginEditor::suiteFor (ParameterType type, int stage) noexcept
{
    const auto* row = ModelTree::find ({ type, stage });
    return row != nullptr ? suiteFor (*row) : nullptr;
}

bool PluginEditor::isParameterOn (ParameterType type, int stage) const
{
    const auto* value = pluginProcessor.getModel().getRawParameterValue (ModelTree::getParameterID (type, stage));
    return value != nullptr && value->load() != 0.0f;
}

void PluginEditor::setEnabled (ParameterType type, int stage, bool enabled)
{
    if (auto* suite = suiteFor (type, stage))
        suite->setEnabled (enabled);
}

void PluginEditor::updateChorusPeriodEnablement (int stage)
{
    // The modulation period cannot be heard without modulation depth.
    setEnabled (CPeriod, stage, isParameterOn (CEnabled, stage) && !pluginProcessor.isChorusDepthZero (stage));
}

//==============================================================================
void PluginEditor::paint (juce::Graphics& g)
{
    g.fillAll (lookAndFeel.backgroundColour);
}

void PluginEditor::resized()
{
    // Laid out once at the design size; the zoom scales the content as a whole.
    content.setBounds (0, 0, editorWidth, editorHeight);

    companyLink.changeWidthToFitText();
    productLink.changeWidthToFitText();
    companyLink.setBounds (10, 4, companyLink.getWidth(), 21);
    productLink.setBounds (10, 25, productLink.getWidth(), 21);

    // The bar reaches the window's right edge, unlike the rows below it.
    controlBar.setBounds (10, 52, 478, 20);
    mainGrid.setBounds (10, 72, 468, 110);
    infoComponent.setBounds (mainGrid.getBounds().reduced (4));
    stageTabs.setBounds (10, 182, 468, 110);
    hintLine.setBounds (10, 292, 468, 24);
    footer.setBounds (10, 316, 468, 24);
}

//==============================================================================
void PluginEditor::buttonClicked (juce::Button* button)
{
    if (button == &controlBar.newButton)
        controlBar.presetComponent.selectNew (juce::sendNotificationAsync);
    else if (button == &controlBar.undoButton)
        pluginProcessor.getModel().getUndoManager().undo();
    else if (button == &controlBar.redoButton)
        pluginProcessor.getModel().getUndoManager().redo();
    else if (button == &controlBar.reloadButton)
        reloadCurrentPreset();
    else if (button == &controlBar.clearButton)
        pluginProcessor.reset();
}

void PluginEditor::reloadCurrentPreset()
{
    auto& manager = pluginProcessor.getPresetManager();
    auto& browser = controlBar.presetComponent;

    // A file opened or saved outside the user-preset folder has no id: the current id still names
    // the preset before it, so reloading by id would load a different preset than the one shown.
    if (const auto* loose = manager.getLoosePreset(); loose != nullptr && manager.getCurrentUserPreset() == loose)
    {
        if (manager.getLoader().loadFromFile (loose->file))
            manager.clearModifiedMark();

        browser.updateDisplay();
        return;
    }

    // Loaded by id rather than by selecting the menu item, which a preset the menu has not been
    // rebuilt for yet would lack.
    if (const auto id = manager.getCurrentId(); id >= qmrk_gui::PresetManager::firstPresetId)
        browser.loadPreset (id);
}

void PluginEditor::save()
{
    if (!pluginProcessor.getPresetManager().saveCurrentUserPreset())
        controlBar.presetComponent.save();
}

bool PluginEditor::keyPressed (const juce::KeyPress& key, juce::Component*)
{
    // Mouse buttons held meanwhile do not make it another key.
    const juce::KeyPress pressed (key.getKeyCode(), key.getModifiers().withoutMouseButtons(), key.getTextCharacter());
    const auto& shortcuts = getShortcuts();

    // Each shortcut runs exactly what its button runs, later, in buttonClicked.
    if (pressed == shortcuts.undo)
        controlBar.undoButton.triggerClick();
    else if (pressed == shortcuts.redo)
        controlBar.redoButton.triggerClick();
    else if (pressed == shortcuts.save)
        save();
    else if (pressed == shortcuts.resetToDefault)
        controlBar.newButton.triggerClick();
    else if (const auto unshifted = juce::KeyPress (
                 pressed.getKeyCode(), pressed.getModifiers().withoutFlags (juce::ModifierKeys::shiftModifier),
                 pressed.getTextCharacter());
             matchesAny (unshifted, shortcuts.zoomIn))
        stepZoom (+1);
    else if (matchesAny (unshifted, shortcuts.zoomOut))
        stepZoom (-1);
    else
        return false;

    return true;
}

//==============================================================================
std::vector<int> PluginEditor::getOfferedZoomLevels() const
{
    const auto& displays = juce::Desktop::getInstance().getDisplays();

    // Before the host shows the window, the main screen is the best guess.
    const auto* display = isShowing() ? displays.getDisplayForRect (getScreenBounds()) : displays.getPrimaryDisplay();
    auto userArea = display != nullptr ? display->userArea : juce::Rectangle<int>();

    // A window of its own must fit whole, with its title bar and anything else around the editor.
    if (const auto* window = getOwnWindow(); window != nullptr && !userArea.isEmpty())
    {
        const auto outer = getOuterBounds (*window);
        const auto inner = getScreenBounds();
        userArea.setSize (juce::jmax (0, userArea.getWidth() - (outer.getWidth() - inner.getWidth())),
                          juce::jmax (0, userArea.getHeight() - (outer.getHeight() - inner.getHeight())));
    }

    // The host's scale (its transform of this window, the desktop's scale) comes on top.
    return qmrk_gui::EditorZoom::getOfferedLevels ({ editorWidth, editorHeight },
                                                   getApproximateScaleFactorForComponent (this), userArea);
}

int PluginEditor::getInitialZoom() const
{
    const auto remembered = settings.readZoomPercent();
    return isAmong (getOfferedZoomLevels(), remembered) ? remembered : qmrk_gui::EditorZoom::standardLevel;
}

bool PluginEditor::setZoomPercent (int percent)
{
    if (!qmrk_gui::EditorZoom::isLevel (percent))
        return false;

    applyZoom (percent);

    // Not being able to remember it is no reason to refuse the zoom.
    settings.writeZoomPercent (percent);
    return true;
}

void PluginEditor::stepZoom (int direction)
{
    const auto next = qmrk_gui::EditorZoom::step (getOfferedZoomLevels(), zoomPercent, direction);

    if (next != zoomPercent)
        setZoomPercent (next);
}

void PluginEditor::applyZoom (int percent)
{
    zoomPercent = percent;

    // A transform, not the host's setScaleFactor: the host's scale stays its own and applies on
    // top. Children draw through it as vectors, so text and icons stay sharp at every level.
    content.setTransform (juce::AffineTransform::scale (qmrk_gui::EditorZoom::toScale (percent)));

    const auto size = qmrk_gui::EditorZoom::getZoomedSize ({ editorWidth, editorHeight }, percent);
    setSize (size.getWidth(), size.getHeight());

    // The window around the editor has grown with it by now; it grows to the right and down.
    keepOwnWindowOnScreen();

    controlBar.presetComponent.refreshZoomMenu();
}

juce::ResizableWindow* PluginEditor::getOwnWindow() const
{
    // The plug-in formats put the editor into a host's window through a plain component; only the
    // standalone application shows it in a window of JUCE's own.
    auto* top = getTopLevelComponent();
    return top != this ? dynamic_cast<juce::ResizableWindow*> (top) : nullptr;
}

void PluginEditor::keepOwnWindowOnScreen()
{
    auto* window = getOwnWindow();

    if (window == nullptr)
        return;

    const auto outer = getOuterBounds (*window);
    const auto* display = juce::Desktop::getInstance().getDisplays().getDisplayForRect (outer);

    if (display == nullptr)
        return;

    const auto position = qmrk_gui::EditorZoom::getOnScreenPosition (outer, display->userArea);

    if (position != outer.getPosition())
        window->setTopLeftPosition (window->getPosition() + (position - outer.getPosition()));
}

//==============================================================================
void PluginEditor::updateLabel (const juce::String& text, int typeValue, int stage)
{
    if (typeValue < 0 || typeValue >= numParameterTypes)
        return;

    const auto type = static_cast<ParameterType> (typeValue);
    auto* suite = suiteFor (type, stage);

    // A chorus text names its stage; any other stage index would land on the wrong controls.
    if (suite == nullptr || (stage >= 0 && !isChorusStage (stage)))
        return;

    suite->setLabelText (text);

    // Controls whose effect cannot be heard are greyed out; the switch states come from the model.
    if (type == PRange)
    {
        setEnabled (PPeriod, -1, isParameterOn (PRange, -1));
        pluginProcessor.refreshLabel (PPeriod, -1);
    }
    else if (type == TFeedback)
    {
        setEnabled (TFeedbackTexture, -1, isParameterOn (TFeedback, -1));
    }
    else if (type == CEnabled)
    {
        for (const auto kind : { CPredelay, CDepth, CFeedback })
            setEnabled (kind, stage, isParameterOn (CEnabled, stage));
        updateChorusPeriodEnablement (stage);
    }
    else if (type == CDepth)
    {
        updateChorusPeriodEnablement (stage);
        pluginProcessor.refreshLabel (CPeriod, stage);
    }
}
