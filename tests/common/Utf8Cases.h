#pragma once

#include <string>
#include <vector>

namespace tw::test
{
/** A byte sequence and whether RFC 3629 calls it well-formed UTF-8. */
struct Utf8Case
{
    const char* what;
    std::string bytes;
    bool wellFormed;
};

/** The forms RFC 3629 allows and those it rules out. The expected results come from the syntax
    in its section 4: the first byte of a sequence is 00..7F, C2..DF, E0..EF or F0..F4; after
    E0 the second byte is A0..BF (no overlong form), after ED 80..9F (no surrogate), after F0
    90..BF (no overlong form), after F4 80..8F (nothing above U+10FFFF); every other byte of a
    sequence is 80..BF. A zero byte is left out here: the project's own rule for it is tested
    where that rule lives. */
inline const std::vector<Utf8Case>& utf8Cases()
{
    static const std::vector<Utf8Case> cases {
        { "empty", "", true },
        { "ASCII", "Preset 1/a", true },
        { "U+007F, the last one-byte form", "\x7f", true },
        { "U+0080, the first two-byte form", "\xc2\x80", true },
        { "U+00E9 between ASCII", "Caf\xc3\xa9 2", true },
        { "U+07FF, the last two-byte form", "\xdf\xbf", true },
        { "U+0800, the first three-byte form", "\xe0\xa0\x80", true },
        { "U+D7FF, just below the surrogates", "\xed\x9f\xbf", true },
        { "U+E000, just above the surrogates", "\xee\x80\x80", true },
        { "U+FFFD", "\xef\xbf\xbd", true },
        { "U+FFFF, the last three-byte form", "\xef\xbf\xbf", true },
        { "U+10000, the first four-byte form", "\xf0\x90\x80\x80", true },
        { "U+10FFFF, the last code point", "\xf4\x8f\xbf\xbf", true },

        { "overlong two-byte U+0000 (C0)", "\xc0\x80", false },
        { "overlong two-byte '/' (C0)", "\xc0\xaf", false },
        { "overlong two-byte U+007F (C1)", "\xc1\xbf", false },
        { "overlong three-byte U+0000", "\xe0\x80\x80", false },
        { "overlong three-byte U+025E", "\xe0\x89\x9e", false },
        { "overlong three-byte U+07FF", "\xe0\x9f\xbf", false },
        { "overlong four-byte U+0000", "\xf0\x80\x80\x80", false },
        { "overlong four-byte U+FFFF", "\xf0\x8f\xbf\xbf", false },
        { "surrogate U+D800", "\xed\xa0\x80", false },
        { "surrogate U+DFFF", "\xed\xbf\xbf", false },
        { "surrogate pair written as two sequences", "\xed\xa0\xbd\xed\xb8\x80", false },
        { "U+110000, above the last code point", "\xf4\x90\x80\x80", false },
        { "U+1FFFFF (F7)", "\xf7\xbf\xbf\xbf", false },
        { "lead byte F5", "\xf5\x80\x80\x80", false },
        { "lead byte F8, five-byte form", "\xf8\x88\x80\x80\x80", false },
        { "lead byte FC, six-byte form", "\xfc\x84\x80\x80\x80\x80", false },
        { "lead byte FE", "\xfe", false },
        { "lead byte FF", "\xff", false },
        { "two-byte form cut off at the end", "ab\xc3", false },
        { "three-byte form cut off after two bytes", "ab\xe2\x82", false },
        { "four-byte form cut off after three bytes", "\xf0\x9f\x8e", false },
        { "four-byte form cut off before text",
          "\xf0\x9f\x8e"
          "abc",
          false },
        { "stray continuation byte 80", "\x80", false },
        { "stray continuation byte BF between ASCII",
          "a\xbf"
          "b",
          false },
        { "continuation byte after a complete two-byte form", "\xc3\xa9\xa9", false },
        { "lead byte followed by ASCII", "\xc3(", false },
    };
    return cases;
}

} // namespace tw::test
