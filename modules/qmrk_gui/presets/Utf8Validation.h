#pragma once

namespace qmrk_gui
{
/** True when the bytes are well-formed UTF-8 (RFC 3629): every sequence is the shortest form of a
    code point up to U+10FFFF that is not a surrogate, and none is cut off at the end. A zero byte
    is refused as well: juce::String ends at the first one, so text checked here would otherwise
    become a shorter String than the bytes that were checked. Formats whose text ends at the
    first zero byte cut it there before asking.

    JUCE's own check lets overlong forms and surrogates through, and its String copies then count
    them differently from the bytes they copy, past the end of the buffer; untrusted bytes pass
    here before they become a String. */
[[nodiscard]] bool isValidUtf8Text (const void* data, size_t numBytes) noexcept;

} // namespace qmrk_gui
