#pragma once

#include <juce_graphics/juce_graphics.h>

/** The editor's palette as the design gives it, for tests that look at painted pixels. */
namespace tw::test::palette
{
inline const juce::Colour accent { 0xffff8c00 };  // accentColour, darkorange
inline const juce::Colour outline { 0xff00ced1 }; // outlineColour, darkturquoise
inline const juce::Colour black { 0xff000000 };   // backgroundColour
inline const juce::Colour almond { 0xffffebcd };  // textColour, blanchedalmond

// The outline's derived colours: hover and pressed shades scale red, green and blue by 1/1.4 and
// 1/2.3 and truncate; dimmed keeps 60 % of the alpha.
inline const juce::Colour outlineHover { 0xff009395 };
inline const juce::Colour outlinePressed { 0xff00595a };
inline const juce::Colour outlineDimmed { 0x9900ced1 };
inline const juce::Colour accentDimmed { 0x99ff8c00 };

} // namespace tw::test::palette
