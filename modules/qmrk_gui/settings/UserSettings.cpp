namespace qmrk_gui
{
UserSettings::UserSettings (const juce::File& applicationDataFolder)
    : file (applicationDataFolder.getFullPathName().isNotEmpty() ? applicationDataFolder.getChildFile (fileName)
                                                                 : juce::File())
{
}

std::unique_ptr<juce::XmlElement> UserSettings::read() const
{
    if (file.getFullPathName().isEmpty() || !file.existsAsFile() || file.getSize() > maxFileSize)
        return {};

    juce::MemoryBlock data;

    if (!file.loadFileAsData (data) || data.getSize() > (size_t) maxFileSize)
        return {};

    // Whatever lies in the user's folder is untrusted bytes until it has proven to be plain XML.
    if (!isSafeXmlText (static_cast<const char*> (data.getData()), data.getSize()))
        return {};

    juce::XmlDocument parser (juce::String::fromUTF8 (static_cast<const char*> (data.getData()), (int) data.getSize()));
    auto document = parser.getDocumentElement();

    if (document == nullptr || parser.getLastParseError().isNotEmpty() || !document->hasTagName (rootTag))
        return {};

    return document;
}

int UserSettings::readZoomPercent() const
{
    const auto document = read();

    if (document == nullptr)
        return EditorZoom::standardLevel;

    // Only a plain whole number: "150.5", "1e2" or "+150" are not something this plug-in wrote.
    const auto text = document->getStringAttribute (zoomAttribute);

    if (text.isEmpty() || text.length() > 4 || !text.containsOnly ("0123456789"))
        return EditorZoom::standardLevel;

    const auto percent = text.getIntValue();
    return EditorZoom::isLevel (percent) ? percent : EditorZoom::standardLevel;
}

bool UserSettings::writeZoomPercent (int percent) const
{
    if (!EditorZoom::isLevel (percent) || file.getFullPathName().isEmpty())
        return false;

    auto document = read();

    if (document == nullptr)
        document = std::make_unique<juce::XmlElement> (rootTag);

    document->setAttribute (zoomAttribute, percent);

    // Written beside the file and moved over it, so a reader never meets half a file.
    return file.getParentDirectory().createDirectory().wasOk() && document->writeTo (file);
}

} // namespace qmrk_gui
