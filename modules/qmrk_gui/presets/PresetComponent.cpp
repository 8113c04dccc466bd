/*
 * Implements the preset browser combo box: it fills its popup menu with command items, an optional
 * zoom submenu, the manager's factory category tree and its user folder tree, and shows the
 * current preset's name followed by a space or the modified mark. Choices reach comboBoxChanged,
 * which dispatches to loads, saves and the asynchronous file dialogs. Most actions end in
 * updateDisplay or rescanAndRebuild so that the text and menu follow the manager. Dialogs start
 * through launch, whose chooserActive flag lets one run at a time. Their results go to saveAsTo,
 * openFile, createPackFrom and writePack, or importPack. The modified mark can be set from any
 * thread through the forwarder, and the destructor unregisters the display before anything else.
 */
namespace qmrk_gui
{
namespace
{
using Browser = juce::FileBrowserComponent;

/** The label text when no known preset is current, before its one-character mark. */
juce::String getNewPresetText()
{
    // Used by updateDisplay when the manager reports no current name. updateDisplay then appends
    // the trailing space, which showModifiedMark may swap for the mark.
    return "*" + juce::String (PresetManager::newPresetName);
}
// Display texts set in this file end in either a space or this mark; showModifiedMark swaps one
// for the other.
constexpr juce::juce_wchar modifiedMark = '*';

/** Item texts never end in a space or the mark, so no display text can ever equal one: JUCE
    would select that item, and choosing it again would then go unnoticed. */
juce::String makeItemText (const juce::String& name, const juce::File& fallback = {})
{
    // Strips any run of spaces and stars at the end, so "Lead * " becomes "Lead".
    const auto text = name.trimCharactersAtEnd (" *");
    // A name made only of those characters falls back to the file's name. Factory presets pass no
    // fallback file.
    return text.isNotEmpty() ? text : fallback.getFileName();
}

// Case-insensitive: "Bass" clashes with "bass".
juce::String makeUniqueName (const juce::String& name, const juce::StringArray& usedNames)
{
    if (!usedNames.contains (name, true))
        return name;

    // Numbering starts at 2, so a second "Bass" becomes "Bass (2)" and a third "Bass (3)". The
    // loop ends because usedNames is finite.
    for (int n = 2;; ++n)
    {
        const auto candidate = name + " (" + juce::String (n) + ")";

        if (!usedNames.contains (candidate, true))
            return candidate;
    }
}

// Looks at top-level items only. refreshZoomMenu uses it to tell the real Zoom submenu from a user
// folder with the same title.
bool isZoomMenu (const juce::PopupMenu& menu)
{
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        if (PresetComponent::getZoomLevelOfItem (it.getItem().itemID) != 0)
            return true;

    return false;
}

/** A "Zoom" item's own action. It tells the menu that nothing was chosen, so the box neither
    selects the item nor reports a change; the zoom follows once the menu has gone. */
struct ZoomChoice : juce::PopupMenu::CustomCallback
{
    // Holds the box weakly; the action's own capture of the box is used only after the pointer is
    // checked.
    ZoomChoice (juce::Component::SafePointer<PresetComponent> box, std::function<void()> chooseLevel)
        : owner (std::move (box))
        , choose (std::move (chooseLevel))
    {
    }

    // Returning false makes the menu report 0, which popupMenuFinished ignores, so nothing is
    // selected or notified.
    bool menuItemTriggered() override
    {
        // Deferred so the zoom changes after the menu has closed. The lambda copies the pointer
        // and action, and runs the action only if the box still exists.
        juce::MessageManager::callAsync (
            [safe = owner, action = choose]
            {
                if (safe != nullptr)
                    action();
            });
        return false;
    }

    juce::Component::SafePointer<PresetComponent> owner;
    std::function<void()> choose;
};

// Makes up to createAttempts tries, sleeping createRetryDelayMs before each retry but not before
// the first. Success needs both a successful create and the file being present afterwards.
bool createEmptyFile (const juce::File& file)
{
    for (int attempt = 0; attempt < FileServerManager::createAttempts; ++attempt)
    {
        if (attempt > 0)
            juce::Thread::sleep (FileServerManager::createRetryDelayMs);

        if (file.create().wasOk() && file.existsAsFile())
            return true;
    }

    return false;
}
} // namespace

//==============================================================================
const PresetComponent::ChooserSpec& PresetComponent::getChooserSpec (Chooser chooser) noexcept
{
    // Choosing a folder is an open dialog too; JUCE's own dialog insists on one of the two modes.
    static const ChooserSpec specs[] = {
        { "Save Preset", Browser::saveMode | Browser::canSelectFiles | Browser::warnAboutOverwriting, false },
        { "Load Preset", Browser::openMode | Browser::canSelectFiles, false },
        { "Create Preset Pack From..", Browser::openMode | Browser::canSelectDirectories, true },
        { "Save Pack To...", Browser::saveMode | Browser::canSelectFiles | Browser::warnAboutOverwriting, true },
        { "Open Preset Pack", Browser::openMode | Browser::canSelectFiles, true },
    };

    // Indexes by the enum's value, so the table rows must stay in the order of Chooser's
    // enumerators.
    return specs[static_cast<size_t> (chooser)];
}

juce::String PresetComponent::getChooserPattern (Chooser chooser) const
{
    // The three pack dialogs (showsPacks true) filter on the pack extension; the two preset
    // dialogs filter on the preset extension.
    return "*" + (getChooserSpec (chooser).showsPacks ? manager.getPackExtension() : manager.getExtension());
}

// The choosers' initialisers call getUserFolder and getChooserPattern, which read manager. This
// works because manager is declared before the choosers and so is initialised first.
PresetComponent::PresetComponent (LookAndFeel& lnf, PresetManager& presetManager)
    : manager (presetManager)
    , loader (presetManager.getLoader())
    , saveChooser (getChooserSpec (Chooser::savePreset).title, getUserFolder(), getChooserPattern (Chooser::savePreset))
    , loadChooser (getChooserSpec (Chooser::loadPreset).title, getUserFolder(), getChooserPattern (Chooser::loadPreset))
    , createPackChooser (getChooserSpec (Chooser::createPackFrom).title, getUserFolder(),
                         getChooserPattern (Chooser::createPackFrom))
    , savePackChooser (getChooserSpec (Chooser::savePackTo).title, getUserFolder(),
                       getChooserPattern (Chooser::savePackTo))
    , openPackChooser (getChooserSpec (Chooser::openPack).title, getUserFolder(), getChooserPattern (Chooser::openPack))
{
    setLookAndFeel (&lnf);
    // Listens to itself, so its own selections reach comboBoxChanged.
    addListener (this);
    // From here on, the loader may call setModified and selectNew on this box.
    loader.display = this;
    // Fills the menu and the text; the constructor leaves both empty until this call.
    rescanAndRebuild();
}

PresetComponent::~PresetComponent()
{
    // First of all: no mark may reach a half-destroyed display. Another display that registered
    // meanwhile stays registered.
    PresetDisplay* self = this;
    // Clears the loader's pointer only if it still points at this box.
    loader.display.compare_exchange_strong (self, nullptr);
    // Drops a queued forward so handleAsyncUpdate cannot run on a box being destroyed.
    modifiedForwarder.cancelPendingUpdate();

    removeListener (this);
    setLookAndFeel (nullptr);
}

//==============================================================================
juce::File PresetComponent::getUserFolder() const
{
    // Prefers the folder from the last scan's root record and falls back to the manager's
    // configured folder.
    if (const auto* root = manager.getRootFolder())
        return root->folder;

    return manager.getUserPresetFolder();
}

bool PresetComponent::isInsideUserFolder (const juce::File& file) const
{
    const auto folder = getUserFolder();
    // A file counts as inside only when a folder path is known.
    return folder.getFullPathName().isNotEmpty() && file.isAChildOf (folder);
}

juce::FileChooser& PresetComponent::getChooser (Chooser chooser) noexcept
{
    switch (chooser)
    {
        case Chooser::savePreset:
            return saveChooser;
        case Chooser::loadPreset:
            return loadChooser;
        case Chooser::createPackFrom:
            return createPackChooser;
        case Chooser::savePackTo:
            return savePackChooser;
        case Chooser::openPack:
            // The last case falls through to the return after the switch, so every path returns a
            // chooser.
            break;
    }

    return openPackChooser;
}

//==============================================================================
void PresetComponent::updateDisplay()
{
    // Re-reads the manager each time; nothing here caches the current preset.
    const auto id = manager.getCurrentId();

    // A rescan elsewhere (a restored host state) can make a preset current that the menu lacks.
    if (manager.isUserPresetId (id) && indexOfItemId (id) < 0)
        rebuildMenu();

    // Moves the selection to an id that no preset item is given. A later choice of the same preset
    // then differs from the current id, and JUCE reports it.
    setSelectedId (PresetManager::clearSelectionCommandId, juce::dontSendNotification);

    auto name = manager.getCurrentPresetName();

    if (name.isEmpty())
        name = getNewPresetText();

    // The trailing space reserves the place of the mark. It also keeps the text from equalling any
    // item text.
    setText (name + " ", juce::dontSendNotification);
    showModifiedMark (loader.isModified());
}

void PresetComponent::rebuildMenu()
{
    // clear() empties the label, so the text is saved here and put back at the end.
    const auto shown = getText();
    clear (juce::dontSendNotification);

    // Items go straight into the box's own root menu, which showPopup later copies.
    auto& menu = *getRootMenu();
    menu.addSectionHeader ("Options:");
    menu.addItem (PresetManager::newCommandId, PresetManager::newPresetName);
    menu.addItem (PresetManager::openCommandId, "Browse/Open...");
    menu.addItem (PresetManager::saveCommandId, "Save");
    menu.addItem (PresetManager::saveAsCommandId, "Save as...");
    menu.addSeparator();

    juce::PopupMenu packMenu;
    packMenu.addItem (PresetManager::importPackCommandId, "Import...");
    packMenu.addItem (PresetManager::createPackCommandId, "Create...");
    menu.addSubMenu ("Preset Pack Options", packMenu);

    menu.addItem (PresetManager::showInfoCommandId, "Show Info");

    // Placed among the options, ahead of the preset trees, which refreshZoomMenu's search relies
    // on.
    if (zoomControl != nullptr)
        menu.addSubMenu (zoomMenuTitle, makeZoomMenu());

    menu.addSeparator();

    // Shared by both trees and all their submenus. User item texts are thus made unique against
    // factory texts and against each other.
    juce::StringArray usedNames;
    menu.addSectionHeader ("Factory Presets:");

    if (const auto* root = manager.getRootCategory())
        addCategoryEntries (menu, *root, usedNames);

    menu.addSectionHeader ("User Presets:");

    if (const auto* root = manager.getRootFolder())
        addFolderEntries (menu, *root, usedNames);

    // Keeps a chosen item selected when its notification is still on its way.
    setText (shown, juce::dontSendNotification);
}

void PresetComponent::addCategoryEntries (juce::PopupMenu& menu, const PresetManager::FactoryCategory& category,
                                          juce::StringArray& usedNames) const
{
    for (const auto* preset : category.presets)
    {
        if (preset == nullptr)
            continue;

        // Factory texts are recorded but not made unique.
        const auto text = makeItemText (preset->name);
        menu.addItem (preset->id, text);
        usedNames.add (text);
    }

    for (const auto* sub : category.subcategories)
    {
        if (sub == nullptr)
            continue;

        juce::PopupMenu subMenu;
        // The submenu is filled completely before addSubMenu takes it.
        addCategoryEntries (subMenu, *sub, usedNames);
        menu.addSubMenu (sub->getShortName(), subMenu);
    }
}

void PresetComponent::addFolderEntries (juce::PopupMenu& menu, const UserPresetFolder& folder,
                                        juce::StringArray& usedNames) const
{
    for (const auto* preset : folder.presets)
    {
        // Skips records with no path or whose file is gone from disk since the last scan.
        if (preset == nullptr || preset->file.getFullPathName().isEmpty() || !preset->file.existsAsFile())
            continue;

        // Two user presets named "Pad" show as "Pad" and "Pad (2)"; a name "Pad *" is trimmed to
        // "Pad" first.
        const auto text = makeUniqueName (makeItemText (preset->name, preset->file), usedNames);
        menu.addItem (preset->id, text);
        usedNames.add (text);
    }

    for (const auto* sub : folder.subfolders)
    {
        if (sub == nullptr)
            continue;

        juce::PopupMenu subMenu;
        addFolderEntries (subMenu, *sub, usedNames);
        menu.addSubMenu (sub->name, subMenu);
    }
}

juce::PopupMenu PresetComponent::makeZoomMenu()
{
    juce::PopupMenu menu;

    if (zoomControl == nullptr)
        return menu;

    const auto current = zoomControl->getZoomPercent();

    for (const auto level : zoomControl->getOfferedZoomLevels())
    {
        // Keeps only levels whose id maps back to the same level, meaning 1 to maxZoomPercent.
        // Level 150 gives id -1150, which maps back to 150; level 1200 maps to 0 and is skipped.
        if (getZoomLevelOfItem (getZoomItemId (level)) != level)
            continue;

        juce::PopupMenu::Item item (juce::String (level) + "%");
        item.itemID = getZoomItemId (level);
        item.isTicked = level == current;
        // The item owns its callback. The lambda's raw this is reached only through ZoomChoice's
        // guarded call.
        item.customCallback = new ZoomChoice (this, [this, level] { chooseZoom (level); });
        menu.addItem (std::move (item));
    }

    return menu;
}

void PresetComponent::setZoomControl (ZoomControl* control)
{
    zoomControl = control;
    // Rebuilt so the submenu appears or disappears at once.
    rebuildMenu();
}

void PresetComponent::refreshZoomMenu()
{
    if (zoomControl == nullptr)
        return;

    // The options come first, so a user folder that happens to be called "Zoom" is never met.
    for (juce::PopupMenu::MenuItemIterator it (*getRootMenu()); it.next();)
    {
        auto& item = it.getItem();

        // All three checks are needed: a user folder named "Zoom" is also a submenu, but holds no
        // zoom ids.
        if (item.subMenu != nullptr && item.text == zoomMenuTitle && isZoomMenu (*item.subMenu))
        {
            // Replaces just that submenu, keeping the rest of the menu and the shown text.
            item.subMenu = std::make_unique<juce::PopupMenu> (makeZoomMenu());
            return;
        }
    }

    // Falls back to a full rebuild when no Zoom submenu is found.
    rebuildMenu();
}

void PresetComponent::chooseZoom (int percent)
{
    if (zoomControl == nullptr)
        return;

    zoomControl->chooseZoom (percent);
    // Refreshed afterwards so the tick moves to the new level.
    refreshZoomMenu();
}

void PresetComponent::showPopup()
{
    // The box's own text label, whose height JUCE gives the menu's items.
    juce::Label* textLabel = nullptr;

    // The last Label child is taken.
    for (auto* child : getChildren())
        if (auto* l = dynamic_cast<juce::Label*> (child))
            textLabel = l;

    if (textLabel == nullptr)
    {
        // Without a label there is nothing to size the items from, so JUCE's own popup is used.
        juce::ComboBox::showPopup();
        return;
    }

    // The screen the window is on now decides which levels fit.
    refreshZoomMenu();

    // A copy is shown, so the look-and-feel set next applies only to this popup.
    auto menu = *getRootMenu();
    menu.setLookAndFeel (&getLookAndFeel());
    // forComponent hands popupMenuFinished a null box if the component is deleted while the menu
    // is open.
    menu.showMenuAsync (getLookAndFeel().getOptionsForComboBoxPopupMenu (*this, *textLabel),
                        juce::ModalCallbackFunction::forComponent (popupMenuFinished, this));
}

void PresetComponent::popupMenuFinished (int result, PresetComponent* box)
{
    if (box == nullptr)
        return;

    box->hidePopup();

    // Zero means dismissed or a zoom item. Any other id is selected with JUCE's default
    // asynchronous notification, which later reaches comboBoxChanged.
    if (result != 0)
        box->setSelectedId (result);
}

void PresetComponent::rescanAndRebuild()
{
    // Order matters: the rescan must come before the rebuild reads the trees. updateDisplay comes
    // last because rebuildMenu only restores the old text.
    manager.rescanUserPresets();
    rebuildMenu();
    updateDisplay();
}

//==============================================================================
void PresetComponent::setModified (bool isModified)
{
    if (!juce::MessageManager::existsAndIsCurrentThread())
    {
        // Repeated calls from other threads coalesce into one update. That update re-reads the
        // loader's flag instead of using the passed value.
        modifiedForwarder.triggerAsyncUpdate();
        return;
    }

    // The label shows a chosen item only while its notification is on its way, and a changed text
    // would make the choice unrecognisable; the mark follows right after it.
    if (getSelectedId() != 0)
    {
        // Runs after the pending notification, reading the flag as it is by then rather than as it
        // was now.
        juce::MessageManager::callAsync (
            [safe = juce::Component::SafePointer<PresetComponent> (this)]
            {
                if (safe != nullptr)
                    safe->showModifiedMark (safe->loader.isModified());
            });
        return;
    }

    showModifiedMark (isModified);
}

void PresetComponent::ModifiedForwarder::handleAsyncUpdate()
{
    // Now on the message thread, so setModified takes its direct path.
    owner.setModified (owner.loader.isModified());
}

void PresetComponent::showModifiedMark (bool isModified)
{
    const auto text = getText();

    // "Lead*" unmodified becomes "Lead "; "Lead " modified becomes "Lead*". A repeated call with
    // the same flag changes nothing.
    if (!isModified && text.getLastCharacter() == modifiedMark)
        setText (text.dropLastCharacters (1) + " ", juce::dontSendNotification);
    else if (isModified && text.getLastCharacter() != modifiedMark)
        setText (text.trimEnd() + juce::String::charToString (modifiedMark), juce::dontSendNotification);
}

void PresetComponent::selectNew (juce::NotificationType notification)
{
    JUCE_ASSERT_MESSAGE_THREAD

    setSelectedId (PresetManager::clearSelectionCommandId, juce::dontSendNotification);

    if (notification == juce::dontSendNotification)
    {
        // Shown like a display text rather than as the selected item: the label can carry the
        // mark, and choosing "New" afterwards is a change that JUCE reports.
        setText (getItemText (indexOfItemId (PresetManager::newCommandId)) + " ", juce::dontSendNotification);
        showModifiedMark (loader.isModified());
        return;
    }

    // The notification brings comboBoxChanged to newCommandId, which calls loadDefaultPreset.
    setSelectedId (PresetManager::newCommandId, notification);
}

//==============================================================================
void PresetComponent::comboBoxChanged (juce::ComboBox* box)
{
    if (box != this)
        return;

    const auto id = getSelectedId();

    // Reached only by stepping through the items with the keyboard: the menu's own zoom items
    // never become the selection.
    if (const auto level = getZoomLevelOfItem (id); level != 0)
    {
        chooseZoom (level);
        updateDisplay();
        return;
    }

    // The Save, Save as and preset-id cases return early because their own paths update the
    // display. The other cases fall through to updateDisplay, which replaces the chosen item's
    // text with the preset name.
    switch (id)
    {
        case PresetManager::saveCommandId:
            save();
            return;
        case PresetManager::saveAsCommandId:
            launchSaveAs();
            return;
        case PresetManager::openCommandId:
            launchOpen();
            break;
        case PresetManager::newCommandId:
            manager.loadDefaultPreset (true);
            break;
        case PresetManager::createPackCommandId:
            launchCreatePresetPack();
            break;
        case PresetManager::importPackCommandId:
            launchUnpackPresetPack();
            break;
        case PresetManager::showInfoCommandId:
            if (onShowInfo != nullptr)
            {
                // onShowInfo may delete this box, so the pointer is checked before any member is
                // touched.
                const juce::Component::SafePointer<PresetComponent> safe (this);
                onShowInfo();

                if (safe == nullptr)
                    return;
            }
            break;
        default:
            // Ids below firstPresetId that match no command are ignored.
            if (id >= PresetManager::firstPresetId)
            {
                loadPreset (id);
                return;
            }
            break;
    }

    updateDisplay();
}

void PresetComponent::loadPreset (int id)
{
    manager.loadPreset (id);
    updateDisplay();
}

void PresetComponent::save()
{
    // Writes in place only when a current user preset exists and the write succeeds. Otherwise it
    // falls back to the Save as dialog.
    if (const auto* current = manager.getCurrentUserPreset(); current != nullptr && loader.saveToFile (current->file))
    {
        updateDisplay();
        return;
    }

    launchSaveAs();
}

//==============================================================================
void PresetComponent::launch (Chooser chooser, std::function<void (const juce::File&)> onResult)
{
    // A request while a dialog is open is dropped without callback.
    if (chooserActive)
        return;

    chooserActive = true;
    launchChooser (chooser,
                   [safe = juce::Component::SafePointer<PresetComponent> (this),
                    onResult = std::move (onResult)] (const juce::File& file)
                   {
                       if (safe == nullptr)
                           return;

                       // The flag is reset before onResult runs, so onResult can start the next
                       // dialog, as createPackFrom does.
                       safe->chooserActive = false;
                       onResult (file);
                   });
}

void PresetComponent::launchChooser (Chooser chooser, std::function<void (const juce::File&)> onResult)
{
    // A cancelled dialog's getResult is an empty File, which every result handler treats as
    // cancel.
    getChooser (chooser).launchAsync (getChooserSpec (chooser).flags,
                                      [onResult = std::move (onResult)] (const juce::FileChooser& fileChooser)
                                      { onResult (fileChooser.getResult()); });
}

void PresetComponent::launchSaveAs()
{
    launch (Chooser::savePreset, [this] (const juce::File& file) { saveAsTo (file); });
    // Puts the name back while the dialog is open, since comboBoxChanged returns early for this
    // command.
    updateDisplay();
}

void PresetComponent::launchOpen()
{
    launch (Chooser::loadPreset, [this] (const juce::File& file) { openFile (file); });
}

void PresetComponent::launchCreatePresetPack()
{
    launch (Chooser::createPackFrom, [this] (const juce::File& folder) { createPackFrom (folder); });
}

void PresetComponent::launchUnpackPresetPack()
{
    launch (Chooser::openPack, [this] (const juce::File& packFile) { importPack (packFile); });
}

//==============================================================================
bool PresetComponent::saveAsTo (const juce::File& file)
{
    // An empty path means the dialog was cancelled; directories are refused.
    if (file.getFullPathName().isEmpty() || file.isDirectory())
    {
        updateDisplay();
        return false;
    }

    // Remembered so that only a file created by this call is deleted on failure.
    const auto createdHere = !file.exists();

    if (createdHere && !createEmptyFile (file))
    {
        updateDisplay();
        return false;
    }

    // Saved first and adopted only then: a failed save keeps the current preset and its mark.
    if (!loader.saveToFile (file))
    {
        // Left behind, the empty file would show as a preset that loads nothing.
        if (createdHere && file.existsAsFile() && file.getSize() == 0)
            file.deleteFile();

        updateDisplay();
        return false;
    }

    // Adopted before updateDisplay so the display shows the new file's preset.
    adoptFile (file);
    updateDisplay();
    return true;
}

bool PresetComponent::openFile (const juce::File& file)
{
    auto opened = false;

    // A cancelled dialog or a missing file skips loading but still rescans.
    if (file.getFullPathName().isNotEmpty() && file.existsAsFile())
    {
        // A failed load returns at once, with no rescan and no display change.
        if (!loader.loadFromFile (file))
            return false;

        adoptFile (file);
        opened = true;
    }

    rescanAndRebuild();
    return opened;
}

void PresetComponent::adoptFile (const juce::File& file)
{
    if (isInsideUserFolder (file))
    {
        // A newly saved file has no record yet, so the folder is rescanned and the menu rebuilt to
        // give it one.
        if (!manager.isUserPresetFile (file))
        {
            manager.rescanUserPresets();
            rebuildMenu();
        }

        // Only files the scan lists are user presets; one it skips (another extension, hidden,
        // too deep) is treated like any file outside the folder.
        if (auto* record = manager.findUserPreset (file))
        {
            // Sets the record, then clears the mark, then the id.
            manager.setCurrentUserPreset (record);
            manager.clearModifiedMark();
            manager.setCurrentId (record->id);
            return;
        }
    }

    // Reached for files outside the user folder and for ones the scan did not list.
    manager.setLoosePreset (file);
}

bool PresetComponent::createPackFrom (const juce::File& folder)
{
    if (folder.getFullPathName().isEmpty())
        return false;

    // Only folders the manager knows can be packed.
    const auto* record = manager.findFolder (folder);

    if (record == nullptr)
        return false;

    launch (Chooser::savePackTo,
            [this, packedFolder = record->folder] (const juce::File& packFile) { writePack (packedFolder, packFile); });
    return true;
}

bool PresetComponent::writePack (const juce::File& folder, const juce::File& packFile)
{
    if (packFile.getFullPathName().isEmpty())
        return false;

    const auto* record = manager.findFolder (folder);
    // A cancelled save dialog or a folder no longer known yields false.
    return record != nullptr && createPresetPack (*record, packFile);
}

bool PresetComponent::importPack (const juce::File& packFile)
{
    if (packFile.getFullPathName().isEmpty())
    {
        updateDisplay();
        return false;
    }

    // Unpacks into the user folder; the rescan that follows runs whether or not unpacking
    // succeeded.
    const auto unpacked = unpackPresetPack (packFile, getUserFolder());
    rescanAndRebuild();
    return unpacked;
}

} // namespace qmrk_gui
