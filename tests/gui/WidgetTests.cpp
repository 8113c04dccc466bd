/*
 * Checks the embedded SVG icons and the custom widgets by how they paint. Each test renders into
 * an image through paintToImage, or through snapshot of a sized component, and then probes single
 * pixels or counts matching pixels against the palette colours. The icon tests parse the SVG data
 * directly and inspect both the drawable tree and its rendering. The widget tests take the
 * look-and-feel object lnf from the fixture, and several of them call paintButton directly to
 * force highlight and down states without any mouse input.
 */
#include "GuiTestSupport.h"
#include "Palette.h"

using tw::test::countPixels;
using tw::test::hex;
using tw::test::paintToImage;

namespace
{
using namespace tw::test::palette;

// One embedded SVG: its bytes, its byte count, and the side of the square view box that its
// drawing must stay inside.
struct Icon
{
    const char* name;
    const char* data;
    int size;
    float viewBoxSide;
};

// The tests below pick icons by index, so the order matters: 0 is new, 1 undo, 2 redo, 4 c.
const Icon icons[] = { { "new.svg", BinaryData::new_svg, BinaryData::new_svgSize, 24.0f },
                       { "undo.svg", BinaryData::undo_svg, BinaryData::undo_svgSize, 24.0f },
                       { "redo.svg", BinaryData::redo_svg, BinaryData::redo_svgSize, 24.0f },
                       { "reload.svg", BinaryData::reload_svg, BinaryData::reload_svgSize, 32.0f },
                       { "c.svg", BinaryData::c_svg, BinaryData::c_svgSize, 64.0f } };

/** Every fill and stroke colour used by a drawable tree. */
void collectColours (const juce::Drawable& drawable, juce::Array<juce::Colour>& colours)
{
    // Only shapes carry fills; groups fall through to the recursion below, so the whole tree is
    // visited.
    if (auto* shape = dynamic_cast<const juce::DrawableShape*> (&drawable))
    {
        // A shape's fill and stroke are both checked. Non-colour fills and transparent colours are
        // skipped, and duplicates are dropped, so an icon drawn in one colour yields exactly one
        // entry.
        for (const auto& fill : { shape->getFill(), shape->getStrokeFill() })
            if (fill.isColour() && !fill.colour.isTransparent())
                colours.addIfNotAlreadyThere (fill.colour);
    }

    // Children that are not Drawables are skipped rather than recursed into.
    for (auto* child : drawable.getChildren())
        if (auto* childDrawable = dynamic_cast<const juce::Drawable*> (child))
            collectColours (*childDrawable, colours);
}

// Parses the data afresh on each call and fits the drawing, centred, into a side-by-side image. It
// assumes the data parses, which the first test asserts for every icon.
juce::Image renderIcon (const Icon& icon, int side)
{
    auto drawable = juce::Drawable::createFromImageData (icon.data, (size_t) icon.size);
    return paintToImage (side, side,
                         [&] (juce::Graphics& g) {
                             drawable->drawWithin (g, { 0.0f, 0.0f, (float) side, (float) side },
                                                   juce::RectanglePlacement::centred, 1.0f);
                         });
}

// Any non-zero alpha counts as ink, so anti-aliased edge pixels are included.
bool isInk (juce::Colour c)
{
    return c.getAlpha() > 0;
}

} // namespace

//==============================================================================
TEST (Icons, AreBlackShapesInTheirViewBoxes)
{
    for (const auto& icon : icons)
    {
        // Prefixes every failure inside the loop with the icon's file name.
        SCOPED_TRACE (icon.name);
        auto drawable = juce::Drawable::createFromImageData (icon.data, (size_t) icon.size);
        ASSERT_NE (drawable, nullptr);

        juce::Array<juce::Colour> colours;
        collectColours (*drawable, colours);
        // Each icon must use exactly one visible solid colour, and that colour must be
        // IconButton's icon colour.
        ASSERT_EQ (colours.size(), 1);
        EXPECT_EQ (colours[0], qmrk_gui::IconButton::iconColour);

        // The bounds must lie within 0 to viewBoxSide with 0.01 of float slack. The drawing must
        // also span more than 60% of the width; for a 24-unit box that means wider than 14.4.
        const auto bounds = drawable->getDrawableBounds();
        EXPECT_GE (bounds.getX(), -0.01f);
        EXPECT_GE (bounds.getY(), -0.01f);
        EXPECT_LE (bounds.getRight(), icon.viewBoxSide + 0.01f);
        EXPECT_LE (bounds.getBottom(), icon.viewBoxSide + 0.01f);
        EXPECT_GT (bounds.getWidth(), icon.viewBoxSide * 0.6f);
    }
}

TEST (Icons, UndoAndRedoAreMirrorImages)
{
    const auto undo = renderIcon (icons[1], 48);
    const auto redo = renderIcon (icons[2], 48);
    // Requiring more than 200 inked pixels rules out two blank images, which would pass the mirror
    // check trivially.
    EXPECT_GT (countPixels (undo, isInk), 200);

    int differences = 0;

    // Pixel x of undo is compared with pixel 47 - x of redo, a left-right mirror. An alpha gap of
    // up to 8 absorbs anti-aliasing, and fewer than 10 of the 2304 pixels may differ.
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 48; ++x)
            if (std::abs (undo.getPixelAt (x, y).getAlpha() - redo.getPixelAt (47 - x, y).getAlpha()) > 8)
                ++differences;

    EXPECT_LT (differences, 10);

    // Undo: the arrowhead at the left middle, the shaft ending in the bottom-right corner.
    EXPECT_GT (undo.getPixelAt (8, 24).getAlpha(), 200);
    EXPECT_GT (undo.getPixelAt (42, 44).getAlpha(), 200);
    EXPECT_EQ (undo.getPixelAt (4, 44).getAlpha(), 0);
    EXPECT_EQ (undo.getPixelAt (44, 4).getAlpha(), 0);
}

TEST (Icons, ClearIconIsADiscWithACutOut)
{
    // At 64 px the 64-unit view box renders at one pixel per unit, so the probe points are
    // view-box coordinates.
    const auto image = renderIcon (icons[4], 64);
    EXPECT_GT (image.getPixelAt (32, 6).getAlpha(), 250);  // the disc, above the C
    EXPECT_EQ (image.getPixelAt (17, 32).getAlpha(), 0);   // the C's left stroke is a hole
    EXPECT_GT (image.getPixelAt (32, 32).getAlpha(), 250); // the disc shows inside the C
    EXPECT_EQ (image.getPixelAt (1, 1).getAlpha(), 0);     // outside the disc
}

TEST (Icons, NewIconIsAnAsterisk)
{
    // Rendered at its view-box size of 24, so again one pixel per unit.
    const auto image = renderIcon (icons[0], 24);
    EXPECT_GT (image.getPixelAt (11, 3).getAlpha(), 250); // vertical bar
    EXPECT_EQ (image.getPixelAt (3, 11).getAlpha(), 0);   // no horizontal bar
    // The bars at +-60 degrees reach the lower left and right.
    const auto arm = juce::Point<float> (12.0f, 12.0f) + juce::Point<float> (-8.0f * 0.866f, 8.0f * 0.5f);
    // The arm point is 8 units from the centre at 60 degrees below left: (12 - 6.93, 12 + 4) =
    // (5.07, 16), truncated to pixel (5, 16).
    EXPECT_GT (image.getPixelAt ((int) arm.x, (int) arm.y).getAlpha(), 100);
}

//==============================================================================
using Widgets = tw::test::LookAndFeelFixture;

TEST_F (Widgets, BasicLabelAndTextEditorTakeTheBodyStyle)
{
    const qmrk_gui::BasicLabel empty (lnf);
    const qmrk_gui::BasicLabel label (lnf, "Mix: 50%");

    EXPECT_TRUE (empty.getText().isEmpty());
    EXPECT_EQ (label.getText(), "Mix: 50%");
    // The label's component name stays empty; the text is not used as the name.
    EXPECT_TRUE (label.getName().isEmpty());
    EXPECT_EQ (label.getFont().getTypefaceName(), "Source Code Pro");
    EXPECT_FLOAT_EQ (label.getFont().getHeight(), 18.0f);
    EXPECT_EQ (label.findColour (juce::Label::textColourId), almond);
    EXPECT_EQ (label.getJustificationType(), juce::Justification::centredLeft);
    EXPECT_EQ (label.getBorderSize(), juce::BorderSize<int> (6));

    qmrk_gui::BasicTextEditor editor (lnf);
    editor.setText ("abc", false);
    EXPECT_EQ (editor.getFont().getTypefaceName(), "Source Code Pro");
    EXPECT_EQ (editor.findColour (juce::TextEditor::textColourId), almond);
    EXPECT_EQ (editor.findColour (juce::TextEditor::outlineColourId), outline);
    EXPECT_EQ (editor.getJustificationType(), juce::Justification::centredLeft);
}

TEST_F (Widgets, BoxToggleButtonDrawsItsBoxSixPixelsIn)
{
    qmrk_gui::BoxToggleButton button (lnf);
    button.setSize (32, 32);

    // Sets the toggle state without notifying and calls paintButton directly, so the highlight
    // comes from the argument rather than from any mouse state.
    auto render = [&] (bool on, bool highlighted)
    {
        button.setToggleState (on, juce::dontSendNotification);
        return paintToImage (32, 32, [&] (juce::Graphics& g) { button.paintButton (g, highlighted, false); });
    };

    const auto off = render (false, false);
    // The box is inset 6 px on each side with a 2 px outline: columns 6 and 7 are outline, column
    // 8 is the black interior. On a 32 px button the box spans pixels 6 to 25, which is 20 px.
    EXPECT_EQ (off.getPixelAt (5, 16).getAlpha(), 0);
    EXPECT_EQ (hex (off.getPixelAt (6, 16)), hex (outline));
    EXPECT_EQ (hex (off.getPixelAt (7, 16)), hex (outline));
    EXPECT_EQ (hex (off.getPixelAt (8, 16)), hex (black));
    EXPECT_EQ (hex (off.getPixelAt (25, 25)), hex (outline));
    EXPECT_EQ (off.getPixelAt (26, 26).getAlpha(), 0);

    const auto hover = render (false, true);
    EXPECT_EQ (hex (hover.getPixelAt (6, 16)), hex (accent));
    EXPECT_EQ (hex (hover.getPixelAt (16, 16)), hex (black));

    const auto on = render (true, true);
    // When on, the whole 20 x 20 box is accent and nothing else is inked, giving 400 pixels in
    // both counts.
    EXPECT_EQ (countPixels (on, [] (juce::Colour c) { return c == accent; }), 20 * 20);
    EXPECT_EQ (countPixels (on, isInk), 20 * 20);

    // At 10 px, insets of 6 on each side leave no room for a box, so nothing is drawn.
    button.setSize (10, 10);
    const auto tiny = paintToImage (10, 10, [&] (juce::Graphics& g) { button.paintButton (g, false, false); });
    EXPECT_EQ (countPixels (tiny, isInk), 0);
}

TEST_F (Widgets, IconButtonRecoloursItsIconPerState)
{
    struct Listener : juce::Button::Listener
    {
        void buttonClicked (juce::Button*) override { ++clicks; }
        int clicks = 0;
    } listener;

    // The arguments are the SVG data, its size, the colour to paint it in, the component name, and
    // the listener to register.
    qmrk_gui::IconButton button (BinaryData::new_svg, BinaryData::new_svgSize, outline, "NewButton", &listener);
    button.setSize (24, 24);
    EXPECT_EQ (button.getName(), "NewButton");
    EXPECT_EQ (button.getStyle(), juce::DrawableButton::ImageFitted);

    struct Case
    {
        juce::Drawable* image;
        juce::Colour expected;
    };

    // Each state image must be a single-colour copy of the icon: outline for normal, outlineHover
    // for over, outlinePressed for down.
    for (const auto& c : { Case { button.getNormalImage(), outline }, Case { button.getOverImage(), outlineHover },
                           Case { button.getDownImage(), outlinePressed } })
    {
        ASSERT_NE (c.image, nullptr);
        juce::Array<juce::Colour> colours;
        collectColours (*c.image, colours);
        ASSERT_EQ (colours.size(), 1);
        EXPECT_EQ (hex (colours[0]), hex (c.expected));
    }

    // What the button paints: the centre of the asterisk, where all three bars cross.
    auto centreColour = [&] { return tw::test::snapshot (button).getPixelAt (12, 12); };

    // Each state should paint the centre pixel with its own expected ARGB hex string.
    EXPECT_EQ (hex (centreColour()), "FF00CED1");
    button.setState (juce::Button::buttonOver);
    EXPECT_EQ (hex (centreColour()), "FF009395");
    button.setState (juce::Button::buttonDown);
    EXPECT_EQ (hex (centreColour()), "FF00595A");
    button.setState (juce::Button::buttonNormal);
    // Disabled, the icon is painted at reduced opacity (alpha 0x99) with the normal hue kept
    // within 3 per channel.
    button.setEnabled (false);
    const auto disabled = centreColour();
    EXPECT_EQ (disabled.getAlpha(), 0x99);
    EXPECT_NEAR (disabled.getGreen(), 0xce, 3);
    EXPECT_NEAR (disabled.getBlue(), 0xd1, 3);
    // The bars cross without compounding their translucency.
    EXPECT_EQ (countPixels (tw::test::snapshot (button), [] (juce::Colour c) { return c.getAlpha() > 0x99; }), 0);

    // The button is re-enabled before the click.
    button.setEnabled (true);
    button.triggerClick();
    // triggerClick delivers the click through the message queue, so the listener only sees it once
    // pending messages are run.
    tw::test::deliverPendingMessages();
    EXPECT_EQ (listener.clicks, 1);
}

TEST_F (Widgets, IconButtonWithoutUsableDataHasNoImages)
{
    // This parses as XML but is not SVG. Subtracting 1 from sizeof drops the terminating null.
    const char notSvg[] = "<html/>";
    qmrk_gui::IconButton button (notSvg, (int) sizeof (notSvg) - 1, outline, "Broken", nullptr);
    EXPECT_EQ (button.getNormalImage(), nullptr);
    button.setSize (20, 20);
    // With no images, painting the button leaves every pixel transparent.
    EXPECT_EQ (countPixels (tw::test::snapshot (button), isInk), 0);
}

TEST_F (Widgets, TriangleButtonShapes)
{
    // k is sqrt(3)/2, the height of an equilateral triangle with side 1.
    constexpr float k = 0.8660254f;

    struct Case
    {
        int direction;
        juce::Rectangle<float> bounds;
        juce::Point<float> inside;
        juce::Point<float> outside;
    };

    // Each triangle has a base of length 1 and a depth of k, flush with one edge of the unit
    // square. The inside and outside points sit near the apex, which is at the top for 0, the
    // bottom for 1, the left for 2 and the right for 3.
    for (const auto& c : { Case { 0, { 0.0f, 0.0f, 1.0f, k }, { 0.5f, 0.2f }, { 0.1f, 0.2f } },
                           Case { 1, { 0.0f, 1.0f - k, 1.0f, k }, { 0.5f, 0.9f }, { 0.1f, 0.9f } },
                           Case { 2, { 0.0f, 0.0f, k, 1.0f }, { 0.2f, 0.5f }, { 0.2f, 0.1f } },
                           Case { 3, { 1.0f - k, 0.0f, k, 1.0f }, { 0.9f, 0.5f }, { 0.9f, 0.1f } } })
    {
        SCOPED_TRACE (c.direction);
        const auto shape = qmrk_gui::TriangleButton::makeShape (c.direction);
        const auto b = shape.getBounds();
        EXPECT_NEAR (b.getX(), c.bounds.getX(), 1.0e-5f);
        EXPECT_NEAR (b.getY(), c.bounds.getY(), 1.0e-5f);
        EXPECT_NEAR (b.getWidth(), c.bounds.getWidth(), 1.0e-5f);
        EXPECT_NEAR (b.getHeight(), c.bounds.getHeight(), 1.0e-5f);
        EXPECT_TRUE (shape.contains (c.inside));
        EXPECT_FALSE (shape.contains (c.outside));
    }

    // Directions outside 0 to 3 give an empty path.
    EXPECT_TRUE (qmrk_gui::TriangleButton::makeShape (5).isEmpty());
    EXPECT_TRUE (qmrk_gui::TriangleButton::makeShape (-1).isEmpty());
}

TEST_F (Widgets, TriangleButtonPaintsInTheOutlineShades)
{
    qmrk_gui::TriangleButton button (qmrk_gui::TriangleButton::right, lnf, "Next", nullptr);
    button.setSize (20, 20);
    EXPECT_EQ (button.getName(), "Next");

    const auto normal = tw::test::snapshot (button);
    // At (19, 1), the top-right corner lies outside a triangle pointing right, so it stays
    // transparent.
    EXPECT_GT (countPixels (normal, [] (juce::Colour c) { return c == outline; }), 50);
    EXPECT_EQ (normal.getPixelAt (19, 1).getAlpha(), 0);

    button.setState (juce::Button::buttonOver);
    // The over and down states share the same centre colours as IconButton.
    EXPECT_EQ (hex (tw::test::snapshot (button).getPixelAt (10, 10)), "FF009395");
    button.setState (juce::Button::buttonDown);
    EXPECT_EQ (hex (tw::test::snapshot (button).getPixelAt (10, 10)), "FF00595A");

    qmrk_gui::TriangleButton none (5, lnf, "None", nullptr);
    none.setSize (20, 20);
    // Direction 5 yields an empty shape, so this button paints nothing.
    EXPECT_EQ (countPixels (tw::test::snapshot (none), isInk), 0);
}

TEST_F (Widgets, MouseoverTextButtonLightsUpWhenActive)
{
    qmrk_gui::MouseoverTextButton button (lnf, "Close", nullptr);
    button.setSize (120, 26);
    // The component name is fixed whatever the button text is.
    EXPECT_EQ (button.getName(), "MouseoverTextButton");
    EXPECT_EQ (button.getText(), "Close");
    EXPECT_FALSE (button.getClickingTogglesState());

    auto render = [&] (bool highlighted, bool down)
    { return paintToImage (120, 26, [&] (juce::Graphics& g) { button.paintButton (g, highlighted, down); }); };

    const auto idle = render (false, false);
    // The frame is 2 px thick: rows 0 and 1 are outline, while (5, 13) lies in the black interior.
    EXPECT_EQ (hex (idle.getPixelAt (60, 0)), hex (outline));
    EXPECT_EQ (hex (idle.getPixelAt (60, 1)), hex (outline));
    EXPECT_EQ (hex (idle.getPixelAt (5, 13)), hex (black));
    // The top and bottom edges give 2 x 120 x 2 = 480 pixels. The sides add 2 x 22 x 2 = 88 for
    // the 26 - 4 inner rows, for 568 in total; the text adds more outline pixels beyond that.
    constexpr int framePixels = 2 * 120 * 2 + 2 * 22 * 2;
    EXPECT_GT (countPixels (idle, [] (juce::Colour c) { return c == outline; }), framePixels);

    // Either highlighted or down counts as active: the text turns accent and the frame turns
    // black.
    for (const auto& active : { render (true, false), render (false, true) })
    {
        EXPECT_EQ (hex (active.getPixelAt (5, 13)), hex (accent));
        EXPECT_EQ (hex (active.getPixelAt (60, 0)), hex (black));
        EXPECT_GT (countPixels (active, [] (juce::Colour c) { return c == black; }), framePixels);
    }

    button.setToggleState (true, juce::dontSendNotification);
    // The toggle state alone also gives accent text, with neither highlight nor press.
    EXPECT_EQ (hex (render (false, false).getPixelAt (5, 13)), hex (accent));

    // The text is the body font's.
    const auto expected = paintToImage (120, 26,
                                        [&] (juce::Graphics& g)
                                        {
                                            // This is the reference for the idle state: a black
                                            // fill, outline-coloured text in the body font, and a
                                            // 2 px frame. The idle render must match it exactly.
                                            g.fillAll (black);
                                            g.setColour (outline);
                                            g.setFont (lnf.bodyFont);
                                            g.drawFittedText ("Close", 0, 0, 120, 26, juce::Justification::centred, 1);
                                            g.drawRect (juce::Rectangle<float> (0.0f, 0.0f, 120.0f, 26.0f), 2.0f);
                                        });
    EXPECT_TRUE (tw::test::sameImage (idle, expected));
}

//==============================================================================
TEST_F (Widgets, HyperlinkLabelTakesFontColourAndJustification)
{
    const juce::URL url ("https://quillmark.example/support/");
    // The arguments are the text, the URL, the font, the text colour, and the justification.
    qmrk_gui::HyperlinkLabel link ("Help", url, lnf.titleFont, accent, juce::Justification::bottom);

    EXPECT_EQ (link.getButtonText(), "Help");
    EXPECT_EQ (link.getURL(), url);
    EXPECT_EQ (link.findColour (juce::HyperlinkButton::textColourId), accent);
    EXPECT_EQ (link.getJustificationType(), juce::Justification::bottom);

    // The font keeps its size whatever the height: the fitted width is the text's width in it plus 6.
    link.setSize (10, 100);
    // Even at 100 px of height, the fitted width is the title font's string width plus 6, so the
    // font is not scaled to the height.
    link.changeWidthToFitText();
    EXPECT_EQ (link.getWidth(), lnf.titleFont.getStringWidth ("Help") + 6);
}

TEST_F (Widgets, HyperlinkRowSeparatesAndRightAligns)
{
    qmrk_gui::HyperlinkLabelRow row (
        lnf, { "Help", "Share Music" },
        { juce::URL ("https://quillmark.example/support/"), juce::URL ("https://quillmark.example/share-music/") },
        juce::Justification::bottomLeft);
    // The links are fitted to their text and packed against the right edge of this 468 px row.
    row.setBounds (0, 0, 468, 24);

    ASSERT_EQ (row.getNumLinks(), 2);
    auto* help = row.getLink (0);
    auto* share = row.getLink (1);
    EXPECT_EQ (help->getButtonText(), "Help");
    // Every link after the first gets a " // " separator prefixed to its text.
    EXPECT_EQ (share->getButtonText(), " // Share Music");
    // The last link ends at the row's right edge, and each earlier link ends where the next
    // begins.
    EXPECT_EQ (share->getRight(), 468);
    EXPECT_EQ (help->getRight(), share->getX());
    EXPECT_EQ (share->getWidth(), lnf.bodyFont.getStringWidth (" // Share Music") + 6);
    EXPECT_EQ (help->getHeight(), 24);
    // Row links use almond, not the accent colour.
    EXPECT_EQ (help->findColour (juce::HyperlinkButton::textColourId), almond);
    EXPECT_TRUE (help->isVisible());
    EXPECT_EQ (help->getParentComponent(), &row);

    // Laying out again does not add a second separator.
    row.resized();
    // Laying out again leaves the existing prefix as it is.
    EXPECT_EQ (share->getButtonText(), " // Share Music");

    row.setHelpText (1, "Go to share music web page.");
    EXPECT_EQ (share->getHelpText(), "Go to share music web page.");
    // An index beyond the links is simply ignored.
    row.setHelpText (7, "ignored");

    // Once the first link is removed, a relayout strips the separator from the new first link and
    // moves it to the right edge.
    row.removeLink (0);
    row.resized();
    ASSERT_EQ (row.getNumLinks(), 1);
    EXPECT_EQ (row.getLink (0)->getButtonText(), "Share Music");
    EXPECT_EQ (row.getLink (0)->getRight(), 468);
}

TEST_F (Widgets, HyperlinkRowIgnoresSurplusTextsOrUrls)
{
    // The number of links is the smaller of the text and URL counts: 3 texts with 2 URLs give 2,
    // and 1 text with 2 URLs gives 1.
    const qmrk_gui::HyperlinkLabelRow moreTexts (lnf, { "a", "b", "c" },
                                                 { juce::URL ("https://a.example/"), juce::URL ("https://b.example/") },
                                                 juce::Justification::left);
    EXPECT_EQ (moreTexts.getNumLinks(), 2);

    const qmrk_gui::HyperlinkLabelRow moreUrls (lnf, { "a" },
                                                { juce::URL ("https://a.example/"), juce::URL ("https://b.example/") },
                                                juce::Justification::left);
    EXPECT_EQ (moreUrls.getNumLinks(), 1);
}
