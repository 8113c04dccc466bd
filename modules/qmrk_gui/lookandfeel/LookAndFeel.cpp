/*
 * Draws the editor's own widgets. Free helpers build triangle and check-mark paths and derive
 * dimmed, hover and pressed shades. The LookAndFeel overrides use them with its four const colours
 * and body font to paint popup menus, combo boxes, text-editor frames, rotary knobs and tab
 * buttons. createTabButtonShape builds the outline that drawTabButton fills or strokes, and
 * several other tab hooks draw nothing.
 */
namespace qmrk_gui
{
juce::Path downTriangle (float apexX, float apexY, float side)
{
    // The base lies above the apex by the triangle's height, side times triangleHeightRatio; with
    // side 12 it is about 10.4 pixels higher and spans 6 pixels either side of apexX.
    const auto baseY = apexY - side * triangleHeightRatio;
    juce::Path path;
    path.startNewSubPath (apexX, apexY);
    path.lineTo (apexX - side / 2.0f, baseY);
    path.lineTo (apexX + side / 2.0f, baseY);
    path.closeSubPath();
    return path;
}

juce::Path rightTriangle (float apexX, float apexY, float side)
{
    // Mirrors downTriangle on its side: the base lies side times triangleHeightRatio left of the
    // apex, centred on apexY.
    const auto baseX = apexX - side * triangleHeightRatio;
    juce::Path path;
    path.startNewSubPath (apexX, apexY);
    path.lineTo (baseX, apexY + side / 2.0f);
    path.lineTo (baseX, apexY - side / 2.0f);
    path.closeSubPath();
    return path;
}

juce::Path checkMark (float rightX, float centreY, float side)
{
    const auto left = rightX - side;
    const auto top = centreY - side / 2.0f;
    juce::Path path;
    // With side 12 and centreY 11 the three points are (rightX-12, 11.6), (rightX-7.44, 15.8) and
    // (rightX, 6.2): in at 55 % down, down to 90 %, then up to 10 % at the right edge.
    path.startNewSubPath (left, top + side * 0.55f);
    path.lineTo (left + side * 0.38f, top + side * 0.9f);
    path.lineTo (rightX, top + side * 0.1f);
    return path;
}

juce::Colour dimmed (juce::Colour colour)
{
    return colour.withMultipliedAlpha (0.6f);
}

juce::Colour hoverShade (juce::Colour colour)
{
    return colour.darker (0.4f);
}

juce::Colour pressedShade (juce::Colour colour)
{
    return colour.darker (1.3f);
}

//==============================================================================
const juce::Colour LookAndFeel::standardAccent = juce::Colours::darkorange;
const juce::Colour LookAndFeel::standardOutline = juce::Colours::darkturquoise;
const juce::Colour LookAndFeel::standardBackground = juce::Colours::black;
const juce::Colour LookAndFeel::standardText = juce::Colours::blanchedalmond;

LookAndFeel::LookAndFeel (const juce::Font& body, const juce::Font& title, const juce::Font& subtitle,
                          juce::Colour accent, juce::Colour outline, juce::Colour background, juce::Colour text)
    : accentColour (accent)
    , outlineColour (outline)
    , backgroundColour (background)
    , textColour (text)
    , bodyFont (body)
    , titleFont (title)
    , subtitleFont (subtitle)
{
}

// Delegates to the full constructor, so only the fonts vary and the colours are the four standard
// ones.
LookAndFeel::LookAndFeel (const EditorFonts& fonts)
    : LookAndFeel (fonts.body, fonts.title, fonts.subtitle, standardAccent, standardOutline, standardBackground,
                   standardText)
{
}

LookAndFeel::~LookAndFeel() = default;

//==============================================================================
void LookAndFeel::fillTextEditorBackground (juce::Graphics& g, int, int, juce::TextEditor&)
{
    g.fillAll (backgroundColour);
}

void LookAndFeel::drawTextEditorOutline (juce::Graphics& g, int width, int height, juce::TextEditor&)
{
    g.setColour (outlineColour);
    g.drawRect (0, 0, width, height, 1);
}

//==============================================================================
void LookAndFeel::drawPopupMenuBackground (juce::Graphics& g, int width, int height)
{
    g.fillAll (backgroundColour);
    g.setColour (textColour);
    // Drawn after the fill so the 2-pixel text-coloured frame lies on top of the background along
    // the menu's edge.
    g.drawRect (0, 0, width, height, 2);
}

void LookAndFeel::drawPopupMenuItem (juce::Graphics& g, const juce::Rectangle<int>& area, bool isSeparator,
                                     bool isActive, bool isHighlighted, bool isTicked, bool hasSubMenu,
                                     const juce::String& text, const juce::String&, const juce::Drawable*,
                                     const juce::Colour*)
{
    // A separator fills its whole area with the text colour and draws nothing else, so its
    // thickness is whatever height the menu gives it.
    if (isSeparator)
    {
        g.setColour (textColour);
        g.fillRect (area);
        return;
    }

    auto itemTextColour = textColour;

    // An inactive item is never highlighted; a highlighted one swaps to background-coloured text
    // on an accent fill.
    if (isHighlighted && isActive)
    {
        g.setColour (accentColour);
        g.fillRect (area);
        itemTextColour = backgroundColour;
    }

    g.setColour (itemTextColour);

    const auto height = (float) area.getHeight();

    // The marker's side is 12 pixels in a 22-pixel row, its right end 8 pixels from the item's
    // right edge; a submenu arrow takes the place of a tick, so an item with both shows only the
    // arrow.
    if (hasSubMenu)
        g.fillPath (rightTriangle ((float) area.getWidth() - 8.0f, height * 0.5f, height * 0.54545456f));
    else if (isTicked)
        g.strokePath (checkMark ((float) area.getWidth() - 8.0f, height * 0.5f, height * 0.54545456f),
                      juce::PathStrokeType (2.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::rounded));

    g.setFont (bodyFont);
    // The text is inset 4 pixels on every side, and jmax keeps a row under 8 pixels from giving a
    // negative size; one line at horizontal scale 1.0, so it is never squeezed.
    g.drawFittedText (text, area.getX() + 4, area.getY() + 4, juce::jmax (0, area.getWidth() - 8),
                      juce::jmax (0, area.getHeight() - 8), juce::Justification::centredLeft, 1, 1.0f);
}

void LookAndFeel::drawPopupMenuSectionHeader (juce::Graphics& g, const juce::Rectangle<int>& area,
                                              const juce::String& sectionName)
{
    g.setColour (textColour);
    g.setFont (bodyFont);
    g.drawFittedText (sectionName, area, juce::Justification::centred, 1);
}

//==============================================================================
void LookAndFeel::drawComboBox (juce::Graphics& g, int width, int height, bool, int, int, int, int, juce::ComboBox& box)
{
    g.fillAll (backgroundColour);
    g.setColour (outlineColour);
    g.drawRect (juce::Rectangle<float> (0.0f, 0.0f, (float) box.getWidth(), (float) box.getHeight()), 2.0f);

    const auto h = (float) height;
    const auto side = h * 0.54545456f;
    // The triangle's height is centred vertically and its right corner sits 8 pixels from the
    // right edge: for height 22 the side is 12, the triangle about 10.4 tall, the apex at about y
    // 16.2 and the base at about 5.8.
    g.fillPath (downTriangle ((float) width - 8.0f - side / 2.0f, h - (h - side * triangleHeightRatio) / 2.0f, side));
}

juce::Font LookAndFeel::getComboBoxFont (juce::ComboBox&)
{
    return bodyFont;
}

//==============================================================================
void LookAndFeel::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                                    float rotaryStartAngle, float rotaryEndAngle, juce::Slider& slider)
{
    const auto radius = (float) juce::jmin (width, height) * 0.5f;
    const auto enabled = slider.isEnabled();
    const auto discColour = enabled ? accentColour : dimmed (accentColour);
    const auto rimColour = enabled ? outlineColour : dimmed (outlineColour);

    // The rim sits 6 pixels inside the square so that the pointer's tip can reach its edge.
    const auto discSize = juce::jmax (0.0f, 2.0f * radius - 12.0f);
    const juce::Rectangle<float> disc ((float) x + 6.0f, (float) y + 6.0f, discSize, discSize);
    g.setColour (discColour);
    g.fillEllipse (disc);
    g.setColour (rimColour);
    g.drawEllipse (disc, 3.0f);

    // The pointer is built pointing up around the origin: tip at the radius, base radius/5.2 out
    // and 2*radius/3.1 wide; in a 60-pixel square the tip reaches 30, the base about 5.8 out and
    // 19.4 wide.
    juce::Path pointer;
    pointer.startNewSubPath (0.0f, -radius);
    pointer.lineTo (-radius / 3.1f, -radius / 5.2f);
    pointer.lineTo (radius / 3.1f, -radius / 5.2f);
    pointer.closeSubPath();

    // sliderPos runs from 0 to 1, so 0 points at rotaryStartAngle and 1 at rotaryEndAngle; the
    // path is rotated about its origin first, then moved to the square's centre.
    const auto angle = rotaryStartAngle + sliderPos * (rotaryEndAngle - rotaryStartAngle);
    g.setColour (backgroundColour);
    g.fillPath (pointer, juce::AffineTransform::rotation (angle).translated ((float) x + radius, (float) y + radius));
}

//==============================================================================
int LookAndFeel::getTabButtonOverlap (int)
{
    // Tabs sit edge to edge without overlapping.
    return 0;
}

int LookAndFeel::getTabButtonBestWidth (juce::TabBarButton& button, int)
{
    // The measured text width is rounded up and padded by tabTextPadding, with minimumTabWidth as
    // the floor: text 50.3 pixels wide gives 63, text 20 pixels wide gives 40.
    const auto textWidth = (int) std::ceil (bodyFont.getStringWidthFloat (button.getButtonText()));
    return juce::jmax (minimumTabWidth, textWidth + tabTextPadding);
}

juce::Rectangle<int> LookAndFeel::getTabButtonExtraComponentBounds (const juce::TabBarButton&, juce::Rectangle<int>&,
                                                                    juce::Component&)
{
    return {};
}

void LookAndFeel::drawTabButton (juce::TabBarButton& button, juce::Graphics& g, bool isMouseOver, bool isMouseDown)
{
    juce::Path shape;
    createTabButtonShape (button, shape, isMouseOver, isMouseDown);

    auto labelColour = textColour;

    // The selected tab is a solid accent shape with background-coloured text; the others are
    // 3-pixel outlines that turn accent while hovered or pressed.
    if (button.getToggleState())
    {
        g.setColour (accentColour);
        g.fillPath (shape);
        labelColour = backgroundColour;
    }
    else
    {
        g.setColour (isMouseOver || isMouseDown ? accentColour : outlineColour);
        g.strokePath (shape, juce::PathStrokeType (3.0f));
    }

    g.setColour (labelColour);
    g.setFont (bodyFont);
    g.drawText (button.getButtonText(), button.getTextArea().toFloat(), juce::Justification::centred, true);
}

juce::Font LookAndFeel::getTabButtonFont (juce::TabBarButton&, float)
{
    return {};
}

void LookAndFeel::drawTabButtonText (juce::TabBarButton&, juce::Graphics&, bool, bool) {}

void LookAndFeel::drawTabAreaBehindFrontButton (juce::TabbedButtonBar&, juce::Graphics&, int, int) {}

void LookAndFeel::createTabButtonShape (juce::TabBarButton& button, juce::Path& path, bool, bool)
{
    const auto area = button.getActiveArea().toFloat();
    const auto x = area.getX();
    const auto y = area.getY();
    const auto right = area.getRight();
    const auto bottom = area.getBottom();
    const auto index = button.getIndex();

    path.clear();

    // Only the outer corners of the bar are rounded; the first-tab test wins for a single tab.
    if (index == 0)
    {
        path.startNewSubPath (x, bottom);
        path.lineTo (x, y);
        path.lineTo (right, y);
        // Rounding runs while the path has only the two edges meeting at the top-left, so only
        // that corner is rounded; the lines added after it keep square corners.
        path = path.createPathWithRoundedCorners (tabCornerRadius);
        path.lineTo (right, bottom);
        path.closeSubPath();
    }
    else if (index == button.getTabbedButtonBar().getNumTabs() - 1)
    {
        path.startNewSubPath (x, y);
        path.lineTo (right, y);
        path.lineTo (right, bottom);
        // The same for the last tab's top-right corner.
        path = path.createPathWithRoundedCorners (tabCornerRadius);
        path.lineTo (x, bottom);
        path.closeSubPath();
    }
    else
    {
        path.addRectangle (area);
    }
}

void LookAndFeel::fillTabButtonShape (juce::TabBarButton&, juce::Graphics&, const juce::Path&, bool, bool) {}

juce::Button* LookAndFeel::createTabBarExtrasButton()
{
    // A new placeholder on each call, handed to the tab bar that asks for it.
    return new ExtrasButtonPlaceholder();
}

//==============================================================================
LookAndFeel::ExtrasButtonPlaceholder::ExtrasButtonPlaceholder()
    : juce::ShapeButton ("Placeholder", juce::Colours::black, juce::Colours::black, juce::Colours::black)
{
}

void LookAndFeel::ExtrasButtonPlaceholder::paintButton (juce::Graphics& g, bool, bool)
{
    g.fillAll (juce::Colours::black);
}

} // namespace qmrk_gui
