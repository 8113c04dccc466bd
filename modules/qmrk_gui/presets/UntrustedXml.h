#pragma once

namespace qmrk_gui
{
/** True when bytes from a file or a host may be handed to JUCE's XML parser: well-formed UTF-8
    text (see isValidUtf8Text) that carries nothing the parser mishandles. That is no DTD (entity
    expansion), no processing instruction but a leading XML declaration (JUCE 7's parser loops
    forever on one followed by text inside an element) and no nesting deeper than maxXmlDepth (it
    recurses once per level). Our own documents need none of these. */
[[nodiscard]] bool isSafeXmlText (const char* text, size_t numBytes);

/** Deeper than any document of ours. */
inline constexpr int maxXmlDepth = 64;

} // namespace qmrk_gui
