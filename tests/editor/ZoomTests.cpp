#include "EditorTestSupport.h"
#include "FuzzInputs.h"
#include "MenuOutline.h"

#include <algorithm>
#include <functional>
#include <limits>
#include <string>
#include <typeinfo>
#include <vector>

using namespace tw::test;

namespace
{
using Levels = std::vector<int>;
using R = juce::Rectangle<int>;
using RF = juce::Rectangle<float>;
using qmrk_gui::EditorZoom;
using qmrk_gui::UserSettings;

const R designSize (488, 340);

juce::Rectangle<int> primaryUserArea()
{
    const auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay();
    return display != nullptr ? display->userArea : R();
}

/** The levels the design offers on the main screen: 100 to 200 always, larger ones where the
    window of 488 x 340 times the level fits. */
Levels levelsForMainScreen (float hostScale = 1.0f)
{
    Levels levels { 100, 125, 150, 200 };
    const auto area = primaryUserArea();

    for (const auto level : { 250, 300 })
        if (488.0f * (float) level / 100.0f * hostScale <= (float) area.getWidth() &&
            340.0f * (float) level / 100.0f * hostScale <= (float) area.getHeight())
            levels.push_back (level);

    return levels;
}

bool isAmong (const Levels& levels, int level)
{
    return std::find (levels.begin(), levels.end(), level) != levels.end();
}

juce::KeyPress ctrlKey (int key, bool shift = false, juce::juce_wchar text = 0)
{
    const auto mods = juce::ModifierKeys::ctrlModifier | (shift ? juce::ModifierKeys::shiftModifier : 0);
    return juce::KeyPress (key, juce::ModifierKeys (mods), text);
}

bool writeText (const juce::File& file, const juce::MemoryBlock& bytes)
{
    return file.getParentDirectory().createDirectory().wasOk() &&
           file.replaceWithData (bytes.getData(), bytes.getSize());
}

juce::MemoryBlock bytesOf (const std::string& text)
{
    return juce::MemoryBlock (text.data(), text.size());
}

class Zoom : public EditorFixture
{
protected:
    qmrk_gui::PresetComponent& browser() { return bar().presetComponent; }

    juce::File settingsFile() const
    {
        return processor->getFileServer().getApplicationDataFolder().getChildFile ("Settings.xml");
    }

    int rememberedZoom() const
    {
        return UserSettings (processor->getFileServer().getApplicationDataFolder()).readZoomPercent();
    }

    void reopenEditor()
    {
        editor.reset();
        deliverPendingMessages();
        editor = std::make_unique<PluginEditor> (*processor);
    }

    /** The "Zoom" submenu's item for a level, from the browser's menu as the popup shows it. */
    juce::PopupMenu::Item* zoomItem (int level)
    {
        for (juce::PopupMenu::MenuItemIterator it (*browser().getRootMenu(), true); it.next();)
            if (it.getItem().itemID == qmrk_gui::PresetComponent::getZoomItemId (level))
                return &it.getItem();

        return nullptr;
    }

    std::vector<int> tickedLevels()
    {
        std::vector<int> ticked;

        for (juce::PopupMenu::MenuItemIterator it (*browser().getRootMenu(), true); it.next();)
            if (it.getItem().isTicked)
                ticked.push_back (qmrk_gui::PresetComponent::getZoomLevelOfItem (it.getItem().itemID));

        return ticked;
    }
};

/** A control of the editor and where the design puts it at 100 %, in window coordinates. */
struct Placed
{
    const char* name;
    juce::Component* component;
    R designBounds;
};

/** A window of JUCE's own around the editor with a title bar, as the standalone program shows it.
    It stays off the desktop: without a window manager JUCE's X11 code sets a property whose name
    (WM_PROTOCOLS) the server does not know yet, and Xlib's default answer to that error ends any
    process that is not a JUCE application. The real program's window is tested on a virtual
    screen (tests/desktop). */
struct OwnWindow
{
    explicit OwnWindow (PluginEditor& editor, int titleBarHeight = 26)
        : window ("Tanglewave", juce::Colours::black, 0, false)
    {
        window.setTitleBarHeight (titleBarHeight);
        window.setContentNonOwned (&editor, true);
    }

    ~OwnWindow() { window.clearContentComponent(); }

    juce::DocumentWindow window;
};

} // namespace

//==============================================================================
TEST (ZoomLevels, LargeLevelsAreOfferedOnlyWhereTheWindowFits)
{
    const struct
    {
        R area;
        float hostScale;
        Levels offered;
    } cases[] = {
        { R (1920, 1080), 1.0f, { 100, 125, 150, 200, 250, 300 } },
        { R (1280, 1024), 1.0f, { 100, 125, 150, 200, 250 } },      // 300 % is 1464 wide
        { R (1366, 728), 1.0f, { 100, 125, 150, 200 } },            // 250 % is 850 high
        { R (1464, 1020), 1.0f, { 100, 125, 150, 200, 250, 300 } }, // exactly the 300 % window
        { R (1463, 1020), 1.0f, { 100, 125, 150, 200, 250 } },
        { R (1464, 1019), 1.0f, { 100, 125, 150, 200, 250 } },
        { R (2560, 1440), 2.0f, { 100, 125, 150, 200 } }, // the host doubles everything
        { R (2560, 1440), 1.5f, { 100, 125, 150, 200, 250 } },
        { R (800, 600), 1.0f, { 100, 125, 150, 200 } },             // 100 to 200 % on any screen
        { R(), 1.0f, { 100, 125, 150, 200 } },                      // no screen known
        { R (1920, 1080), 0.0f, { 100, 125, 150, 200, 250, 300 } }, // an unusable host scale counts as 1
        { R (1920, 1080), std::numeric_limits<float>::quiet_NaN(), { 100, 125, 150, 200, 250, 300 } },
    };

    for (const auto& c : cases)
        EXPECT_EQ (EditorZoom::getOfferedLevels (designSize, c.hostScale, c.area), c.offered)
            << c.area.toString() << " at " << c.hostScale;
}

TEST (ZoomLevels, StepsGoToTheNeighbouringOfferedLevel)
{
    const Levels offered { 100, 125, 150, 200 };
    const struct
    {
        int current, direction, expected;
    } cases[] = {
        { 100, +1, 125 },
        { 125, +1, 150 },
        { 150, +1, 200 },
        { 200, +1, 200 },
        { 200, -1, 150 },
        { 125, -1, 100 },
        { 100, -1, 100 },
        { 150, 0, 150 },
        // A level this screen no longer offers steps to the nearest one that way, or stays.
        { 300, -1, 200 },
        { 300, +1, 300 },
    };

    for (const auto& c : cases)
        EXPECT_EQ (EditorZoom::step (offered, c.current, c.direction), c.expected)
            << c.current << " by " << c.direction;
}

TEST (ZoomLevels, AWindowMovesOntoTheScreenNoFurtherThanNeeded)
{
    using P = juce::Point<int>;
    const R screen (0, 0, 1024, 768);
    const R belowAPanel (0, 32, 1024, 736);
    const R rightScreen (1024, 0, 1280, 1024);

    const struct
    {
        const char* what;
        R window, area;
        P expected;
    } cases[] = {
        { "inside", R (100, 100, 610, 481), screen, P (100, 100) },
        { "touching every edge", R (0, 0, 1024, 768), screen, P (0, 0) },
        { "past the right edge", R (500, 100, 610, 481), screen, P (414, 100) },
        { "past the bottom", R (100, 400, 610, 481), screen, P (100, 287) },
        { "past both", R (900, 700, 610, 481), screen, P (414, 287) },
        { "left of and above the area", R (-50, -20, 610, 481), screen, P (0, 0) },
        { "under a panel at the top", R (100, 10, 610, 481), belowAPanel, P (100, 32) },
        { "past the bottom, below a panel", R (100, 400, 610, 481), belowAPanel, P (100, 287) },
        // Wider or higher than the area: the top-left corner, with the title bar, stays in it.
        { "wider than the area", R (300, 100, 1100, 481), screen, P (0, 100) },
        { "higher than the area", R (100, 300, 610, 800), screen, P (100, 0) },
        { "larger both ways", R (200, 200, 1464, 1046), screen, P (0, 0) },
        { "larger, below a panel", R (200, 200, 1464, 1046), belowAPanel, P (0, 32) },
        // On a second screen its own edges count.
        { "past a second screen's right edge", R (2000, 100, 610, 481), rightScreen, P (1694, 100) },
        { "past a second screen's left edge", R (1000, 100, 610, 481), rightScreen, P (1024, 100) },
    };

    for (const auto& c : cases)
        EXPECT_EQ (EditorZoom::getOnScreenPosition (c.window, c.area), c.expected) << c.what;
}

//==============================================================================
TEST (ZoomSettings, UnusableFilesReadAsTheStandardZoom)
{
    TempFolder folder;
    const auto appData = folder.get().getChildFile ("Quillmark").getChildFile ("Tanglewave_v1-0");
    const UserSettings settings (appData);
    ASSERT_EQ (settings.getFile(), appData.getChildFile ("Settings.xml"));

    std::string tooLarge = "<Settings zoom=\"150\"><!--";
    tooLarge.append (70000, 'x');
    tooLarge += "--></Settings>";
    std::string deep = "<Settings zoom=\"150\">";
    for (int i = 0; i < 100; ++i)
        deep += "<a>";
    for (int i = 0; i < 100; ++i)
        deep += "</a>";
    deep += "</Settings>";

    const struct
    {
        const char* what;
        std::string content;
        int expected;
    } cases[] = {
        { "valid", "<Settings zoom=\"150\"/>", 150 },
        { "valid with other settings", "<?xml version=\"1.0\"?>\n<Settings other=\"x\" zoom=\"300\"/>", 300 },
        { "empty file", "", 100 },
        { "not XML", "zoom=150", 100 },
        { "cut off", "<Settings zoom=\"150", 100 },
        { "unclosed", "<Settings zoom=\"150\">", 100 },
        { "another document", "<Tw10 zoom=\"150\"/>", 100 },
        { "no zoom", "<Settings/>", 100 },
        { "not a level", "<Settings zoom=\"175\"/>", 100 },
        { "below every level", "<Settings zoom=\"50\"/>", 100 },
        { "fraction", "<Settings zoom=\"150.5\"/>", 100 },
        { "exponent", "<Settings zoom=\"1.5e2\"/>", 100 },
        { "sign", "<Settings zoom=\"+150\"/>", 100 },
        { "negative", "<Settings zoom=\"-150\"/>", 100 },
        { "padded", "<Settings zoom=\" 150\"/>", 100 },
        { "word", "<Settings zoom=\"large\"/>", 100 },
        { "huge number", "<Settings zoom=\"99999999999999999999\"/>", 100 },
        { "malformed UTF-8", "<Settings zoom=\"150\" name=\"\xc0\xaf\"/>", 100 },
        { "zero byte", std::string ("<Settings zoom=\"150\"/>\0", 23), 100 },
        { "binary", std::string ("PROP\x7f\xff\xff\xff\x00\x01", 10), 100 },
        { "too large to be ours", tooLarge, 100 },
        // JUCE's parser never returns from this one: refused before it is parsed.
        { "processing instruction inside", "<Settings zoom=\"150\"><?pi?>text</Settings>", 100 },
        { "DTD", "<!DOCTYPE Settings [<!ENTITY z \"150\">]><Settings zoom=\"&z;\"/>", 100 },
        { "nested deeper than ours", deep, 100 },
    };

    EXPECT_EQ (settings.readZoomPercent(), 100) << "no file yet";

    for (const auto& c : cases)
    {
        ASSERT_TRUE (writeText (settings.getFile(), bytesOf (c.content))) << c.what;
        EXPECT_EQ (settings.readZoomPercent(), c.expected) << c.what;
    }

    // A folder with something in it where the file should be: neither read nor replaced.
    ASSERT_TRUE (settings.getFile().deleteFile());
    ASSERT_TRUE (writeText (settings.getFile().getChildFile ("keep.txt"), bytesOf ("mine")));
    EXPECT_EQ (settings.readZoomPercent(), 100);
    EXPECT_FALSE (settings.writeZoomPercent (150));
    EXPECT_EQ (settings.readZoomPercent(), 100);
    EXPECT_TRUE (settings.getFile().getChildFile ("keep.txt").existsAsFile());
}

// What the settings fuzzer kept: each reads as a level, and a level written over it reads back.
TEST (ZoomSettings, FuzzInputsReadAsALevelAndAreReplacedByAWrite)
{
    const auto inputs = fuzzInputs ("user_settings");
    ASSERT_FALSE (inputs.isEmpty());

    TempFolder folder;
    const UserSettings settings (folder.get());

    for (const auto& input : inputs)
    {
        ASSERT_TRUE (input.copyFileTo (settings.getFile())) << input.getFileName();
        EXPECT_TRUE (EditorZoom::isLevel (settings.readZoomPercent())) << input.getFileName();
        EXPECT_TRUE (settings.writeZoomPercent (150)) << input.getFileName();
        EXPECT_EQ (settings.readZoomPercent(), 150) << input.getFileName();
    }
}

TEST (ZoomSettings, WritingKeepsOtherSettingsAndReplacesGarbage)
{
    TempFolder folder;
    const UserSettings settings (folder.get());

    // Garbage is replaced by a document of ours.
    ASSERT_TRUE (writeText (settings.getFile(), bytesOf ("\x01\x02 not settings")));
    EXPECT_TRUE (settings.writeZoomPercent (125));
    EXPECT_EQ (settings.readZoomPercent(), 125);

    // Settings this version does not know survive a write.
    ASSERT_TRUE (writeText (settings.getFile(), bytesOf ("<Settings colour=\"green\" zoom=\"125\"/>")));
    EXPECT_TRUE (settings.writeZoomPercent (200));
    const auto document = juce::parseXML (settings.getFile());
    ASSERT_NE (document, nullptr);
    EXPECT_TRUE (document->hasTagName ("Settings"));
    EXPECT_EQ (document->getStringAttribute ("zoom"), "200");
    EXPECT_EQ (document->getStringAttribute ("colour"), "green");

    // Only levels are written.
    for (const auto invalid : { 0, 99, 175, 400, -150 })
    {
        EXPECT_FALSE (settings.writeZoomPercent (invalid)) << invalid;
        EXPECT_EQ (settings.readZoomPercent(), 200) << invalid;
    }

    // Another reader of the same file sees what was written.
    EXPECT_EQ (UserSettings (folder.get()).readZoomPercent(), 200);

    // Without an application-data folder nothing is remembered, and nothing fails.
    const UserSettings nowhere { juce::File() };
    EXPECT_EQ (nowhere.getFile(), juce::File());
    EXPECT_EQ (nowhere.readZoomPercent(), 100);
    EXPECT_FALSE (nowhere.writeZoomPercent (150));
}

//==============================================================================
TEST_F (Zoom, WithoutASettingsFileTheEditorOpensAtTheDesignSize)
{
    EXPECT_EQ (ed().getZoomPercent(), 100);
    EXPECT_EQ (ed().getBounds(), R (488, 340));
    EXPECT_FALSE (settingsFile().exists()) << "opening an editor writes nothing";
}

TEST_F (Zoom, TheWindowIsTheDesignSizeTimesTheZoom)
{
    const struct
    {
        int level, width, height;
    } cases[] = { { 125, 610, 425 },  { 150, 732, 510 },   { 200, 976, 680 },
                  { 250, 1220, 850 }, { 300, 1464, 1020 }, { 100, 488, 340 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.level);
        ASSERT_TRUE (ed().setZoomPercent (c.level));
        EXPECT_EQ (ed().getZoomPercent(), c.level);
        EXPECT_EQ (ed().getWidth(), c.width);
        EXPECT_EQ (ed().getHeight(), c.height);

        // One transform on the content at the design size; the window's own transform is the
        // host's and stays untouched.
        EXPECT_EQ (ed().getContent().getBounds(), R (488, 340));
        const auto scale = (float) c.level / 100.0f;
        EXPECT_EQ (ed().getContent().getTransform(), juce::AffineTransform::scale (scale));
        EXPECT_TRUE (ed().getTransform().isIdentity());
        EXPECT_EQ (ed().getContent().getBoundsInParent(), R (c.width, c.height));
    }

    // Values that are no level change nothing.
    ASSERT_TRUE (ed().setZoomPercent (150));
    for (const auto invalid : { 0, 99, 175, 400, -200 })
    {
        EXPECT_FALSE (ed().setZoomPercent (invalid)) << invalid;
        EXPECT_EQ (ed().getZoomPercent(), 150);
        EXPECT_EQ (ed().getBounds(), R (732, 510));
    }
}

TEST_F (Zoom, EveryControlScalesWithTheWindow)
{
    auto& main = ed().getMainGrid();
    auto& line = ed().getHintLine();
    auto& scroller = bar().presetScroller;

    // The design's places at 100 %: the rows of the window, the bar's items from the left, the
    // main grid's knobs and switches in their cells, the hint line's toggle and label.
    const Placed placed[] = {
        { "control bar", &bar(), R (10, 52, 478, 20) },
        { "undo", &bar().undoButton, R (10, 52, 20, 20) },
        { "redo", &bar().redoButton, R (30, 52, 20, 20) },
        { "preset browser", &bar().presetComponent, R (58, 52, 294, 20) },
        { "scroller left", &scroller.getLeftButton(), R (360, 52, 10, 20) },
        { "scroller right", &scroller.getRightButton(), R (380, 52, 10, 20) },
        { "reload", &bar().reloadButton, R (398, 52, 20, 20) },
        { "new", &bar().newButton, R (426, 52, 20, 20) },
        { "clear", &bar().clearButton, R (454, 52, 20, 20) },
        { "main grid", &main, R (10, 72, 468, 110) },
        { "mix knob", &controlOf (main.getSuite (0)), R (18, 80, 40, 40) },
        { "mix label", &labelOf (main.getSuite (0)), R (65, 72, 179, 55) },
        { "C|a switch", &controlOf (main.getSuite (1)), R (256, 84, 32, 32) },
        { "output gain knob", &controlOf (main.getSuite (2)), R (18, 134, 40, 40) },
        { "C|b switch", &controlOf (main.getSuite (3)), R (256, 138, 32, 32) },
        { "C|b label", &labelOf (main.getSuite (3)), R (299, 127, 179, 55) },
        { "info panel", &ed().getInfoComponent(), R (14, 76, 460, 102) },
        { "stage tabs", &tabs(), R (10, 182, 468, 110) },
        { "stage tab content", &tabs().chorusAGrid, R (11, 204, 466, 87) },
        { "hint line", &line, R (10, 292, 468, 24) },
        { "hint toggle", &line.getToggleSuite().button, R (10, 292, 24, 24) },
        { "hint text", &line.getToggleSuite().label, R (34, 292, 444, 24) },
        { "footer", &ed().getFooter(), R (10, 316, 468, 24) },
    };

    for (const auto level : EditorZoom::levels)
    {
        ASSERT_TRUE (ed().setZoomPercent (level));
        const auto scale = (float) level / 100.0f;

        for (const auto& p : placed)
        {
            SCOPED_TRACE (juce::String (p.name) + " at " + juce::String (level) + "%");
            const auto inWindow = ed().getLocalArea (p.component, p.component->getLocalBounds().toFloat());
            const auto expected = p.designBounds.toFloat() * scale;
            EXPECT_NEAR (inWindow.getX(), expected.getX(), 1.0e-3f);
            EXPECT_NEAR (inWindow.getY(), expected.getY(), 1.0e-3f);
            EXPECT_NEAR (inWindow.getWidth(), expected.getWidth(), 1.0e-3f);
            EXPECT_NEAR (inWindow.getHeight(), expected.getHeight(), 1.0e-3f);

            // Nothing is laid out anew: each keeps its design bounds inside the content.
            EXPECT_EQ (ed().getContent().getLocalArea (p.component, p.component->getLocalBounds()), p.designBounds);
        }
    }
}

TEST_F (Zoom, AClickReachesTheControlUnderItsDesignPoint)
{
    ed().setVisible (true); // hit-testing finds nothing in a hidden window
    auto& main = ed().getMainGrid();
    auto& line = ed().getHintLine();
    auto* content = &ed().getContent();

    const struct
    {
        juce::Point<float> designPoint; // in the window at 100 %
        juce::Component* control;
        bool exactly; // false: the control or a part of it
    } cases[] = {
        { { 20, 62 }, &bar().undoButton, true },
        { { 40, 62 }, &bar().redoButton, true },
        { { 200, 62 }, &bar().presetComponent, false }, // its own label lies on top
        { { 365, 62 }, &bar().presetScroller.getLeftButton(), true },
        { { 385, 62 }, &bar().presetScroller.getRightButton(), true },
        { { 408, 62 }, &bar().reloadButton, true },
        { { 436, 62 }, &bar().newButton, true },
        { { 464, 62 }, &bar().clearButton, true },
        { { 481, 62 }, &bar(), true }, // right of the clear button, still the bar
        { { 38, 100 }, &controlOf (main.getSuite (0)), true },
        { { 150, 100 }, &labelOf (main.getSuite (0)), false },
        { { 272, 100 }, &controlOf (main.getSuite (1)), true },
        { { 38, 154 }, &controlOf (main.getSuite (2)), true },
        { { 272, 154 }, &controlOf (main.getSuite (3)), true },
        { { 22, 304 }, &line.getToggleSuite().button, true },
        { { 200, 304 }, &line.getToggleSuite().label, false },
        // The bare background is the window's own, as it was before any zoom: a click there
        // gives it the keyboard focus for the shortcuts.
        { { 5, 200 }, &ed(), true },   // the margin left of every row
        { { 483, 150 }, &ed(), true }, // right of the main grid
    };

    for (const auto level : EditorZoom::levels)
    {
        ASSERT_TRUE (ed().setZoomPercent (level));
        const auto scale = (float) level / 100.0f;

        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.designPoint.toString() + " at " + juce::String (level) + "%");
            const auto windowPoint = (c.designPoint * scale).roundToInt();
            auto* under = ed().getComponentAt (windowPoint);
            ASSERT_NE (under, nullptr);
            EXPECT_TRUE (under == c.control || (!c.exactly && c.control->isParentOf (under)))
                << "found " << under->getName() << " (" << typeid (*under).name() << ")";

            // The event the window's peer would dispatch lands on the same control, at the same
            // design point in its own coordinates.
            const auto local = under->getLocalPoint (&ed(), windowPoint.toFloat());
            const auto expectedLocal = under->getLocalPoint (content, c.designPoint);
            EXPECT_NEAR (local.x, expectedLocal.x, 1.0f);
            EXPECT_NEAR (local.y, expectedLocal.y, 1.0f);
            EXPECT_TRUE (under->getLocalBounds().toFloat().contains (local));
        }
    }

    // The background between the rows tells no hint, whichever component holds it.
    for (auto* background : { (juce::Component*) &ed(), content })
        EXPECT_EQ (ed().getHintLine().getHintFor (background), qmrk_gui::HintTexts::get().defaultHint);
}

TEST_F (Zoom, IsRememberedForEveryEditorOfEveryInstance)
{
    ASSERT_TRUE (ed().setZoomPercent (150));

    // In the user's settings file beside the user-preset folder, in the application-data folder.
    const auto file = settingsFile();
    ASSERT_TRUE (file.existsAsFile());
    EXPECT_TRUE (file.isAChildOf (home.get()));
    EXPECT_TRUE (file.getSiblingFile ("Presets").isDirectory());
    EXPECT_EQ (file.getParentDirectory().getFileName(), "Tanglewave_v1-0");
    const auto document = juce::parseXML (file);
    ASSERT_NE (document, nullptr);
    EXPECT_EQ (document->getStringAttribute ("zoom"), "150");
    EXPECT_EQ (rememberedZoom(), 150) << "a fresh read of the file";

    // The next editor of this instance.
    reopenEditor();
    EXPECT_EQ (ed().getZoomPercent(), 150);
    EXPECT_EQ (ed().getBounds(), R (732, 510));
    EXPECT_EQ (ed().getContent().getTransform(), juce::AffineTransform::scale (1.5f));

    // An editor of another instance, also while this one's is open.
    PluginProcessor other;
    {
        PluginEditor otherEditor (other);
        EXPECT_EQ (otherEditor.getZoomPercent(), 150);
        EXPECT_EQ (otherEditor.getBounds(), R (732, 510));

        // The last choice wins for the editors opened after it; open ones keep theirs.
        ASSERT_TRUE (otherEditor.setZoomPercent (200));
        EXPECT_EQ (ed().getZoomPercent(), 150);
    }
    deliverPendingMessages();

    reopenEditor();
    EXPECT_EQ (ed().getZoomPercent(), 200);
    EXPECT_EQ (ed().getBounds(), R (976, 680));
}

TEST_F (Zoom, StaysOutOfTheHostStateAndThePresets)
{
    juce::MemoryBlock before, after;
    processor->getStateInformation (before);
    ASSERT_TRUE (ed().setZoomPercent (200));
    processor->getStateInformation (after);
    EXPECT_EQ (before, after);

    // A restored project or a loaded preset leaves the zoom alone.
    processor->setStateInformation (before.getData(), (int) before.getSize());
    deliverPendingMessages();
    EXPECT_EQ (ed().getZoomPercent(), 200);
    EXPECT_EQ (rememberedZoom(), 200);
}

TEST_F (Zoom, AnUnusableSettingOpensAtTheStandardZoom)
{
    const auto offered = levelsForMainScreen();
    const struct
    {
        const char* what;
        std::string content;
        int expected;
    } cases[] = {
        { "garbage", "\x89PNG\r\n\x1a\n garbage", 100 },
        { "not a level", "<Settings zoom=\"175\"/>", 100 },
        { "a level", "<Settings zoom=\"125\"/>", 125 },
        // The larger levels only where this screen offers them.
        { "250 %", "<Settings zoom=\"250\"/>", std::count (offered.begin(), offered.end(), 250) > 0 ? 250 : 100 },
        { "300 %", "<Settings zoom=\"300\"/>", std::count (offered.begin(), offered.end(), 300) > 0 ? 300 : 100 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        ASSERT_TRUE (writeText (settingsFile(), bytesOf (c.content)));
        reopenEditor();
        EXPECT_EQ (ed().getZoomPercent(), c.expected);
        EXPECT_EQ (ed().getWidth(), 488 * c.expected / 100);
        EXPECT_EQ (ed().getHeight(), 340 * c.expected / 100);
    }

    // An ignored setting stays in the file: another screen may offer it.
    ASSERT_TRUE (writeText (settingsFile(), bytesOf ("<Settings zoom=\"300\"/>")));
    reopenEditor();
    EXPECT_EQ (rememberedZoom(), 300);
}

//==============================================================================
TEST_F (Zoom, TheMenuAddsZoomAfterTheOptionsAndKeepsEveryOtherItem)
{
    const auto offered = levelsForMainScreen();
    ASSERT_EQ (ed().getOfferedZoomLevels(), offered);
    ASSERT_TRUE (ed().setZoomPercent (125));

    std::vector<std::string> expected {
        "[Options:]",    "4 New",         "3 Browse/Open...", "1 Save", "2 Save as...", "---", "Preset Pack Options >",
        "  6 Import...", "  5 Create...", "7 Show Info",      "Zoom >"
    };

    // Their ids lie below -1, apart from every command (1 to 9) and preset (10 and up).
    for (const auto level : offered)
        expected.push_back ("  " + std::to_string (-1000 - level) + " " + std::to_string (level) + "%" +
                            (level == 125 ? " (ticked)" : ""));

    expected.push_back ("---");
    EXPECT_EQ (outline (*browser().getRootMenu(), "Factory Presets:"), expected);

    // Every id in the whole menu is unique, and none of the zoom items' ids is a preset's.
    std::vector<int> ids;
    for (juce::PopupMenu::MenuItemIterator it (*browser().getRootMenu(), true); it.next();)
    {
        const auto id = it.getItem().itemID;

        if (id == 0)
            continue;

        EXPECT_EQ (std::count (ids.begin(), ids.end(), id), 0) << id;
        ids.push_back (id);

        const auto isZoom = qmrk_gui::PresetComponent::getZoomLevelOfItem (id) != 0;
        EXPECT_EQ (isZoom, id < -1) << id;
        EXPECT_FALSE (isZoom && processor->getPresetManager().isUserPresetId (id)) << id;
    }
    EXPECT_GT (ids.size(), 100u) << "the factory library is listed";

    // The browser still selects nothing, so its display text matches no item.
    EXPECT_EQ (browser().getSelectedId(), 0);
    EXPECT_EQ (tickedLevels(), std::vector<int> { 125 });
}

TEST_F (Zoom, ChoosingAZoomItemZoomsWithoutTouchingThePresets)
{
    auto& manager = processor->getPresetManager();
    auto& undo = processor->getModel().getUndoManager();
    undo.clearUndoHistory();
    const auto presetId = manager.getCurrentId();
    const auto text = browser().getText();
    ASSERT_EQ (text, "Default ");

    auto* item = zoomItem (150);
    ASSERT_NE (item, nullptr);
    ASSERT_NE (item->customCallback, nullptr);

    // The popup asks the item's own action, which answers that nothing was chosen: the box gets
    // no result, so nothing is selected and no preset command runs.
    EXPECT_FALSE (item->customCallback->menuItemTriggered());
    deliverPendingMessages();

    EXPECT_EQ (ed().getZoomPercent(), 150);
    EXPECT_EQ (ed().getBounds(), R (732, 510));
    EXPECT_EQ (tickedLevels(), std::vector<int> { 150 });
    EXPECT_EQ (rememberedZoom(), 150);
    EXPECT_EQ (browser().getText(), text);
    EXPECT_EQ (browser().getSelectedId(), 0);
    EXPECT_EQ (manager.getCurrentId(), presetId);
    EXPECT_FALSE (undo.canUndo());
    EXPECT_FALSE (ed().getInfoComponent().isVisible());

    // Stepping onto a zoom item with the box's arrow keys selects it: it zooms the same way and
    // the box shows the preset again.
    browser().setSelectedId (qmrk_gui::PresetComponent::getZoomItemId (125), juce::sendNotificationSync);
    EXPECT_EQ (ed().getZoomPercent(), 125);
    EXPECT_EQ (tickedLevels(), std::vector<int> { 125 });
    EXPECT_EQ (browser().getText(), text);
    EXPECT_EQ (browser().getSelectedId(), 0);
    EXPECT_EQ (manager.getCurrentId(), presetId);
    EXPECT_FALSE (undo.canUndo());

    // The preset commands and presets still work as before.
    browser().setSelectedId (qmrk_gui::PresetManager::showInfoCommandId, juce::sendNotificationSync);
    EXPECT_TRUE (ed().getInfoComponent().isVisible());
    EXPECT_EQ (ed().getZoomPercent(), 125);
}

TEST_F (Zoom, KeyboardShortcutsStepThroughTheOfferedLevels)
{
    const auto& shortcuts = PluginEditor::getShortcuts();
    EXPECT_EQ (shortcuts.zoomIn[0], ctrlKey ('+'));
    EXPECT_EQ (shortcuts.zoomIn[1], ctrlKey ('='));
    EXPECT_EQ (shortcuts.zoomIn[2], ctrlKey (juce::KeyPress::numberPadAdd));
    EXPECT_EQ (shortcuts.zoomOut[0], ctrlKey ('-'));
    EXPECT_EQ (shortcuts.zoomOut[1], ctrlKey (juce::KeyPress::numberPadSubtract));

    const auto offered = levelsForMainScreen();
    const juce::KeyPress zoomIns[] = {
        ctrlKey ('+', false, '+'), ctrlKey ('=', false, '='),
        ctrlKey ('+', true, '+'), // plus is shift and "=" on US keyboards
        ctrlKey ('=', true, '+'),  ctrlKey (juce::KeyPress::numberPadAdd),
    };
    const juce::KeyPress zoomOuts[] = { ctrlKey ('-', false, '-'), ctrlKey (juce::KeyPress::numberPadSubtract) };

    // Up through every offered level, then once more at the top.
    size_t expectedIndex = 0;
    for (size_t i = 0; i < offered.size(); ++i)
    {
        const auto& key = zoomIns[i % std::size (zoomIns)];
        EXPECT_TRUE (ed().keyPressed (key, &ed())) << key.getTextDescription();
        expectedIndex = std::min (expectedIndex + 1, offered.size() - 1);
        EXPECT_EQ (ed().getZoomPercent(), offered[expectedIndex]) << key.getTextDescription();
        EXPECT_EQ (ed().getWidth(), 488 * offered[expectedIndex] / 100);
        EXPECT_EQ (rememberedZoom(), offered[expectedIndex]);
    }

    // Down to 100 % and once more at the bottom.
    for (size_t i = 0; i < offered.size(); ++i)
    {
        const auto& key = zoomOuts[i % std::size (zoomOuts)];
        EXPECT_TRUE (ed().keyPressed (key, &ed())) << key.getTextDescription();
        expectedIndex = expectedIndex > 0 ? expectedIndex - 1 : 0;
        EXPECT_EQ (ed().getZoomPercent(), offered[expectedIndex]) << key.getTextDescription();
    }
    EXPECT_EQ (ed().getBounds(), R (488, 340));
    EXPECT_EQ (tickedLevels(), std::vector<int> { 100 });

    // Without ctrl, or with alt as well, these keys are not the editor's.
    for (const auto& key :
         { juce::KeyPress ('+'), juce::KeyPress ('-'),
           juce::KeyPress ('+', juce::ModifierKeys::ctrlModifier | juce::ModifierKeys::altModifier, 0) })
    {
        EXPECT_FALSE (ed().keyPressed (key, &ed())) << key.getTextDescription();
        EXPECT_EQ (ed().getZoomPercent(), 100);
    }
}

TEST_F (Zoom, TheHostsScaleAppliesOnTop)
{
    ed().setScaleFactor (1.5f);
    ASSERT_TRUE (ed().setZoomPercent (200));

    EXPECT_EQ (ed().getTransform(), juce::AffineTransform::scale (1.5f));
    EXPECT_EQ (ed().getContent().getTransform(), juce::AffineTransform::scale (2.0f));
    EXPECT_EQ (ed().getBounds(), R (976, 680));
    EXPECT_FLOAT_EQ (juce::Component::getApproximateScaleFactorForComponent (&bar()), 3.0f);

    // What fits the screen counts the host's scale in.
    EXPECT_EQ (ed().getOfferedZoomLevels(), levelsForMainScreen (1.5f));

    // The host's next scale leaves the user's zoom alone.
    ed().setScaleFactor (1.0f);
    EXPECT_EQ (ed().getZoomPercent(), 200);
    EXPECT_EQ (ed().getContent().getTransform(), juce::AffineTransform::scale (2.0f));
}

TEST_F (Zoom, IsDrawnAsVectorsAtTheZoomedSize)
{
    // The hint line as it reads with the mouse away, so both pictures show the same text.
    ed().getHintLine().stopPolling();
    ed().getHintLine().showHintFor (nullptr);

    const std::function<void (juce::Component&)> checkNoCache = [&] (juce::Component& c)
    {
        EXPECT_EQ (c.getCachedComponentImage(), nullptr) << c.getName() << " " << typeid (c).name();
        for (auto* child : c.getChildren())
            checkNoCache (*child);
    };
    checkNoCache (ed());

    // At 200 % the window is exactly what the design draws into a graphics context scaled by 2:
    // paths and glyphs rendered at the larger size, not a picture of 488 x 340 stretched.
    const auto designDrawnLarger = ed().createComponentSnapshot (ed().getLocalBounds(), true, 2.0f);
    const auto designDrawn = ed().createComponentSnapshot (ed().getLocalBounds(), true, 1.0f);
    ASSERT_TRUE (ed().setZoomPercent (200));
    const auto zoomed = ed().createComponentSnapshot (ed().getLocalBounds(), true, 1.0f);

    ASSERT_EQ (zoomed.getBounds(), designDrawnLarger.getBounds());
    ASSERT_EQ (zoomed.getBounds(), R (976, 680));

    auto differing = 0;
    auto differingFromStretched = 0;
    for (int y = 0; y < zoomed.getHeight(); ++y)
    {
        for (int x = 0; x < zoomed.getWidth(); ++x)
        {
            const auto a = zoomed.getPixelAt (x, y);
            const auto b = designDrawnLarger.getPixelAt (x, y);
            const auto stretched = designDrawn.getPixelAt (x / 2, y / 2);
            differing += a.getARGB() != b.getARGB() ? 1 : 0;
            differingFromStretched += a.getARGB() != stretched.getARGB() ? 1 : 0;
        }
    }

    EXPECT_EQ (differing, 0);
    // Text and curves have finer edges than doubled pixels would give.
    EXPECT_GT (differingFromStretched, 2000);
}

TEST_F (Zoom, AWindowOfItsOwnStaysOnTheScreenWhenTheZoomGrowsIt)
{
    OwnWindow own (ed());
    auto& window = own.window;
    const auto area = primaryUserArea();

    // The window's frame: its border and title bar around the editor.
    const auto frame = window.getContentComponentBorder();
    const auto windowSize = [&] (int level) {
        return juce::Point<int> (488 * level / 100 + frame.getLeftAndRight(),
                                 340 * level / 100 + frame.getTopAndBottom());
    };
    ASSERT_EQ (window.getBounds().getWidth(), windowSize (100).getX());
    ASSERT_EQ (window.getBounds().getHeight(), windowSize (100).getY());
    ASSERT_TRUE (area.getWidth() >= windowSize (100).getX() + 10 && area.getHeight() >= windowSize (100).getY() + 10)
        << area.toString();

    // In the bottom-right corner, 10 pixels from both edges; every level grows it to the right and
    // down. Where the window still fits it ends flush with those edges; where it does not, its
    // title bar goes to the area's top or left edge.
    window.setTopLeftPosition (area.getRight() - windowSize (100).getX() - 10,
                               area.getBottom() - windowSize (100).getY() - 10);

    for (const auto level : { 125, 150, 200, 250, 300 })
    {
        SCOPED_TRACE (level);
        ASSERT_TRUE (ed().setZoomPercent (level));
        const auto size = windowSize (level);
        const auto x = size.getX() <= area.getWidth() ? area.getRight() - size.getX() : area.getX();
        const auto y = size.getY() <= area.getHeight() ? area.getBottom() - size.getY() : area.getY();
        EXPECT_EQ (window.getBounds(), R (x, y, size.getX(), size.getY())) << "screen " << area.toString();
    }

    // Shrinking keeps it where it is, and so does growing where it fits.
    const auto place = window.getPosition();
    ASSERT_TRUE (ed().setZoomPercent (100));
    EXPECT_EQ (window.getBounds(), R (place.getX(), place.getY(), windowSize (100).getX(), windowSize (100).getY()));

    window.setTopLeftPosition (area.getX() + 20, area.getY() + 20);
    ASSERT_TRUE (ed().setZoomPercent (150));
    EXPECT_EQ (window.getBounds(),
               R (area.getX() + 20, area.getY() + 20, windowSize (150).getX(), windowSize (150).getY()));
}

TEST_F (Zoom, AHostsWindowIsTheHostsToPlace)
{
    const auto area = primaryUserArea();
    const juce::Point<int> corner (area.getRight() - 498, area.getBottom() - 350);

    // The plug-in formats show the editor in a plain component that the host's window embeds, or
    // on its own: either stays where the host put it, even past the screen's edge.
    const auto zoomAt = [&] (juce::Component& top)
    {
        top.setTopLeftPosition (corner);
        EXPECT_TRUE (ed().setZoomPercent (200));
        EXPECT_EQ (ed().getWidth(), 976);
        EXPECT_EQ (top.getPosition(), corner);
        EXPECT_TRUE (ed().setZoomPercent (100));
    };

    {
        SCOPED_TRACE ("in a holder");
        juce::Component holder;
        holder.setSize (488, 340);
        holder.addAndMakeVisible (ed());
        zoomAt (holder);
        holder.removeChildComponent (&ed());
    }
    {
        SCOPED_TRACE ("on its own");
        zoomAt (ed());
    }
}

TEST_F (Zoom, InAWindowOfItsOwnLevelsAreOfferedWhereTheWholeWindowFits)
{
    const auto area = primaryUserArea();
    ASSERT_TRUE (isAmong (levelsForMainScreen(), 250));

    // A title bar that leaves exactly room for the 250 % editor (1220 x 850) and the window's
    // border, then one pixel less.
    const auto border = OwnWindow (ed(), 0).window.getContentComponentBorder();
    const auto roomFor250 = area.getHeight() - 850 - border.getTopAndBottom();
    ASSERT_TRUE (area.getWidth() >= 1220 + border.getLeftAndRight() && roomFor250 > 0)
        << "the test screen must hold the 250 % window: " << area.toString();

    const struct
    {
        int titleBar;
        bool offers250;
    } cases[] = { { roomFor250, true }, { roomFor250 + 1, false } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.titleBar);
        OwnWindow own (ed(), c.titleBar);
        own.window.setTopLeftPosition (area.getTopLeft());

        const auto offered = ed().getOfferedZoomLevels();
        EXPECT_EQ (isAmong (offered, 250), c.offers250);
        ASSERT_GE (offered.size(), 4u);
        EXPECT_EQ (Levels (offered.begin(), offered.begin() + 4), (Levels { 100, 125, 150, 200 }));
    }
}
