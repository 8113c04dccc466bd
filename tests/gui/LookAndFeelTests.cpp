/*
 * Tests the editor's look-and-feel. The coverage includes the embedded fonts and their fallback on
 * bad data, the derived shades and triangle paths, and the drawing of knobs, combo boxes, popup
 * menus, text editor frames and tab bars. Most drawing tests paint into an offscreen image through
 * paintToImage. They then probe single pixels against the palette, count pixels that pass a
 * predicate, or compare whole images with sameImage. Fixtures provide the look-and-feel as lnf;
 * the tab bar fixture attaches it to a real TabbedButtonBar and detaches it again in TearDown.
 */
#include "GuiTestSupport.h"
#include "Palette.h"

using tw::test::countPixels;
using tw::test::hex;
using tw::test::paintToImage;

namespace
{
using namespace tw::test::palette;

const juce::Colour clear { 0x00000000 };

// Draws white text on a transparent 120 x 40 image with its baseline at (4, 30); callers only look
// at alpha, through isInk.
juce::Image renderText (const juce::String& text, const juce::Font& font)
{
    return paintToImage (120, 40,
                         [&] (juce::Graphics& g)
                         {
                             g.setColour (juce::Colours::white);
                             g.setFont (font);
                             g.drawSingleLineText (text, 4, 30);
                         });
}

bool isInk (juce::Colour c)
{
    // Any nonzero alpha counts, so faint antialiased edge pixels are counted as ink as well.
    return c.getAlpha() > 0;
}

} // namespace

//==============================================================================
TEST (EditorFonts, AreTheEmbeddedFacesAtTheirHeights)
{
    const auto& fonts = tw::test::embeddedFonts();

    EXPECT_EQ (fonts.body.getTypefaceName(), "Source Code Pro");
    EXPECT_EQ (fonts.title.getTypefaceName(), "Courier Prime");
    EXPECT_EQ (fonts.subtitle.getTypefaceName(), "Courier Prime");
    EXPECT_EQ (fonts.body.getTypefaceStyle(), "Bold");
    EXPECT_EQ (fonts.title.getTypefaceStyle(), "Bold");

    EXPECT_FLOAT_EQ (fonts.body.getHeight(), 18.0f);
    EXPECT_FLOAT_EQ (fonts.title.getHeight(), 32.0f);
    EXPECT_FLOAT_EQ (fonts.subtitle.getHeight(), 24.0f);

    // The subtitle is the title's typeface at another size, not a second parse.
    EXPECT_EQ (fonts.subtitle.getTypefacePtr().get(), fonts.title.getTypefacePtr().get());
}

TEST (EditorFonts, AreParsedOnceAndShared)
{
    const auto& first = tw::test::embeddedFonts();
    const auto& second = tw::test::embeddedFonts();
    // Both calls return the same object, so the fonts are built once and shared.
    EXPECT_EQ (&first, &second);

    const qmrk_gui::LookAndFeel a (first);
    const qmrk_gui::LookAndFeel b (second);
    // Look-and-feels built from the shared fonts end up with the same typeface objects as the
    // shared set itself.
    EXPECT_EQ (a.bodyFont.getTypefacePtr().get(), b.bodyFont.getTypefacePtr().get());
    EXPECT_EQ (a.titleFont.getTypefacePtr().get(), first.title.getTypefacePtr().get());
}

TEST (EditorFonts, DrawGlyphsOfTheirOwn)
{
    const auto& fonts = tw::test::embeddedFonts();
    const auto body = renderText ("Rag", fonts.body);
    const auto title = renderText ("Rag", fonts.title.withHeight (18.0f));
    // The default face at the same height serves as the reference that the embedded body face must
    // differ from.
    const auto fallback = renderText ("Rag", juce::Font (18.0f));

    // More than 50 ink pixels means real glyphs were drawn rather than an empty or near-empty
    // image.
    EXPECT_GT (countPixels (body, isInk), 50);
    EXPECT_GT (countPixels (title, isInk), 50);
    EXPECT_FALSE (tw::test::sameImage (body, title));
    EXPECT_FALSE (tw::test::sameImage (body, fallback));

    // Source Code Pro is monospaced, Courier Prime too, the default sans face is not.
    EXPECT_FLOAT_EQ (fonts.body.getStringWidthFloat ("iiii"), fonts.body.getStringWidthFloat ("MMMM"));
}

TEST (EditorFonts, FallBackToTheDefaultFaceForUnusableData)
{
    const char garbage[] = "not a font at all, just some text";
    // Four kinds of unusable data: arbitrary text bytes, a null pointer, real font bytes with a
    // size of zero, and the first 200 bytes of the real font.
    const qmrk_gui::FontData unusable[] = {
        { garbage, (int) sizeof (garbage) },
        { nullptr, 0 },
        { BinaryData::SourceCodeProBold_ttf, 0 },
        { BinaryData::SourceCodeProBold_ttf, 200 }, // truncated: its table directory points past the end
    };

    for (const auto& data : unusable)
    {
        // The same bad data is given for both faces. Each case must still give the standard
        // heights, but with a typeface other than the embedded one.
        const qmrk_gui::EditorFonts fonts (data, data);
        EXPECT_FLOAT_EQ (fonts.body.getHeight(), 18.0f);
        EXPECT_FLOAT_EQ (fonts.title.getHeight(), 32.0f);
        EXPECT_FLOAT_EQ (fonts.subtitle.getHeight(), 24.0f);
        EXPECT_NE (fonts.body.getTypefaceName(), "Source Code Pro");
    }
}

//==============================================================================
TEST (DerivedColours, MatchTheTruncatedChannelArithmetic)
{
    // The computed shades must match the palette's constants exactly, channel for channel.
    EXPECT_EQ (hex (qmrk_gui::hoverShade (outline)), hex (outlineHover));
    EXPECT_EQ (hex (qmrk_gui::pressedShade (outline)), hex (outlinePressed));
    EXPECT_EQ (hex (qmrk_gui::dimmed (outline)), hex (outlineDimmed));
    EXPECT_EQ (hex (qmrk_gui::dimmed (accent)), hex (accentDimmed));
}

TEST (TrianglePaths, HaveTheirApexAndBaseWhereAsked)
{
    // The arguments place the apex at (280.545, 14.724) with a side of 10.909. The base lies half
    // a side either side of x 280.545 (275.09 to 286.0), and it sits one triangle height, 10.909 x
    // 0.866 = 9.447, above the apex at y 5.276.
    const auto down = qmrk_gui::downTriangle (280.54544f, 14.723755f, 10.909091f);
    const auto bounds = down.getBounds();
    EXPECT_NEAR (bounds.getX(), 275.09f, 0.01f);
    EXPECT_NEAR (bounds.getRight(), 286.0f, 0.01f);
    EXPECT_NEAR (bounds.getY(), 5.276f, 0.01f);
    EXPECT_NEAR (bounds.getBottom(), 14.72f, 0.01f);
    EXPECT_TRUE (down.contains (280.5f, 13.5f));
    EXPECT_FALSE (down.contains (276.0f, 13.5f));

    // Apex at (1, 0.5) with side 1: the base is the vertical edge from y 0 to 1 at x 1 - 0.866.
    const auto right = qmrk_gui::rightTriangle (1.0f, 0.5f, 1.0f);
    const auto rb = right.getBounds();
    EXPECT_NEAR (rb.getX(), 1.0f - 0.8660254f, 1.0e-6f);
    EXPECT_NEAR (rb.getRight(), 1.0f, 1.0e-6f);
    EXPECT_NEAR (rb.getY(), 0.0f, 1.0e-6f);
    EXPECT_NEAR (rb.getBottom(), 1.0f, 1.0e-6f);
    EXPECT_TRUE (right.contains (0.9f, 0.5f));
    // At x 0.9 the triangle is only about 0.115 tall around y 0.5, so a point at y 0.1 lies
    // outside it.
    EXPECT_FALSE (right.contains (0.9f, 0.1f));
}

//==============================================================================
using LookAndFeelDrawing = tw::test::LookAndFeelFixture;

TEST_F (LookAndFeelDrawing, HoldsThePalette)
{
    EXPECT_EQ (lnf.accentColour, accent);
    EXPECT_EQ (lnf.outlineColour, outline);
    EXPECT_EQ (lnf.backgroundColour, black);
    EXPECT_EQ (lnf.textColour, almond);
    // getComboBoxFont needs a ComboBox reference, so a throwaway box is created just for the call.
    EXPECT_EQ (lnf.getComboBoxFont (*std::make_unique<juce::ComboBox>()).getTypefaceName(), "Source Code Pro");
}

TEST_F (LookAndFeelDrawing, KnobSitsInTheTopLeftSquareWithItsPointer)
{
    juce::Slider slider;
    constexpr auto pi = juce::MathConstants<float>::pi;

    struct Case
    {
        float position;
        juce::Point<int> pointerPixel;
        juce::Point<int> clearPixel;
    };

    // Start angle 0 points up; half-way through a half turn points right.
    for (const auto& c : { Case { 0.0f, { 15, 3 }, { 26, 15 } }, Case { 0.5f, { 26, 15 }, { 15, 3 } },
                           Case { 0.5f, { 26, 14 }, { 15, 2 } } })
    {
        const auto image = paintToImage (
            50, 30, [&] (juce::Graphics& g) { lnf.drawRotarySlider (g, 0, 0, 50, 30, c.position, 0.0f, pi, slider); });

        SCOPED_TRACE (c.position);
        // Position 0 points straight up, putting pointer ink at (15, 3) and leaving (26, 15)
        // clear, 11 pixels out and beyond the rim. Position 0.5 swaps the two; the third case
        // shifts both probes one row up.
        EXPECT_EQ (hex (image.getPixelAt (c.pointerPixel.x, c.pointerPixel.y)), hex (black));
        EXPECT_EQ (image.getPixelAt (c.clearPixel.x, c.clearPixel.y).getAlpha(), 0);
        // Inside the disc, clear of the rim (radius 7.5 to 10.5 about (15, 15)) and the pointer.
        EXPECT_EQ (hex (image.getPixelAt (12, 17)), hex (accent));
        // On the rim, below the centre.
        EXPECT_EQ (hex (image.getPixelAt (15, 23)), hex (outline));
        // Nothing right of the 30 x 30 square, where a knob centred in the bounds would reach.
        EXPECT_EQ (countPixels (image.getClippedImage ({ 31, 0, 19, 30 }), isInk), 0);
    }
}

TEST_F (LookAndFeelDrawing, KnobPointerTipReachesTheSquareEdge)
{
    juce::Slider slider;
    const auto image = paintToImage (
        50, 30, [&] (juce::Graphics& g) { lnf.drawRotarySlider (g, 0, 0, 50, 30, 0.0f, 0.0f, 1.0f, slider); });

    // The tip is at (15, 0): the top row has ink just there and nowhere else.
    EXPECT_GT (image.getPixelAt (14, 0).getAlpha() + image.getPixelAt (15, 0).getAlpha(), 0);
    // Apart from columns 12 to 17, the top row stays empty, so the pointer runs straight up and
    // does not spread.
    EXPECT_EQ (countPixels (image.getClippedImage ({ 0, 0, 12, 1 }), isInk), 0);
    EXPECT_EQ (countPixels (image.getClippedImage ({ 18, 0, 32, 1 }), isInk), 0);
}

TEST_F (LookAndFeelDrawing, DisabledKnobIsDimmedButItsPointerIsNot)
{
    juce::Component parent;
    juce::Slider slider;
    parent.addChildComponent (slider);
    parent.setEnabled (false); // disabled through its parent only

    const auto image = paintToImage (
        50, 30, [&] (juce::Graphics& g) { lnf.drawRotarySlider (g, 0, 0, 50, 30, 0.0f, 0.0f, 1.0f, slider); });

    const auto disc = image.getPixelAt (12, 17);
    // 153 is 60% of 255, so the disabled knob is drawn at 0.6 opacity.
    EXPECT_EQ (disc.getAlpha(), 153);
    // Colours read back from a translucent pixel carry the premultiplication's rounding.
    EXPECT_NEAR (disc.getRed(), 0xff, 3);
    EXPECT_NEAR (disc.getGreen(), 0x8c, 3);
    EXPECT_NEAR (disc.getBlue(), 0x00, 3);
    // On the rim, outside the disc.
    EXPECT_NEAR (image.getPixelAt (15, 24).getAlpha(), 153, 2);
    EXPECT_NEAR (image.getPixelAt (15, 24).getBlue(), 0xd1, 3);
    // The pointer stays fully opaque black even though the rest of the knob is dimmed.
    EXPECT_EQ (hex (image.getPixelAt (15, 3)), hex (black));
}

TEST_F (LookAndFeelDrawing, TinyKnobHasNoDiscButStillAPointer)
{
    juce::Slider slider;
    const auto image = paintToImage (
        10, 10, [&] (juce::Graphics& g) { lnf.drawRotarySlider (g, 0, 0, 10, 10, 0.0f, 0.0f, 1.0f, slider); });

    EXPECT_GT (countPixels (image, isInk), 0);
    // Some ink (the pointer) remains, but no pixel has a red channel above 128 in a 10 x 10 knob.
    EXPECT_EQ (countPixels (image, [] (juce::Colour c) { return c.getRed() > 128; }), 0);
}

TEST_F (LookAndFeelDrawing, ComboBoxHasAFrameAndAnArrowAtTheRight)
{
    juce::ComboBox box;
    box.setSize (294, 20);
    const auto image =
        paintToImage (294, 20, [&] (juce::Graphics& g) { lnf.drawComboBox (g, 294, 20, false, 0, 0, 294, 20, box); });

    struct Probe
    {
        int x, y;
        juce::Colour expected;
    };

    // The frame is two pixels thick at the top and one pixel at each side. The arrow probes test
    // points inside and just outside the triangle whose bounds the TrianglePaths test checks with
    // the same numbers.
    for (const auto& p :
         { Probe { 100, 0, outline }, Probe { 100, 1, outline }, Probe { 100, 2, black }, Probe { 0, 10, outline },
           Probe { 293, 10, outline }, Probe { 150, 10, black },
           // arrow: apex (280.55, 14.72), base from 275.09 to 286.0 at 5.28
           Probe { 280, 13, outline }, Probe { 280, 8, outline }, Probe { 277, 6, outline }, Probe { 283, 6, outline },
           Probe { 280, 15, black }, Probe { 276, 12, black }, Probe { 287, 8, black }, Probe { 280, 4, black } })
    {
        SCOPED_TRACE (juce::String (p.x) + ", " + juce::String (p.y));
        EXPECT_EQ (hex (image.getPixelAt (p.x, p.y)), hex (p.expected));
    }
}

TEST_F (LookAndFeelDrawing, PopupMenuItems)
{
    const juce::Rectangle<int> area (0, 0, 200, 24);
    // Wraps drawPopupMenuItem, whose argument order is separator, active, highlighted, ticked,
    // sub-menu; here ticked moves last and defaults to false.
    auto draw = [&] (bool separator, bool active, bool highlighted, bool subMenu, bool ticked = false)
    {
        return paintToImage (200, 24,
                             [&] (juce::Graphics& g) {
                                 lnf.drawPopupMenuItem (g, area, separator, active, highlighted, ticked, subMenu,
                                                        "Item", {}, nullptr, nullptr);
                             });
    };

    const auto separator = draw (true, true, false, false);
    // A separator fills every one of the 4800 pixels with almond, and draws no text or line of its
    // own.
    EXPECT_EQ (countPixels (separator, [] (juce::Colour c) { return c == almond; }), 200 * 24);

    const auto highlighted = draw (false, true, true, false);
    // The highlight fills out to the right edge in accent, and the item text on it is black.
    EXPECT_EQ (hex (highlighted.getPixelAt (199, 12)), hex (accent));
    EXPECT_GT (countPixels (highlighted, [] (juce::Colour c) { return c == black; }), 20);

    // Highlighted but inactive looks like an ordinary item: no fill, text in the text colour.
    const auto inactive = draw (false, false, true, false);
    const auto ordinary = draw (false, true, false, false);
    EXPECT_TRUE (tw::test::sameImage (inactive, ordinary));
    EXPECT_EQ (inactive.getPixelAt (199, 12).getAlpha(), 0);
    EXPECT_GT (countPixels (ordinary, [] (juce::Colour c) { return c == almond; }), 20);

    // The item text is drawn in the body font, 4 pixels in.
    const auto expectedText =
        paintToImage (200, 24,
                      [&] (juce::Graphics& g)
                      {
                          g.setColour (almond);
                          g.setFont (lnf.bodyFont);
                          // The expected text sits in the item's area shrunk by 4 pixels on every
                          // side (4, 4, 192 x 16) and is never squashed horizontally; the item
                          // must match it exactly.
                          g.drawFittedText ("Item", 4, 4, 192, 16, juce::Justification::centredLeft, 1, 1.0f);
                      });
    EXPECT_TRUE (tw::test::sameImage (ordinary, expectedText));

    // A sub-menu arrow: right triangle whose apex is 8 pixels from the right edge.
    const auto withSubMenu = draw (false, true, false, true);
    // The arrow's apex is at x 192, 8 pixels from the right edge. Pixel 188 lies inside the arrow
    // and pixel 193 lies past its tip, and the ordinary item has nothing at 188.
    EXPECT_EQ (hex (withSubMenu.getPixelAt (188, 11)), hex (almond));
    EXPECT_EQ (withSubMenu.getPixelAt (193, 11).getAlpha(), 0);
    EXPECT_EQ (ordinary.getPixelAt (188, 11).getAlpha(), 0);

    // A ticked item (the current zoom level) shows a check mark in the arrow's square (side
    // 24 * 6/11, right edge 8 pixels in): its stroke runs down from the left to x 182 near the
    // bottom and up to the top right. The text stays as it was.
    const auto ticked = draw (false, true, false, false, true);
    const auto tickInk = [&] (const juce::Image& image, int x0, int y0, int x1, int y1)
    {
        auto ink = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                ink += image.getPixelAt (x, y).getAlpha() > 0x80 ? 1 : 0;
        return ink;
    };
    EXPECT_GT (tickInk (ticked, 180, 16, 185, 20), 0) << "the bend near the bottom";
    EXPECT_GT (tickInk (ticked, 189, 4, 193, 8), 0) << "the end at the top right";
    EXPECT_EQ (tickInk (ticked, 193, 0, 200, 24), 0) << "nothing in the right margin";
    EXPECT_EQ (tickInk (ordinary, 170, 0, 200, 24), 0);
    // The left 170 columns of the ticked item match the ordinary item, so adding the tick does not
    // move or recolour the text.
    EXPECT_TRUE (
        tw::test::sameImage (ticked.getClippedImage ({ 0, 0, 170, 24 }), ordinary.getClippedImage ({ 0, 0, 170, 24 })));

    // The highlighted tick is drawn in the highlighted text's colour.
    const auto tickedHighlighted = draw (false, true, true, false, true);
    // In the highlighted item, the tick's area (x 178 to 193) holds more than three black pixels.
    EXPECT_GT (countPixels (tickedHighlighted.getClippedImage ({ 178, 0, 16, 24 }),
                            [] (juce::Colour c) { return c == black; }),
               3);

    // An item with a submenu shows its arrow, never a tick.
    EXPECT_TRUE (tw::test::sameImage (draw (false, true, false, true, true), withSubMenu));
}

TEST_F (LookAndFeelDrawing, PopupMenuBackgroundAndTextEditorFrame)
{
    const auto menu = paintToImage (60, 40, [&] (juce::Graphics& g) { lnf.drawPopupMenuBackground (g, 60, 40); });
    // The popup background has a two-pixel almond frame (rows 0 and 1, and the columns at the
    // right edge) around a black interior.
    EXPECT_EQ (hex (menu.getPixelAt (30, 1)), hex (almond));
    EXPECT_EQ (hex (menu.getPixelAt (30, 2)), hex (black));
    EXPECT_EQ (hex (menu.getPixelAt (58, 20)), hex (almond));

    juce::TextEditor editor;
    editor.setSize (60, 20);
    const auto frame = paintToImage (60, 20,
                                     [&] (juce::Graphics& g)
                                     {
                                         lnf.fillTextEditorBackground (g, 60, 20, editor);
                                         lnf.drawTextEditorOutline (g, 60, 20, editor);
                                     });
    // The text editor frame is one pixel thick: row 0 is outline and row 1 is already the black
    // background.
    EXPECT_EQ (hex (frame.getPixelAt (30, 0)), hex (outline));
    EXPECT_EQ (hex (frame.getPixelAt (30, 1)), hex (black));
    EXPECT_EQ (hex (frame.getPixelAt (59, 10)), hex (outline));
}

TEST_F (LookAndFeelDrawing, PopupSectionHeaderIsCentredInTheBodyFont)
{
    const juce::Rectangle<int> area (0, 0, 200, 24);
    const auto image =
        paintToImage (200, 24, [&] (juce::Graphics& g) { lnf.drawPopupMenuSectionHeader (g, area, "Factory"); });
    const auto expected = paintToImage (200, 24,
                                        [&] (juce::Graphics& g)
                                        {
                                            g.setColour (almond);
                                            g.setFont (lnf.bodyFont);
                                            g.drawFittedText ("Factory", area, juce::Justification::centred, 1);
                                        });
    // The header must match, pixel for pixel, the same text drawn centred in almond with the body
    // font.
    EXPECT_TRUE (tw::test::sameImage (image, expected));
    EXPECT_GT (countPixels (image, isInk), 20);
}

//==============================================================================
struct TabBarFixture : public tw::test::LookAndFeelFixture
{
    juce::TabbedButtonBar bar { juce::TabbedButtonBar::TabsAtTop };

    void addTabs (const juce::StringArray& names)
    {
        // The look-and-feel is set before the tabs are added; TearDown removes it again before the
        // fixture is destroyed.
        bar.setLookAndFeel (&lnf);

        for (const auto& name : names)
            bar.addTab (name, black, -1);

        // The tab buttons are 22 pixels tall, the depth passed to the width queries below.
        bar.setBounds (0, 0, 468, 22);
    }

    void TearDown() override { bar.setLookAndFeel (nullptr); }
};

TEST_F (TabBarFixture, TabWidthsFollowTheBodyFontWithAMinimum)
{
    addTabs ({ "C|a", "Dr", "Phaser stage" });

    // Both short names come out at the 40-pixel minimum, and so does an empty name.
    EXPECT_EQ (lnf.getTabButtonBestWidth (*bar.getTabButton (0), 22), 40);
    EXPECT_EQ (lnf.getTabButtonBestWidth (*bar.getTabButton (1), 22), 40);
    bar.getTabButton (1)->setButtonText ({}); // a tab bar refuses empty names, a button does not
    EXPECT_EQ (lnf.getTabButtonBestWidth (*bar.getTabButton (1), 22), 40);

    // 12 monospaced characters of the body font; twelve pixels of padding after rounding up.
    const auto advance = lnf.bodyFont.getStringWidthFloat ("M");
    EXPECT_GT (advance, 8.0f);
    // "Phaser stage" has 12 characters, so its width is ceil(12 x advance) + 12; an advance of
    // 10.8 would give 130 + 12 = 142.
    EXPECT_EQ (lnf.getTabButtonBestWidth (*bar.getTabButton (2), 22), (int) std::ceil (12.0f * advance) + 12);

    EXPECT_EQ (lnf.getTabButtonOverlap (22), 0);
    // With zero overlap each tab starts exactly where the previous one ends.
    EXPECT_EQ (bar.getTabButton (1)->getX(), bar.getTabButton (0)->getRight());
}

TEST_F (TabBarFixture, OnlyTheOuterTabsHaveRoundedCorners)
{
    addTabs ({ "C|a", "C|b", "Dr", "P", "Tx" });

    for (int i = 0; i < 5; ++i)
    {
        auto& button = *bar.getTabButton (i);
        juce::Path shape;
        lnf.createTabButtonShape (button, shape, false, false);

        const auto area = button.getActiveArea().toFloat();
        // Each probe sits 0.6 pixels in from a corner of the active area, so it is inside a square
        // corner but outside a rounded one.
        const auto topLeft = area.getTopLeft() + juce::Point<float> (0.6f, 0.6f);
        const auto topRight = area.getTopRight() + juce::Point<float> (-0.6f, 0.6f);
        const auto bottomLeft = area.getBottomLeft() + juce::Point<float> (0.6f, -0.6f);
        const auto bottomRight = area.getBottomRight() + juce::Point<float> (-0.6f, -0.6f);

        SCOPED_TRACE (i);
        // Only the first tab lacks its top-left corner and only the last (index 4) lacks its
        // top-right. Bottom corners are square on every tab, and the shape's bounds equal the
        // active area within 0.01.
        EXPECT_EQ (shape.contains (topLeft), i != 0);
        EXPECT_EQ (shape.contains (topRight), i != 4);
        EXPECT_TRUE (shape.contains (bottomLeft));
        EXPECT_TRUE (shape.contains (bottomRight));
        EXPECT_TRUE (shape.getBounds().expanded (0.01f).contains (area));
        EXPECT_TRUE (area.expanded (0.01f).contains (shape.getBounds()));
    }
}

TEST_F (TabBarFixture, ASingleTabGetsTheFirstTabShape)
{
    addTabs ({ "Only" });
    auto& button = *bar.getTabButton (0);
    juce::Path shape;
    lnf.createTabButtonShape (button, shape, false, false);
    const auto area = button.getActiveArea().toFloat();

    // A lone tab is both first and last, but only its top-left corner is rounded; its top-right
    // stays square.
    EXPECT_FALSE (shape.contains (area.getTopLeft() + juce::Point<float> (0.6f, 0.6f)));
    EXPECT_TRUE (shape.contains (area.getTopRight() + juce::Point<float> (-0.6f, 0.6f)));
}

TEST_F (TabBarFixture, FrontTabIsFilledOthersAreFramed)
{
    addTabs ({ "C|a", "C|b", "Dr" });
    bar.setCurrentTabIndex (1);

    auto render = [this] (int index, bool over)
    {
        auto& button = *bar.getTabButton (index);
        return paintToImage (button.getWidth(), button.getHeight(),
                             [&] (juce::Graphics& g) { lnf.drawTabButton (button, g, over, false); });
    };

    const auto front = render (1, false);
    const auto frontArea = bar.getTabButton (1)->getActiveArea();
    // The current tab (index 1) is filled with accent, checked just inside its bottom-left corner.
    EXPECT_EQ (hex (front.getPixelAt (frontArea.getX() + 2, frontArea.getBottom() - 2)), hex (accent));
    EXPECT_GT (countPixels (front, [] (juce::Colour c) { return c == black; }), 10); // its text

    const auto back = render (2, false);
    const auto backArea = bar.getTabButton (2)->getActiveArea();
    // A back tab has only an outline frame, on its top and left edges, with a transparent interior
    // 4 pixels in and almond text.
    EXPECT_EQ (hex (back.getPixelAt (backArea.getCentreX(), backArea.getY())), hex (outline));
    EXPECT_EQ (hex (back.getPixelAt (backArea.getX(), backArea.getCentreY())), hex (outline));
    EXPECT_EQ (back.getPixelAt (backArea.getX() + 4, backArea.getCentreY()).getAlpha(), 0);
    EXPECT_GT (countPixels (back, [] (juce::Colour c) { return c == almond; }), 10);

    const auto hovered = render (2, true);
    // Hovering changes the back tab's frame colour from outline to accent.
    EXPECT_EQ (hex (hovered.getPixelAt (backArea.getCentreX(), backArea.getY())), hex (accent));
}

TEST_F (TabBarFixture, TabHooksDrawNothingAndTheExtrasButtonIsABlackPlaceholder)
{
    addTabs ({ "C|a", "C|b" });
    auto& button = *bar.getTabButton (0);
    juce::Path shape;
    lnf.createTabButtonShape (button, shape, false, false);

    const auto hooks = paintToImage (100, 30,
                                     [&] (juce::Graphics& g)
                                     {
                                         lnf.drawTabButtonText (button, g, true, true);
                                         lnf.fillTabButtonShape (button, g, shape, true, true);
                                         lnf.drawTabAreaBehindFrontButton (bar, g, 100, 30);
                                     });
    // These three hooks paint nothing at all, so the tab bar's look comes only from drawTabButton.
    EXPECT_EQ (countPixels (hooks, isInk), 0);

    juce::Rectangle<int> textArea (0, 0, 10, 10);
    juce::Component extra;
    // No extra component area is reserved beside the text, and the tab font query returns the
    // default typeface rather than the body font.
    EXPECT_TRUE (lnf.getTabButtonExtraComponentBounds (button, textArea, extra).isEmpty());
    EXPECT_EQ (lnf.getTabButtonFont (button, 22.0f).getTypefaceName(), juce::Font().getTypefaceName());

    std::unique_ptr<juce::Button> extras (lnf.createTabBarExtrasButton());
    // The extras button is owned here through the unique_ptr. The ASSERT ends the test at once if
    // it has another type.
    ASSERT_NE (dynamic_cast<qmrk_gui::LookAndFeel::ExtrasButtonPlaceholder*> (extras.get()), nullptr);
    EXPECT_EQ (extras->getName(), "Placeholder");
    extras->setSize (12, 16);
    const auto placeholder = tw::test::snapshot (*extras);
    // The placeholder paints every one of its 12 x 16 pixels black.
    EXPECT_EQ (countPixels (placeholder, [] (juce::Colour c) { return c == black; }), 12 * 16);
}
