/*
 * Checks the editor's fixed 488 × 340 layout at the standard zoom. It covers each row's exact
 * bounds, every widget hanging off one content component, and the link texts and colours. It also
 * covers the control bar's placement at its natural width and a cramped one, its child order, the
 * stage tabs' starting state and frame, the hint line, and the info panel coming to the front.
 * Pixel checks render components into transparent ARGB images and compare sampled colours with
 * palette entries. isOutline tolerates antialiased edges.
 */
#include "EditorTestSupport.h"
#include "Palette.h"

using namespace tw::test;

namespace
{
using Layout = EditorFixture;
using R = juce::Rectangle<int>;

using namespace tw::test::palette;

/** Mostly covered by the outline colour (antialiased edges lose a little). */
bool isOutline (juce::Colour c)
{
    // Needs alpha above 0xc0 and green and blue within 7 of the outline's, but checks red against
    // a fixed bound below 8 rather than the outline's red.
    return c.getAlpha() > 0xc0 && std::abs (c.getGreen() - outline.getGreen()) < 8 &&
           std::abs (c.getBlue() - outline.getBlue()) < 8 && c.getRed() < 8;
}

juce::Image paint (juce::Component& component)
{
    // Cleared to transparent, so any pixel the component leaves unpainted reads alpha 0.
    juce::Image image (juce::Image::ARGB, component.getWidth(), component.getHeight(), true);
    juce::Graphics g (image);
    component.paintEntireComponent (g, false);
    return image;
}

} // namespace

TEST_F (Layout, TheWindowIsFixedAt488By340WithItsRowsInPlace)
{
    EXPECT_EQ (ed().getWidth(), 488);
    EXPECT_EQ (ed().getHeight(), 340);
    // withWidth (0) compares only position and height, because a link's width follows its text;
    // the next check asks only that it be wider than 20.
    EXPECT_EQ (ed().getCompanyLink().getBounds().withWidth (0), R (10, 4, 0, 21));
    EXPECT_EQ (ed().getProductLink().getBounds().withWidth (0), R (10, 25, 0, 21));
    EXPECT_GT (ed().getCompanyLink().getWidth(), 20);
    // The rows stack without gaps: bar 52 + 20 = 72, grid to 182, tabs to 292, hint line to 316,
    // footer to 340, the window height. The bar alone is 478 wide and so reaches the right edge at
    // 488.
    EXPECT_EQ (bar().getBounds(), R (10, 52, 478, 20));
    EXPECT_EQ (ed().getMainGrid().getBounds(), R (10, 72, 468, 110));
    // The info panel sits 4 pixels inside the main grid on every side: 10 + 4 = 14, 72 + 4 = 76,
    // 468 − 8 = 460, 110 − 8 = 102.
    EXPECT_EQ (ed().getInfoComponent().getBounds(), R (14, 76, 460, 102));
    EXPECT_EQ (tabs().getBounds(), R (10, 182, 468, 110));
    EXPECT_EQ (ed().getHintLine().getBounds(), R (10, 292, 468, 24));
    EXPECT_EQ (ed().getFooter().getBounds(), R (10, 316, 468, 24));

    // Every widget lies in the one content component, which covers the window at the standard zoom.
    auto& content = ed().getContent();
    ASSERT_EQ (ed().getNumChildComponents(), 1);
    EXPECT_EQ (ed().getChildComponent (0), &content);
    EXPECT_EQ (content.getBounds(), R (0, 0, 488, 340));
    EXPECT_TRUE (content.getTransform().isIdentity());
    EXPECT_TRUE (content.isVisible());

    // The casts give the initializer list a single element type.
    for (auto* child : { (juce::Component*) &ed().getCompanyLink(), (juce::Component*) &ed().getProductLink(),
                         (juce::Component*) &bar(), (juce::Component*) &ed().getMainGrid(), (juce::Component*) &tabs(),
                         (juce::Component*) &ed().getHintLine(), (juce::Component*) &ed().getFooter() })
    {
        EXPECT_EQ (child->getParentComponent(), &content);
        EXPECT_TRUE (child->isVisible());
    }

    EXPECT_EQ (ed().getInfoComponent().getParentComponent(), &content);
    // The info panel is built in place but stays hidden until the Show Info command.
    EXPECT_FALSE (ed().getInfoComponent().isVisible());
    EXPECT_TRUE (ed().getWantsKeyboardFocus());
}

TEST_F (Layout, HeaderAndFooterLinksPointAtTheMakersPages)
{
    const juce::String query = "?utm_source=tanglewave&utm_medium=app&utm_campaign=app_general&utm_id=0001";
    EXPECT_EQ (ed().getCompanyLink().getButtonText(), "Quillmark");
    EXPECT_EQ (ed().getProductLink().getButtonText(), "Tanglewave v1.0");
    EXPECT_EQ (ed().getCompanyLink().getURL().toString (true), "https://quillmark.example/" + query);
    EXPECT_EQ (ed().getProductLink().getURL().toString (true), "https://quillmark.example/tanglewave/" + query);

    auto& footer = ed().getFooter();
    EXPECT_EQ (footer.getLink (0)->getButtonText(), "Help");
    EXPECT_EQ (footer.getLink (1)->getButtonText(), " // Share Music");
    EXPECT_EQ (footer.getLink (0)->getURL().toString (true), "https://quillmark.example/support/" + query);
    EXPECT_EQ (footer.getLink (1)->getURL().toString (true), "https://quillmark.example/share-music/" + query);

    const auto& lnf = ed().getEditorLookAndFeel();
    // The two header links differ in colour: accent for the first, outline for the second.
    EXPECT_EQ (ed().getCompanyLink().findColour (juce::HyperlinkButton::textColourId), lnf.accentColour);
    EXPECT_EQ (ed().getProductLink().findColour (juce::HyperlinkButton::textColourId), lnf.outlineColour);
}

TEST_F (Layout, ControlBarAt478By20)
{
    // 464 = 20 + 20 + 8 + 294 + 8 + 30 + 8 + 20 + 8 + 20 + 8 + 20, with an 8-pixel gap after redo
    // and before each later item. At 478 wide, the last 14 pixels stay empty.
    EXPECT_EQ (bar().getNaturalWidth(), 464);
    EXPECT_EQ (bar().undoButton.getBounds(), R (0, 0, 20, 20));
    EXPECT_EQ (bar().redoButton.getBounds(), R (20, 0, 20, 20));
    EXPECT_EQ (bar().presetComponent.getBounds(), R (48, 0, 294, 20));
    EXPECT_EQ (bar().presetScroller.getBounds(), R (350, 0, 30, 20));
    EXPECT_EQ (bar().reloadButton.getBounds(), R (388, 0, 20, 20));
    EXPECT_EQ (bar().newButton.getBounds(), R (416, 0, 20, 20));
    EXPECT_EQ (bar().clearButton.getBounds(), R (444, 0, 20, 20));
}

TEST_F (Layout, ControlBarAt100By20GivesTheRightItemsWhatRemains)
{
    // At 100 wide the preset box starts at 48 and takes the rest, 100 − 48 = 52, so every item
    // after it gets zero width but keeps the bar's height.
    bar().setSize (100, 20);
    EXPECT_EQ (bar().undoButton.getBounds(), R (0, 0, 20, 20));
    EXPECT_EQ (bar().redoButton.getBounds(), R (20, 0, 20, 20));
    EXPECT_EQ (bar().presetComponent.getBounds(), R (48, 0, 52, 20));

    for (auto* c : { (juce::Component*) &bar().presetScroller, (juce::Component*) &bar().reloadButton,
                     (juce::Component*) &bar().newButton, (juce::Component*) &bar().clearButton })
    {
        EXPECT_EQ (c->getWidth(), 0) << c->getName();
        EXPECT_EQ (c->getHeight(), 20) << c->getName();
    }
}

TEST_F (Layout, ControlBarButtonsAndChildOrder)
{
    const std::pair<juce::Component*, const char*> names[] = { { &bar().newButton, "NewButton" },
                                                               { &bar().undoButton, "UndoButton" },
                                                               { &bar().redoButton, "RedoButton" },
                                                               { &bar().reloadButton, "ReloadButton" },
                                                               { &bar().clearButton, "ClearButton" } };
    for (const auto& [button, name] : names)
        EXPECT_EQ (button->getName(), name);

    // Child order differs from the order on screen. The preset box comes first and the scroller
    // last, and later children are painted above earlier ones.
    const juce::Component* order[] = { &bar().presetComponent, &bar().newButton,    &bar().undoButton,
                                       &bar().redoButton,      &bar().reloadButton, &bar().clearButton,
                                       &bar().presetScroller };
    ASSERT_EQ (bar().getNumChildComponents(), 7);
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ (bar().getChildComponent (i), order[i]) << i;
}

TEST_F (Layout, StageTabsStartOnTheFirstChorusTab)
{
    auto& bar = tabs().getTabbedButtonBar();
    EXPECT_EQ (tabs().getTabNames(), juce::StringArray ({ "C|a", "C|b", "Dr", "P", "Tx" }));
    EXPECT_EQ (tabs().getCurrentTabIndex(), 0);
    EXPECT_EQ (tabs().getCurrentContentComponent(), &tabs().chorusAGrid);
    EXPECT_EQ (tabs().getTabBarDepth(), 22);
    EXPECT_EQ (bar.getOrientation(), juce::TabbedButtonBar::TabsAtTop);
    EXPECT_EQ (&tabs().getLookAndFeel(), &ed().getEditorLookAndFeel());
    // Content sits 1 pixel in from the sides and bottom under the 22-pixel tab bar: 468 − 2 = 466,
    // 110 − 22 − 1 = 87.
    EXPECT_EQ (tabs().chorusAGrid.getBounds(), R (1, 22, 466, 87));

    EXPECT_EQ (tabs().getTabContentComponent (2), &tabs().driverGrid);
    EXPECT_EQ (tabs().getTabContentComponent (3), &tabs().phaserGrid);
    EXPECT_EQ (tabs().getTabContentComponent (4), &tabs().textureGrid);
    EXPECT_EQ (tabs().driverGrid.getNumSuites(), 2);
    EXPECT_NE (dynamic_cast<qmrk_gui::ToggleButtonSuite*> (tabs().textureGrid.getSuite (0)), nullptr);
    EXPECT_NE (dynamic_cast<qmrk_gui::SliderSuite*> (tabs().textureGrid.getSuite (1)), nullptr);
    EXPECT_NE (dynamic_cast<qmrk_gui::ToggleButtonSuite*> (tabs().textureGrid.getSuite (2)), nullptr);

    // Switching tabs shows another grid; the grids stay owned by the panel.
    tabs().setCurrentTabIndex (3);
    EXPECT_EQ (tabs().getCurrentContentComponent(), &tabs().phaserGrid);
    EXPECT_TRUE (tabs().phaserGrid.isVisible());
    EXPECT_FALSE (tabs().chorusAGrid.isVisible());
}

TEST_F (Layout, StageTabsFrameHasThreeRoundedCornersAndASharpTopLeft)
{
    juce::Image image (juce::Image::ARGB, 468, 110, true);
    {
        juce::Graphics g (image);
        // Calls paint alone, so the tab buttons and content, which are children, are not drawn;
        // the image holds only the frame, whose top edge lies at the tab-bar depth, y = 22.
        tabs().paint (g);
    }

    EXPECT_TRUE (isOutline (image.getPixelAt (234, 22))) << "top edge";
    EXPECT_TRUE (isOutline (image.getPixelAt (234, 109))) << "bottom edge";
    EXPECT_TRUE (isOutline (image.getPixelAt (0, 60))) << "left edge";
    EXPECT_TRUE (isOutline (image.getPixelAt (467, 60))) << "right edge";
    EXPECT_TRUE (isOutline (image.getPixelAt (0, 22))) << "square top-left corner";
    EXPECT_EQ (image.getPixelAt (234, 60).getAlpha(), 0) << "no background fill";

    // The three rounded corners leave their outermost pixels empty, unlike the sharp top-left.
    for (const auto& corner : { juce::Point<int> (467, 22), juce::Point<int> (467, 109), juce::Point<int> (0, 109) })
        EXPECT_EQ (image.getPixelAt (corner.x, corner.y).getAlpha(), 0) << corner.toString();

    EXPECT_EQ (image.getPixelAt (234, 10).getAlpha(), 0) << "nothing above the frame";
}

TEST_F (Layout, HintLineTogglesAtTheLeft)
{
    auto& suite = ed().getHintLine().getToggleSuite();
    // A 24-pixel square toggle, then the label over the remaining 468 − 24 = 444.
    EXPECT_EQ (suite.button.getBounds(), R (0, 0, 24, 24));
    EXPECT_EQ (suite.label.getBounds(), R (24, 0, 444, 24));
}

TEST_F (Layout, ShowInfoRevealsThePanelOverTheMainGrid)
{
    // sendNotificationSync runs the command before the next line checks the panel.
    bar().presetComponent.setSelectedId (qmrk_gui::PresetManager::showInfoCommandId, juce::sendNotificationSync);
    EXPECT_TRUE (ed().getInfoComponent().isVisible());
    auto& content = ed().getContent();
    // The last child index is painted above, and hit-tested before, every other child.
    EXPECT_EQ (content.getIndexOfChildComponent (&ed().getInfoComponent()), content.getNumChildComponents() - 1)
        << "drawn above every other child";
}

TEST_F (Layout, TheEditorPaintsBlackWithItsWidgetsOnTop)
{
    const auto image = paint (ed());
    EXPECT_EQ (image.getPixelAt (2, 2), black);
    EXPECT_EQ (image.getPixelAt (486, 200), black);
    auto outlined = 0;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            outlined += image.getPixelAt (x, y) == outline ? 1 : 0;
    // Counts only exact outline pixels, so antialiased edges add nothing to the count.
    EXPECT_GT (outlined, 500);
}
