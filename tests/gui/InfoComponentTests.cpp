/*
 * Tests the info panel inside a fixture that gives it fixed bounds and shows it. The tests cover
 * the version text and child layout, the painted frame, which key presses hide the panel and which
 * pass through, and closing through its button. The press helper calls keyPressed directly, with
 * the panel as the originating component, and returns whether the panel consumed the key.
 */
#include "GuiTestSupport.h"
#include "Palette.h"

namespace
{
struct InfoPanel : public tw::test::LookAndFeelFixture
{
    qmrk_gui::InfoComponent info { lnf, "1.0.1" };

    void SetUp() override
    {
        // The layout expectations below follow from these bounds: the 448-pixel version label
        // leaves 6 pixels on each side of the 460-pixel width.
        info.setBounds (14, 76, 460, 102);
        info.setVisible (true);
    }

    bool press (int keyCode, juce::ModifierKeys modifiers = {})
    {
        // The third KeyPress argument is the text character, left 0 because only the key code and
        // modifiers matter here.
        return info.keyPressed (juce::KeyPress (keyCode, modifiers, 0), &info);
    }
};

} // namespace

TEST_F (InfoPanel, ShowsTheVersionAndLaysOutItsParts)
{
    EXPECT_EQ (info.getVersionLabel().getText(), "Version: 1.0.1");
    EXPECT_EQ (info.getVersionLabel().getBounds(), juce::Rectangle<int> (6, 32, 448, 20));
    EXPECT_EQ (info.getCloseButton().getBounds(), juce::Rectangle<int> (12, 64, 120, 26));
    EXPECT_EQ (info.getCloseButton().getText(), "Close");
    EXPECT_TRUE (info.getWantsKeyboardFocus());
    EXPECT_TRUE (info.getVersionLabel().isVisible());
    EXPECT_TRUE (info.getCloseButton().isVisible());
}

TEST_F (InfoPanel, PaintsABlackPanelWithAThickFrame)
{
    const auto image = tw::test::snapshot (info);
    using namespace tw::test::palette;
    // The frame is three pixels thick: rows 0 to 2 are outline and row 3 is already black. The
    // right column (x 459) and the bottom row (y 101) are outline too.
    EXPECT_EQ (image.getPixelAt (230, 0), outline);
    EXPECT_EQ (image.getPixelAt (230, 2), outline);
    EXPECT_EQ (image.getPixelAt (230, 3), black);
    EXPECT_EQ (image.getPixelAt (459, 20), outline);
    EXPECT_EQ (image.getPixelAt (300, 101), outline);
}

TEST_F (InfoPanel, PlainReturnEscapeAndDeleteHideIt)
{
    for (const auto key : { juce::KeyPress::returnKey, juce::KeyPress::escapeKey, juce::KeyPress::deleteKey })
    {
        // Each key is tested from a visible panel, so every iteration shows the panel again first.
        SCOPED_TRACE (key);
        info.setVisible (true);
        EXPECT_TRUE (press (key));
        EXPECT_FALSE (info.isVisible());
    }
}

TEST_F (InfoPanel, KeysWithModifiersOrOtherKeysPassThrough)
{
    struct Case
    {
        int key;
        juce::ModifierKeys modifiers;
    };

    for (const auto& c :
         { Case { juce::KeyPress::escapeKey, juce::ModifierKeys::shiftModifier },
           Case { juce::KeyPress::returnKey, juce::ModifierKeys::ctrlModifier },
           Case { juce::KeyPress::deleteKey, juce::ModifierKeys::altModifier }, Case { juce::KeyPress::spaceKey, {} },
           Case { 'z', juce::ModifierKeys::ctrlModifier }, Case { juce::KeyPress::backspaceKey, {} } })
    {
        SCOPED_TRACE (c.key);
        // A key that the panel does not consume must report false, so it can reach other
        // components, and must leave the panel visible.
        EXPECT_FALSE (press (c.key, c.modifiers));
        EXPECT_TRUE (info.isVisible());
    }
}

TEST_F (InfoPanel, HiddenPanelConsumesNothing)
{
    info.setVisible (false);
    // A hidden panel returns false even for keys that would close it when visible.
    EXPECT_FALSE (press (juce::KeyPress::returnKey));
    EXPECT_FALSE (press (juce::KeyPress::escapeKey));
    EXPECT_FALSE (info.isVisible());
}

TEST_F (InfoPanel, CloseButtonHidesItAndASecondClickChangesNothing)
{
    info.getCloseButton().triggerClick();
    // triggerClick is delivered through the message queue, so pending messages are run before the
    // visibility check.
    tw::test::deliverPendingMessages();
    EXPECT_FALSE (info.isVisible());

    info.getCloseButton().triggerClick();
    tw::test::deliverPendingMessages();
    EXPECT_FALSE (info.isVisible());

    // Other buttons that report to the panel do not close it.
    info.setVisible (true);
    juce::TextButton other;
    // The panel's listener callback is invoked directly with a button it does not own, to show
    // that only its own close button hides it.
    info.buttonClicked (&other);
    EXPECT_TRUE (info.isVisible());
}
