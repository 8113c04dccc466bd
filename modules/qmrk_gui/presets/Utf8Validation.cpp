/*
 * Refuses untrusted bytes that hold a zero byte or malformed UTF-8; an empty range passes, even
 * with a null pointer.
 */
#include <utf8/core.h>

namespace qmrk_gui
{
bool isValidUtf8Text (const void* data, size_t numBytes) noexcept
{
    if (numBytes == 0)
        return true;

    if (data == nullptr)
        return false;

    const auto* begin = static_cast<const unsigned char*> (data);
    const auto* end = begin + numBytes;
    return std::find (begin, end, 0) == end && utf8::is_valid (begin, end);
}

} // namespace qmrk_gui
