namespace qmrk_gui
{
namespace
{
bool hasNoProcessingInstructions (const juce::String& document)
{
    auto rest = document.trimStart();
    if (rest.startsWith ("<?xml"))
    {
        const auto endOfDeclaration = rest.indexOf ("?>");
        if (endOfDeclaration < 0)
            return false;
        rest = rest.substring (endOfDeclaration + 2);
    }
    return !rest.contains ("<?");
}

/** A cheap scan, so that the recursive parser never sees a hostile nesting depth. */
bool nestingIsShallow (const char* text, size_t numBytes) noexcept
{
    int depth = 0;
    for (size_t i = 0; i + 1 < numBytes; ++i)
    {
        if (text[i] == '<')
        {
            const auto next = text[i + 1];
            if (next == '/')
                --depth;
            else if (next != '?' && next != '!' && ++depth > maxXmlDepth)
                return false;
        }
        else if (text[i] == '/' && text[i + 1] == '>')
        {
            --depth;
        }
    }
    return true;
}
} // namespace

bool isSafeXmlText (const char* text, size_t numBytes)
{
    if (text == nullptr || numBytes > static_cast<size_t> (std::numeric_limits<int>::max()))
        return false;

    // Checked strictly before the bytes become a String: JUCE's own check passes overlong forms,
    // which its String operations then copy past the end of their buffers.
    if (!isValidUtf8Text (text, numBytes))
        return false;

    const juce::String document (juce::CharPointer_UTF8 (text), juce::CharPointer_UTF8 (text + numBytes));
    return !document.contains ("<!") && hasNoProcessingInstructions (document) && nestingIsShallow (text, numBytes);
}

} // namespace qmrk_gui
