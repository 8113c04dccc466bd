namespace qmrk_gui
{
namespace
{
constexpr int packWriteBufferSize = 16384;

bool isSafeEntryName (const juce::String& name)
{
    // "~" means the home folder on Unix, and nothing on Windows: refused everywhere, so that a pack
    // imports alike on every platform.
    if (juce::File::isAbsolutePath (name) || name.startsWithChar ('/') || name.startsWithChar ('\\') ||
        name.startsWithChar ('~') || (name.length() > 1 && name[1] == ':'))
        return false;

    for (const auto& part : juce::StringArray::fromTokens (name, "/\\", {}))
        if (part == "..")
            return false;

    return true;
}

// True when a folder between root (exclusive) and file is a symbolic link: writing there could
// land anywhere.
bool leadsThroughLink (const juce::File& root, const juce::File& file)
{
    for (auto folder = file.getParentDirectory(); folder != root && folder.isAChildOf (root);
         folder = folder.getParentDirectory())
        if (folder.isSymbolicLink())
            return true;

    return false;
}

//==============================================================================
// juce::ZipFile turns every entry name into a String as it opens an archive. The names are read
// here first from the central directory, walked as ZipFile walks it, and checked before ZipFile
// sees the archive; planExtraction then insists that ZipFile read the very same names, so an
// archive that the two would read differently is refused rather than trusted.
constexpr juce::uint32 endOfCentralDirectorySignature = 0x06054b50;
constexpr juce::uint32 centralHeaderSignature = 0x02014b50;
constexpr int endOfCentralDirectorySize = 22;
constexpr int centralHeaderSize = 46;
// ZipFile looks for the end record no further back than this from the end of the file.
constexpr juce::int64 endRecordSearchRange = 1 << 20;

juce::uint32 readUint32At (juce::InputStream& in, juce::int64 position)
{
    juce::uint8 bytes[4] = {};
    return in.setPosition (position) && in.read (bytes, 4) == 4 ? juce::ByteOrder::littleEndianInt (bytes) : 0;
}

/** The raw bytes of every entry name, in ZipFile's order; false when a name is not well-formed
    UTF-8 or there are more entries than a pack may hold. An archive without an end record has
    no names: ZipFile finds no entries in it either. */
bool readCheckedEntryNames (const juce::File& packFile, std::vector<juce::MemoryBlock>& names)
{
    juce::FileInputStream in (packFile);

    if (!in.openedOk())
        return false;

    const auto total = in.getTotalLength();
    const auto lowest = juce::jmax ((juce::int64) 0, total - endRecordSearchRange - endOfCentralDirectorySize);
    juce::int64 endRecord = -1;

    // Searched backwards from the end, as ZipFile does: a trailing comment may follow the record.
    juce::MemoryBlock tail;
    in.setPosition (lowest);
    in.readIntoMemoryBlock (tail, (ssize_t) (total - lowest));
    const auto* tailBytes = static_cast<const juce::uint8*> (tail.getData());

    for (auto i = (juce::int64) tail.getSize() - 4; i >= 0 && endRecord < 0; --i)
        if (juce::ByteOrder::littleEndianInt (tailBytes + i) == endOfCentralDirectorySignature)
            endRecord = lowest + i;

    if (endRecord < 0)
        return true;

    juce::uint8 record[endOfCentralDirectorySize] = {};

    if (!in.setPosition (endRecord) || in.read (record, endOfCentralDirectorySize) != endOfCentralDirectorySize)
        return false;

    const auto numEntries = (int) juce::ByteOrder::littleEndianShort (record + 10);
    auto directory = (juce::int64) juce::ByteOrder::littleEndianInt (record + 16);

    if (numEntries > PresetPackLimits::maxEntries)
        return false;

    // Some writers store the offset just past the first header's signature.
    if (directory >= 4 && readUint32At (in, directory) != centralHeaderSignature &&
        readUint32At (in, directory - 4) == centralHeaderSignature)
        directory -= 4;

    if (directory < 0 || directory >= total)
        return true;

    for (auto position = directory; names.size() < (size_t) numEntries;)
    {
        juce::uint8 header[centralHeaderSize] = {};

        if (position + centralHeaderSize > total || !in.setPosition (position) ||
            in.read (header, centralHeaderSize) != centralHeaderSize)
            break;

        const auto nameLength = (int) juce::ByteOrder::littleEndianShort (header + 28);
        const auto extraLength = (int) juce::ByteOrder::littleEndianShort (header + 30);
        const auto commentLength = (int) juce::ByteOrder::littleEndianShort (header + 32);

        if (position + centralHeaderSize + nameLength > total)
            break;

        juce::MemoryBlock name ((size_t) nameLength);

        if (nameLength > 0 && in.read (name.getData(), nameLength) != nameLength)
            return false;

        if (!isValidUtf8Text (name.getData(), name.getSize()))
            return false;

        names.push_back (std::move (name));
        position += centralHeaderSize + nameLength + extraLength + commentLength;
    }

    return true;
}

/** True when ZipFile's name for an entry holds exactly the bytes that were checked. */
bool isCheckedName (const juce::String& name, const juce::MemoryBlock& checked)
{
    const auto* raw = name.toRawUTF8();
    const auto length = std::strlen (raw);
    return length == checked.getSize() && (length == 0 || std::memcmp (raw, checked.getData(), length) == 0);
}

//==============================================================================
struct PlannedEntry
{
    int index = 0;
    juce::File file;
    juce::int64 size = 0;
    bool isFolder = false;
};

// Checks every entry before anything is written, so a hostile archive writes nothing.
bool planExtraction (const juce::ZipFile& zip, const std::vector<juce::MemoryBlock>& checkedNames,
                     const juce::File& target, std::vector<PlannedEntry>& plan)
{
    const auto numEntries = zip.getNumEntries();

    if (numEntries <= 0 || numEntries > PresetPackLimits::maxEntries || (size_t) numEntries != checkedNames.size())
        return false;

    juce::int64 total = 0;

    for (int i = 0; i < numEntries; ++i)
    {
        const auto* entry = zip.getEntry (i);

        // A file that changed since its names were checked is not the archive that was checked.
        if (entry == nullptr || entry->isSymbolicLink || !isCheckedName (entry->filename, checkedNames[(size_t) i]))
            return false;

#if JUCE_WINDOWS
        const auto name = entry->filename;
#else
        const auto name = entry->filename.replaceCharacter ('\\', '/');
#endif

        if (name.isEmpty())
            continue;

        if (!isSafeEntryName (name))
            return false;

        PlannedEntry planned;
        planned.index = i;
        planned.file = target.getChildFile (name);
        planned.isFolder = name.endsWithChar ('/') || name.endsWithChar ('\\');
        planned.size = entry->uncompressedSize;

        if (!planned.file.isAChildOf (target) || leadsThroughLink (target, planned.file))
            return false;

        if (!planned.isFolder)
        {
            if (planned.size < 0 || planned.size > PresetPackLimits::maxEntrySize)
                return false;

            total += planned.size;

            if (total > PresetPackLimits::maxTotalSize)
                return false;
        }

        plan.push_back (planned);
    }

    return true;
}
} // namespace

//==============================================================================
bool PresetManager::UserPresetFolder::addToZip (juce::ZipFile::Builder& builder, const juce::File& packRoot) const
{
    for (const auto* preset : presets)
    {
        if (preset == nullptr || !preset->file.existsAsFile())
            continue;

        if (preset->file.getSize() > PresetFileLimits::maxPresetFileSize)
            return false;

        // Read now rather than keeping a file open per entry until the archive is written; a link
        // is packed as the preset it points to.
        juce::MemoryBlock data;

        if (!preset->file.loadFileAsData (data))
            return false;

        builder.addEntry (new juce::MemoryInputStream (std::move (data)), 0,
                          preset->file.getRelativePathFrom (packRoot), preset->file.getLastModificationTime());
    }

    for (const auto* sub : subfolders)
        if (sub != nullptr && !sub->addToZip (builder, packRoot))
            return false;

    return true;
}

bool createPresetPack (const PresetManager::UserPresetFolder& folder, const juce::File& packFile)
{
    if (packFile.getFullPathName().isEmpty() || packFile.isDirectory() || !folder.folder.isDirectory())
        return false;

    juce::ZipFile::Builder builder;

    if (!folder.addToZip (builder, folder.folder))
        return false;

    // A FileOutputStream would append to an existing pack; the archive replaces it instead, and
    // only once it has been written completely.
    juce::TemporaryFile temp (packFile, juce::TemporaryFile::useHiddenFile);

    {
        juce::FileOutputStream out (temp.getFile(), packWriteBufferSize);

        if (out.failedToOpen() || !builder.writeToStream (out, nullptr))
            return false;

        out.flush();

        if (out.getStatus().failed())
            return false;
    }

    return temp.overwriteTargetFileWithTemporary();
}

juce::File getPresetPackTarget (const juce::File& packFile, const juce::File& userPresetFolder)
{
    if (packFile.getFullPathName().isEmpty() || userPresetFolder.getFullPathName().isEmpty())
        return {};

    const auto name = packFile.getFileNameWithoutExtension();

    // A hidden folder would never be listed, and "." or ".." are no new folder at all.
    if (name.isEmpty() || name.startsWithChar ('.'))
        return {};

    const auto target = userPresetFolder.getChildFile (name);
    return target.getParentDirectory() == userPresetFolder ? target : juce::File();
}

bool unpackPresetPack (const juce::File& packFile, const juce::File& userPresetFolder)
{
    const auto target = getPresetPackTarget (packFile, userPresetFolder);

    if (target == juce::File() || !userPresetFolder.isDirectory() || !packFile.existsAsFile())
        return false;

    // Checked before ZipFile opens the archive: it makes Strings of the names as it does.
    std::vector<juce::MemoryBlock> checkedNames;

    if (!readCheckedEntryNames (packFile, checkedNames))
        return false;

    juce::ZipFile zip (packFile);
    std::vector<PlannedEntry> plan;

    if (!planExtraction (zip, checkedNames, target, plan))
        return false;

    if (!target.isDirectory() && !target.createDirectory().wasOk())
        return false;

    for (const auto& planned : plan)
    {
        if (planned.isFolder)
        {
            if (!planned.file.createDirectory().wasOk())
                return false;

            continue;
        }

        std::unique_ptr<juce::InputStream> in (zip.createStreamForEntry (planned.index));

        if (in == nullptr)
            return false;

        // Read at most one byte more than declared: a deflated entry may expand beyond its header.
        juce::MemoryBlock data;
        const auto numRead = in->readIntoMemoryBlock (data, (ssize_t) planned.size + 1);

        if ((juce::int64) numRead != planned.size)
            return false;

        if (!planned.file.getParentDirectory().createDirectory().wasOk() ||
            !replaceFileAtomically (planned.file, data.getData(), data.getSize()))
            return false;
    }

    return true;
}

} // namespace qmrk_gui
