#pragma once

namespace qmrk_gui
{
/**
    The user's own choices that belong to no project and no preset (today the editor's zoom), kept
    in one small XML file, "Settings.xml", in the plug-in's application-data folder beside the
    user-preset folder:

        <Settings zoom="150"/>

    Every instance of the plug-in reads and writes the same file; nothing of it goes into the host
    state or a preset. A missing, unreadable or malformed file reads as the defaults, and a value
    that is not one the plug-in offers is ignored.
*/
class UserSettings
{
public:
    static constexpr const char* fileName = "Settings.xml";
    static constexpr const char* rootTag = "Settings";
    static constexpr const char* zoomAttribute = "zoom";
    /** A larger file is not a settings file of ours and is not read. */
    static constexpr juce::int64 maxFileSize = 64 * 1024;

    /** The file in the given application-data folder; an empty folder path (no usable folder)
        remembers nothing. */
    explicit UserSettings (const juce::File& applicationDataFolder);

    /** The zoom level in percent last remembered, or EditorZoom::standardLevel when there is none. */
    [[nodiscard]] int readZoomPercent() const;
    /** Remembers a zoom level; the file's other settings stay. False when percent is not a zoom
        level or the file cannot be written. */
    bool writeZoomPercent (int percent) const;

    /** Empty when nothing can be remembered. */
    [[nodiscard]] const juce::File& getFile() const noexcept { return file; }

private:
    /** The file's document when it is one of ours. */
    [[nodiscard]] std::unique_ptr<juce::XmlElement> read() const;

    juce::File file;
};

} // namespace qmrk_gui
