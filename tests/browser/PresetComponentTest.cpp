/*
 * Tests the preset browser on the fixture of BrowserTestSupport.h: its menu layout and ids, the
 * label with its trailing mark, loading a chosen entry as one undo step, the "Zoom" submenu, and
 * its registration as the processor's display. Choices arrive as asynchronous notifications, so
 * most steps call deliverPendingMessages before checking, and dialogs are answered through
 * TestBrowser's pending callback. Several tests set a mark while a choice is still queued, or
 * destroy the browser with callbacks pending, to check that late messages neither swallow a choice
 * nor reach a browser that is gone.
 */
#include "BrowserTestSupport.h"

#include <thread>

namespace tw::test
{
TEST_F (BrowserTest, MenuHoldsCommandsFactoryTreeAndUniqueUserNames)
{
    // Listed before the factory library registers, so they take the ids 10 to 13.
    addUserFile ("HOWL.tw10");
    // User names are de-duplicated against factory names case-insensitively, as the expected
    // outline shows: "HOWL" clashes with the factory's "Howl" and becomes "HOWL (2)", and "wet"
    // becomes "Wet (2)".
    addUserFile ("wet.tw10");
    addUserFile ("wet_.tw10"); // "Wet " as a name
    addUserFile ("Live/low.tw10");
    ASSERT_TRUE (userFile ("Empty").createDirectory().wasOk());
    start();

    // Factory ids follow the order of library.rows(): the deepest category first and Root last, so
    // Default and Low take 18 and 19 although they head the factory list.
    const std::vector<std::string> expected {
        "[Options:]",
        "4 New",
        "3 Browse/Open...",
        "1 Save",
        "2 Save as...",
        "---",
        "Preset Pack Options >",
        "  6 Import...",
        "  5 Create...",
        "7 Show Info",
        "---",
        "[Factory Presets:]",
        "18 Default",
        "19 Low",
        "Guitar >",
        "  Clean >",
        "    Modulation >",
        "      14 Cowboy bebop",
        "      15 Down the well",
        "  Chords >",
        "    16 Wet",
        "Reverb >",
        "  17 Howl",
        "[User Presets:]",
        "10 HOWL (2)",
        "11 Wet (2)",
        "12 Wet (3)",
        "Empty >",
        "Live >",
        "  13 Low (2)",
    };
    EXPECT_EQ (menu(), expected);

    // Without a zoom control, nothing in any submenu is ticked.
    for (juce::PopupMenu::MenuItemIterator it (*browser->getRootMenu(), true); it.next();)
    {
        // JUCE disables a submenu without entries ("Empty").
        const auto* sub = it.getItem().subMenu.get();
        EXPECT_EQ (it.getItem().isEnabled, sub == nullptr || sub->getNumItems() > 0) << it.getItem().text;
        EXPECT_FALSE (it.getItem().isTicked) << it.getItem().text;
    }

    // A file gone since the scan is skipped, and its name is free again.
    ASSERT_TRUE (userFile ("wet.tw10").deleteFile());
    // Ids stay with their files, so 12 keeps its id but takes the freed suffix "(2)".
    browser->rebuildMenu();
    EXPECT_FALSE (contains (menu(), "11 Wet (2)"));
    EXPECT_TRUE (contains (menu(), "12 Wet (2)"));
}

TEST_F (BrowserTest, DisplayTextFollowsTheCurrentPresetAndItsMark)
{
    addUserFile ("my_lead.tw10");
    start();
    const auto lead = userFile ("my_lead.tw10");

    // Each step acts and then checks the label: the preset name plus one last character, '*' while
    // modified and a space otherwise; "my_lead.tw10" shows as "My lead".
    const struct
    {
        const char* what;
        std::function<void()> act;
        std::string text;
    } steps[] = {
        { "after start", [] {}, "Default " },
        { "parameter moved", [&] { processor.setPlain ("Mix", 0.9f); }, "Default*" },
        { "factory preset chosen", [&] { pick (factoryId ("Howl")); }, "Howl " },
        { "user preset chosen", [&] { pick (userId (lead)); }, "My lead " },
        { "user preset moved", [&] { processor.setPlain ("PLayers", 9.0f); }, "My lead*" },
        { "nothing known current",
          [&]
          {
              // With no current user preset and the New command as the current id, the display
              // shows "*New" and keeps the mark already set by the previous step.
              manager->setCurrentUserPreset (nullptr);
              manager->setCurrentId (Manager::newCommandId);
              browser->updateDisplay();
          },
          "*New*" },
        { "mark cleared", [&] { manager->clearModifiedMark(); }, "*New " },
    };

    for (const auto& step : steps)
    {
        step.act();
        EXPECT_EQ (label(), step.text) << step.what;
        // The text matches no item, so nothing is selected and any entry can be chosen again.
        EXPECT_EQ (browser->getSelectedId(), 0) << step.what;
    }
}

TEST_F (BrowserTest, ChoosingAPresetLoadsItAsOneUndoStepEveryTime)
{
    addUserFile ("mine.tw10", 0.66f);
    start();
    const auto mine = userId (userFile ("mine.tw10"));
    const auto howl = factoryId ("Howl");

    const struct
    {
        int id;
        float mix;
        std::string text;
    } choices[] = {
        { howl, BrowserLibrary::mixOf (3), "Howl " },
        { howl, BrowserLibrary::mixOf (3), "Howl " }, // the same entry again loads again
        { mine, 0.66f, "Mine " },
        { mine, 0.66f, "Mine " },
    };

    for (const auto& c : choices)
    {
        // Each round starts from a moved Mix and an empty history, so a single undo must bring
        // back exactly 0.02.
        processor.setPlain ("Mix", 0.02f);
        processor.undo.clearUndoHistory();
        pick (c.id);

        EXPECT_FLOAT_EQ (processor.getPlain ("Mix"), c.mix) << c.text;
        EXPECT_EQ (manager->getCurrentId(), c.id);
        // Only a user preset becomes the current user preset; a factory choice leaves it null.
        EXPECT_EQ (manager->getCurrentUserPreset(), c.id == mine ? manager->getUserPreset (mine) : nullptr);
        EXPECT_FALSE (processor.isModified());
        EXPECT_EQ (label(), c.text);

        // The load is the one step in the history.
        ASSERT_TRUE (processor.undo.undo()) << c.text;
        EXPECT_FLOAT_EQ (processor.getPlain ("Mix"), 0.02f) << c.text;
        EXPECT_FALSE (processor.undo.canUndo()) << c.text;
    }
}

TEST_F (BrowserTest, APresetThatFailsToLoadChangesNothing)
{
    addUserFile ("broken.tw10");
    start();
    const auto broken = userFile ("broken.tw10");
    const auto brokenId = userId (broken);
    // Overwritten after the scan, so the menu still lists the file while loading it fails.
    ASSERT_TRUE (writeBytes (broken, processor.getBlob())); // not scrambled: refused

    processor.setPlain ("Mix", 0.31f);
    const auto before = manager->getCurrentId();
    pick (brokenId);

    // The failed load leaves the current id, the modified state, Mix and the label as they were.
    EXPECT_EQ (manager->getCurrentId(), before);
    EXPECT_EQ (manager->getCurrentUserPreset(), nullptr);
    EXPECT_TRUE (processor.isModified());
    EXPECT_FLOAT_EQ (processor.getPlain ("Mix"), 0.31f);
    EXPECT_EQ (label(), "Default*");
}

TEST_F (BrowserTest, SetModifiedEditsOnlyTheLastCharacter)
{
    start();

    // Worked cases: trailing spaces and a trailing mark give way to one mark character, so "Spaced
    // " becomes "Spaced*" and "" becomes "*", while the leading '*' of "*New " stays.
    const struct
    {
        const char* shown;
        bool modified;
        const char* result;
    } cases[] = {
        { "Default ", true, "Default*" }, { "Default*", false, "Default " },
        { "Default*", true, "Default*" }, { "Default ", false, "Default " },
        { "*New ", true, "*New*" },       { "*New*", false, "*New " },
        { "Spaced   ", true, "Spaced*" }, { "", true, "*" },
    };

    for (const auto& c : cases)
    {
        browser->setText (c.shown, juce::dontSendNotification);
        browser->setModified (c.modified);
        EXPECT_EQ (label(), c.result) << c.shown << " " << c.modified;
    }
}

TEST_F (BrowserTest, SelectNewShowsNewAndWithANotificationLoadsTheDefault)
{
    start();
    pick (factoryId ("Howl"));

    // Without a notification only the text changes: no id is selected and Howl's values stay
    // loaded.
    browser->selectNew (juce::dontSendNotification);
    deliverPendingMessages();
    EXPECT_EQ (label(), "New ");
    EXPECT_EQ (browser->getSelectedId(), 0);
    EXPECT_EQ (manager->getCurrentId(), factoryId ("Howl"));
    EXPECT_FLOAT_EQ (processor.getPlain ("Mix"), BrowserLibrary::mixOf (3));

    // The mark still follows the processor while "New" is shown.
    processor.setPlain ("Mix", 0.07f);
    EXPECT_EQ (label(), "New*");

    browser->selectNew (juce::sendNotificationAsync);
    // Right after the call the text is "New" with no mark character; Default is loaded only when
    // the queued notification is delivered.
    EXPECT_EQ (label(), "New");
    deliverPendingMessages();
    EXPECT_EQ (manager->getCurrentId(), factoryId ("Default"));
    EXPECT_FLOAT_EQ (processor.getPlain ("Mix"), BrowserLibrary::mixOf (4));
    EXPECT_EQ (label(), "Default ");
}

TEST_F (BrowserTest, UndoingALoadShowsNewAndNewStillLoadsTheDefault)
{
    start();
    processor.setPlain ("Mix", 0.05f);
    pick (factoryId ("Howl"));
    // Undoing the load brings back Mix 0.05 and the modified state, and the browser no longer
    // names Howl.
    ASSERT_TRUE (processor.undo.undo());
    deliverPendingMessages();
    EXPECT_EQ (label(), "New*"); // the undone load restored the modified state before it
    EXPECT_FLOAT_EQ (processor.getPlain ("Mix"), 0.05f);

    browser->selectNew (juce::sendNotificationAsync);
    deliverPendingMessages();
    EXPECT_FLOAT_EQ (processor.getPlain ("Mix"), BrowserLibrary::mixOf (4));
    // Loading the default through New is itself an undoable step.
    EXPECT_TRUE (processor.undo.canUndo());
    EXPECT_EQ (label(), "Default ");
}

TEST_F (BrowserTest, AMarkArrivingBeforeAChosenEntryIsHandledDoesNotSwallowIt)
{
    start();
    pick (factoryId ("Howl"));

    const struct
    {
        const char* what;
        std::function<void()> choose;
        int expectedId;
    } cases[] = {
        { "menu entry", [&] { browser->setSelectedId (factoryId ("Low"), juce::sendNotificationAsync); },
          factoryId ("Low") },
        { "New", [&] { browser->selectNew (juce::sendNotificationAsync); }, factoryId ("Default") },
    };

    for (const auto& c : cases)
    {
        // The choice is queued first and the mark set afterwards, so the mark reaches the browser
        // before the choice is handled; the choice must still load and clear the mark.
        c.choose();
        processor.setModifiedAndNotify (true); // the processor's timer, before the selection is handled
        deliverPendingMessages();
        EXPECT_EQ (manager->getCurrentId(), c.expectedId) << c.what;
        EXPECT_FALSE (processor.isModified()) << c.what;
        // A cleared mark leaves a space as the label's last character.
        EXPECT_EQ (browser->getText().getLastCharacter(), ' ') << c.what;
    }
}

TEST_F (BrowserTest, AMarkFromAnotherThreadReachesTheLabelOnTheMessageThread)
{
    start();

    std::thread audio (
        [this]
        {
            // setModified on the registered display is called from this thread, and only when
            // setModifiedFlag returns true.
            if (processor.setModifiedFlag (true))
                if (auto* display = processor.display.load())
                    display->setModified (true);
        });
    audio.join();

    // A mark set off the message thread leaves the label alone until the message queue runs.
    EXPECT_EQ (label(), "Default ");
    deliverPendingMessages();
    EXPECT_EQ (label(), "Default*");
}

TEST_F (BrowserTest, ShowInfoCallsTheEditorBack)
{
    start();
    int shown = 0;

    pick (Manager::showInfoCommandId); // no callback set: nothing happens
    browser->onShowInfo = [&] { ++shown; };
    pick (Manager::showInfoCommandId);

    // Only the second pick, made once onShowInfo is set, counts, and the command neither changes
    // the label nor loads a preset.
    EXPECT_EQ (shown, 1);
    EXPECT_EQ (label(), "Default ");
    EXPECT_EQ (manager->getCurrentId(), factoryId ("Default"));
}

namespace
{
/** The editor's side of the "Zoom" submenu: what it offers and what the user chose. */
struct FakeZoom : qmrk_gui::ZoomControl
{
    std::vector<int> getOfferedZoomLevels() const override { return offered; }
    int getZoomPercent() const override { return current; }
    void chooseZoom (int percent) override
    {
        // Records every choice in order so tests can tell whether a queued choice arrived.
        chosen.push_back (percent);
        current = percent;
    }

    std::vector<int> offered { 100, 125, 150, 200 };
    int current = 100;
    std::vector<int> chosen;
};

// The iterator's second argument makes it descend into submenus, so ticked items of the "Zoom"
// submenu are found from the root menu.
std::vector<int> tickedIds (const juce::PopupMenu& menu)
{
    std::vector<int> ids;

    for (juce::PopupMenu::MenuItemIterator it (menu, true); it.next();)
        if (it.getItem().isTicked)
            ids.push_back (it.getItem().itemID);

    return ids;
}

// The pointer refers to an item inside menu itself, not a copy, so its customCallback can be
// triggered directly.
juce::PopupMenu::Item* findItem (juce::PopupMenu& menu, int id)
{
    for (juce::PopupMenu::MenuItemIterator it (menu, true); it.next();)
        if (it.getItem().itemID == id)
            return &it.getItem();

    return nullptr;
}
} // namespace

TEST_F (BrowserTest, ZoomSubmenuFollowsItsControlAndLeavesEverythingElseAlone)
{
    // A user folder that happens to share the submenu's title.
    addUserFile ("Zoom/near.tw10");
    start();
    // A user folder already yields a "Zoom >" line, so the tests compare whole outlines against
    // this baseline rather than look for that line.
    const auto withoutZoom = menu();
    ASSERT_TRUE (contains (withoutZoom, "Zoom >"));

    FakeZoom zoom;
    zoom.current = 125;
    browser->setZoomControl (&zoom);

    // Builds the expected outline by inserting the "Zoom >" submenu right after "7 Show Info";
    // item ids are minus (1000 + percent), so 125% is -1125.
    const auto withZoom = [&] (std::vector<std::string> items)
    {
        auto lines = withoutZoom;
        items.insert (items.begin(), "Zoom >");
        lines.insert (std::find (lines.begin(), lines.end(), "7 Show Info") + 1, items.begin(), items.end());
        return lines;
    };

    // Right after "Show Info", ids far below every command and preset id.
    EXPECT_EQ (menu(), withZoom ({ "  -1100 100%", "  -1125 125% (ticked)", "  -1150 150%", "  -1200 200%" }));
    EXPECT_EQ (tickedIds (*browser->getRootMenu()), std::vector<int> { -1125 });

    // Another screen, another level: the submenu follows, the user folder "Zoom" stays as it was.
    zoom.offered = { 100, 125, 150, 200, 250 };
    zoom.current = 250;
    // refreshZoomMenu reads the offered levels and the current level from the control again.
    browser->refreshZoomMenu();
    EXPECT_EQ (menu(),
               withZoom ({ "  -1100 100%", "  -1125 125%", "  -1150 150%", "  -1200 200%", "  -1250 250% (ticked)" }));
    EXPECT_EQ (tickedIds (*browser->getRootMenu()), std::vector<int> { -1250 });

    // Choosing an item runs its own action once the menu has gone; the menu reports no result,
    // so nothing is selected and nothing is loaded.
    processor.undo.clearUndoHistory();
    const auto presetId = manager->getCurrentId();
    auto* item = findItem (*browser->getRootMenu(), -1150);
    ASSERT_NE (item, nullptr);
    ASSERT_NE (item->customCallback, nullptr);
    // Triggering returns false, so the menu reports no result; the choice is queued and reaches
    // chooseZoom only once messages are delivered.
    EXPECT_FALSE (item->customCallback->menuItemTriggered());
    EXPECT_TRUE (zoom.chosen.empty());
    deliverPendingMessages();
    EXPECT_EQ (zoom.chosen, std::vector<int> { 150 });
    EXPECT_EQ (tickedIds (*browser->getRootMenu()), std::vector<int> { -1150 });
    EXPECT_EQ (label(), "Default ");
    EXPECT_EQ (browser->getSelectedId(), 0);
    EXPECT_EQ (manager->getCurrentId(), presetId);
    // No undo step was added: a zoom choice changes no parameter.
    EXPECT_FALSE (processor.undo.canUndo());

    // Without the control the menu is the one it was.
    browser->setZoomControl (nullptr);
    EXPECT_EQ (menu(), withoutZoom);
    EXPECT_TRUE (tickedIds (*browser->getRootMenu()).empty());

    // A choice still on its way when the browser goes reaches nobody.
    browser->setZoomControl (&zoom);
    item = findItem (*browser->getRootMenu(), -1200);
    ASSERT_NE (item, nullptr);
    item->customCallback->menuItemTriggered();
    browser.reset();
    deliverPendingMessages();
    // zoom outlives the browser, so chooseZoom would have recorded 200 here had the queued call
    // run.
    EXPECT_EQ (zoom.chosen, std::vector<int> { 150 });
}

TEST_F (BrowserTest, IsTheDisplayOnlyWhileItExists)
{
    start();
    EXPECT_EQ (processor.display.load(), browser.get());

    // Another browser registered meanwhile stays registered when the first one goes.
    auto second = std::make_unique<TestBrowser> (lnf, *manager);
    EXPECT_EQ (processor.display.load(), second.get());
    browser.reset();
    EXPECT_EQ (processor.display.load(), second.get());
    // Only the browser still registered clears display when it is destroyed.
    second.reset();
    EXPECT_EQ (processor.display.load(), nullptr);
}

TEST_F (BrowserTest, DestroyingWithMarksAndADialogPendingIsSafe)
{
    start();
    const auto chosen = userFile ("late.tw10");

    // A dialog open, a mark handed over from another thread, a chosen entry not yet handled and
    // a mark deferred behind it.
    pick (Manager::saveAsCommandId);
    // A copy of the Save-as callback, kept to answer the dialog after the browser is gone.
    auto lateAnswer = browser->pending;
    ASSERT_NE (lateAnswer, nullptr);

    // A mark set from another thread is handed to the message thread, as in the earlier thread
    // test.
    std::thread ([this] { browser->setModified (true); }).join();
    browser->setSelectedId (factoryId ("Low"), juce::sendNotificationAsync);
    browser->setModified (true);

    browser.reset();
    EXPECT_EQ (processor.display.load(), nullptr);

    processor.setModifiedAndNotify (false);
    processor.setModifiedAndNotify (true); // nobody to tell any more
    deliverPendingMessages();
    // The late answer writes nothing: late.tw10 is never created.
    lateAnswer (chosen);
    EXPECT_FALSE (chosen.exists());
    // The queued choice of Low was dropped with the browser, so Default stays current.
    EXPECT_EQ (manager->getCurrentId(), factoryId ("Default"));
}

} // namespace tw::test
