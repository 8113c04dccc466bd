// The strict UTF-8 check that untrusted text passes before it becomes a juce::String.
#include <Utf8Cases.h>
#include <gtest/gtest.h>
#include <qmrk_gui/qmrk_gui.h>

namespace tw::test
{
namespace
{
bool check (const std::string& bytes)
{
    return qmrk_gui::isValidUtf8Text (bytes.data(), bytes.size());
}
} // namespace

TEST (Utf8Validation, FollowsTheRfc3629Syntax)
{
    for (const auto& c : utf8Cases())
        EXPECT_EQ (check (c.bytes), c.wellFormed) << c.what;
}

TEST (Utf8Validation, EveryMultiByteFormCutShortOrExtendedIsRefused)
{
    for (const auto& c : utf8Cases())
    {
        if (!c.wellFormed || c.bytes.size() < 2 || static_cast<unsigned char> (c.bytes.back()) < 0x80)
            continue;

        // Each of these ends with its only multi-byte sequence: dropping a byte truncates it, and
        // a further continuation byte has no lead byte.
        EXPECT_FALSE (check (c.bytes.substr (0, c.bytes.size() - 1))) << c.what;
        EXPECT_FALSE (check (c.bytes + "\x80")) << c.what;
        EXPECT_TRUE (check ("x" + c.bytes + "y")) << c.what;
    }
}

TEST (Utf8Validation, ZeroBytesAreRefusedAnywhereAndNothingIsReadPastTheCount)
{
    EXPECT_FALSE (check (std::string ("\0", 1)));
    EXPECT_FALSE (check (std::string ("ab\0", 3)));
    EXPECT_FALSE (check (std::string ("a\0\xc3\xa9", 4)));

    // Only the counted bytes are looked at: the bad byte after them does not count.
    const char text[] = "abc\xff";
    EXPECT_TRUE (qmrk_gui::isValidUtf8Text (text, 3));
    EXPECT_FALSE (qmrk_gui::isValidUtf8Text (text, 4));

    EXPECT_TRUE (qmrk_gui::isValidUtf8Text (nullptr, 0));
    EXPECT_FALSE (qmrk_gui::isValidUtf8Text (nullptr, 1));
}

} // namespace tw::test
