/*
 * Tests packing a user folder into a ZIP archive and importing it back with createPresetPack,
 * unpackPresetPack and getPresetPackTarget. The fixture writes two presets under Packed, one
 * directly and one in Packed/Live, and builds a manager over the user folder. Helpers read ZIP
 * local headers straight from the bytes, list a folder tree, and build archives whose entry names
 * are written exactly as given, raw bytes included. The import tests check that the pack target is
 * a new child folder named after the pack, and that a refused archive writes nothing anywhere.
 */
#include "PresetTestSupport.h"

#include <Utf8Cases.h>
#include <memory>

namespace tw::test
{
namespace
{
// One ZIP local header: the entry name, and the compression method as stored, where 0 means stored
// and 8 means deflated.
struct LocalEntry
{
    juce::String name;
    int method;
};

// The local headers in file order, read straight from the bytes (ZipFile hides the method).
std::vector<LocalEntry> readLocalEntries (const juce::File& pack)
{
    std::vector<LocalEntry> entries;
    const auto bytes = readBytes (pack);
    const auto* data = static_cast<const juce::uint8*> (bytes.getData());
    size_t offset = 0;

    // A local header is 30 bytes and starts with signature 0x04034b50. Parsing stops at the first
    // other signature, which is where the central directory begins.
    while (offset + 30 <= bytes.getSize() && juce::ByteOrder::littleEndianInt (data + offset) == 0x04034b50)
    {
        // Field offsets in the local header: method at 8, compressed size at 18, name length at 26
        // and extra length at 28. The name follows at 30.
        const auto method = juce::ByteOrder::littleEndianShort (data + offset + 8);
        const auto compressedSize = juce::ByteOrder::littleEndianInt (data + offset + 18);
        const auto nameLength = juce::ByteOrder::littleEndianShort (data + offset + 26);
        const auto extraLength = juce::ByteOrder::littleEndianShort (data + offset + 28);
        entries.push_back ({ juce::String::fromUTF8 ((const char*) data + offset + 30, nameLength), method });
        // Skips the header, name, extra field and compressed data. This assumes the sizes are in
        // the header and no data descriptor follows.
        offset += 30u + nameLength + extraLength + compressedSize;
    }

    return entries;
}

// Every file and folder below root, as sorted relative paths; empty means nothing was written
// there.
juce::StringArray listRelative (const juce::File& root)
{
    juce::StringArray found;

    for (const auto& f : root.findChildFiles (juce::File::findFilesAndDirectories, true, "*"))
        found.add (f.getRelativePathFrom (root));

    found.sort (false);
    return found;
}

struct PresetPacksTest : ::testing::Test
{
    PresetPacksTest()
    {
        // Both presets are written before the manager is built, so its folder tree includes Packed
        // and Packed/Live.
        for (const auto* name : { "Packed/a.tw10", "Packed/Live/b.tw10" })
            EXPECT_TRUE (writeBytes (users.getChildFile (name), processor.makePreset (0.3f, 2, true)));

        manager = std::make_unique<Manager> (processor, "Tw10", users);
    }

    // Assumes the Packed folder was found; the result is dereferenced without a check.
    Manager::UserPresetFolder& packedFolder() const { return *manager->findFolder (users.getChildFile ("Packed")); }

    /** An archive whose entries are written exactly as named. */
    juce::File craftArchive (const juce::String& fileName,
                             const std::vector<std::pair<juce::String, juce::MemoryBlock>>& entries,
                             int compression = 0) const
    {
        // Compression 0 stores entries uncompressed; higher values deflate them. Names go into the
        // headers without being cleaned.
        juce::ZipFile::Builder builder;

        for (const auto& [name, content] : entries)
            builder.addEntry (new juce::MemoryInputStream (content, true), compression, name,
                              juce::Time::getCurrentTime());

        const auto file = temp.get().getChildFile (fileName);
        EXPECT_TRUE (file.deleteFile()); // an output stream appends to an existing file
        juce::FileOutputStream out (file);
        EXPECT_TRUE (out.openedOk() && builder.writeToStream (out, nullptr));
        return file;
    }

    /** An archive of "good.tw10" and an entry whose name is exactly these bytes: written under a
        stand-in name of the same length, which is then replaced in every header, so that the
        bytes never pass through a juce::String. */
    juce::File craftArchiveWithRawName (const juce::String& fileName, const std::string& rawName,
                                        const juce::MemoryBlock& content) const
    {
        // The entry is first written under a same-length name of 'Q' bytes, so every header offset
        // and length stays valid when those bytes are overwritten.
        const std::string standIn (rawName.size(), 'Q');
        const auto file = craftArchive (fileName, { { "good.tw10", content }, { standIn, content } });

        auto bytes = readBytes (file);
        auto* data = static_cast<char*> (bytes.getData());
        int replaced = 0;

        // After a match the index jumps past it, so overlapping runs of 'Q' are not counted twice.
        for (size_t i = 0; i + standIn.size() <= bytes.getSize(); ++i)
            if (std::memcmp (data + i, standIn.data(), standIn.size()) == 0)
            {
                std::memcpy (data + i, rawName.data(), rawName.size());
                i += standIn.size() - 1;
                ++replaced;
            }

        EXPECT_EQ (replaced, 2) << "the stand-in name should appear in the local and the central header";
        EXPECT_TRUE (writeBytes (file, bytes));
        return file;
    }

    TempFolder temp;
    juce::File users { temp.get().getChildFile ("Presets") };
    juce::File outside { temp.get().getChildFile ("outside") };
    FakePresetProcessor processor;
    std::unique_ptr<Manager> manager;
};

// Entry names in the pack use the platform path separator, so expected names are built with it.
const auto sep = juce::String (juce::File::getSeparatorString());
} // namespace

TEST_F (PresetPacksTest, PackHoldsStoredEntriesInFolderOrderAndUnpacksIntoANewFolder)
{
    // The pack is named Set, so unpacking it must create users/Set.
    const auto pack = temp.get().getChildFile ("Set.tw10_pack");
    ASSERT_TRUE (qmrk_gui::createPresetPack (packedFolder(), pack));

    // Entries appear in folder order: the folder's own presets, then its subfolders. Each uses
    // method 0, meaning stored without compression.
    const auto entries = readLocalEntries (pack);
    ASSERT_EQ (entries.size(), (size_t) 2);
    EXPECT_EQ (entries[0].name, "a.tw10");
    EXPECT_EQ (entries[1].name, "Live" + sep + "b.tw10");
    EXPECT_EQ (entries[0].method, 0);
    EXPECT_EQ (entries[1].method, 0);

    ASSERT_TRUE (qmrk_gui::unpackPresetPack (pack, users));
    const auto set = users.getChildFile ("Set");

    for (const auto* name : { "a.tw10", "Live/b.tw10" })
        EXPECT_EQ (readBytes (set.getChildFile (name)), readBytes (users.getChildFile ("Packed").getChildFile (name)))
            << name;

    // After a rescan the imported folder shows names capitalised from the file names: "a.tw10"
    // becomes "A".
    manager->rescanUserPresets();
    const auto* imported = manager->findFolder (set);
    ASSERT_NE (imported, nullptr);
    EXPECT_EQ (imported->name, "Set");
    ASSERT_EQ (imported->presets.size(), 1);
    EXPECT_EQ (imported->presets[0]->name, "A");
    ASSERT_EQ (imported->subfolders.size(), 1);
    EXPECT_EQ (imported->subfolders[0]->name, "Live");
    EXPECT_EQ (imported->subfolders[0]->presets[0]->name, "B");

    FakePresetProcessor loader;
    EXPECT_TRUE (loader.loadFromFile (set.getChildFile ("Live/b.tw10")));

    // Importing again writes into the same folder and keeps the ids.
    const auto idBefore = imported->presets[0]->id;
    ASSERT_TRUE (qmrk_gui::unpackPresetPack (pack, users));
    manager->rescanUserPresets();
    EXPECT_EQ (manager->findFolder (set)->presets[0]->id, idBefore);
}

TEST_F (PresetPacksTest, OverwritingAPackLeavesExactlyTheNewArchive)
{
    const auto fresh = temp.get().getChildFile ("fresh.tw10_pack");
    const auto existing = temp.get().getChildFile ("existing.tw10_pack");
    // The old file is 18000 bytes, far larger than the new archive. The check would fail if stale
    // bytes were left after the new data.
    ASSERT_TRUE (existing.replaceWithText (juce::String::repeatedString ("old pack ", 2000)));

    ASSERT_TRUE (qmrk_gui::createPresetPack (packedFolder(), fresh));
    ASSERT_TRUE (qmrk_gui::createPresetPack (packedFolder(), existing));
    EXPECT_EQ (readBytes (existing), readBytes (fresh));
}

TEST_F (PresetPacksTest, FilesGoneSinceTheScanAreLeftOutAndFoldersAreNoTarget)
{
    // The file is deleted after the manager's scan, so the folder still lists it. The pack must
    // leave it out and not fail.
    ASSERT_TRUE (users.getChildFile ("Packed/a.tw10").deleteFile());
    const auto pack = temp.get().getChildFile ("partial.tw10_pack");
    ASSERT_TRUE (qmrk_gui::createPresetPack (packedFolder(), pack));

    const auto entries = readLocalEntries (pack);
    ASSERT_EQ (entries.size(), (size_t) 1);
    EXPECT_EQ (entries[0].name, "Live" + sep + "b.tw10");

    // A directory or an empty File is refused as the pack destination.
    EXPECT_FALSE (qmrk_gui::createPresetPack (packedFolder(), temp.get()));
    EXPECT_FALSE (qmrk_gui::createPresetPack (packedFolder(), juce::File()));
}

TEST_F (PresetPacksTest, PackTargetIsAlwaysANewChildOfThePresetFolder)
{
    // The folder name is the pack name without its last extension. "...tw10_pack" would give ".."
    // and "..tw10_pack" would give "."; both are refused.
    const struct
    {
        const char* packName;
        const char* expectedFolder; // empty: refused
    } cases[] = {
        { "Set.tw10_pack", "Set" },
        { "My.Pack.tw10_pack", "My.Pack" },
        { "NoExtension", "NoExtension" },
        { "...tw10_pack", "" },
        { "..tw10_pack", "" },
    };

    for (const auto& c : cases)
    {
        const auto target = qmrk_gui::getPresetPackTarget (temp.get().getChildFile (c.packName), users);
        const auto expected =
            juce::String (c.expectedFolder).isEmpty() ? juce::File() : users.getChildFile (c.expectedFolder);
        EXPECT_EQ (target, expected) << c.packName;
    }

    // With no user preset folder there is no target.
    EXPECT_EQ (qmrk_gui::getPresetPackTarget (temp.get().getChildFile ("Set.tw10_pack"), juce::File()), juce::File());
}

TEST_F (PresetPacksTest, HostileArchivesWriteNothing)
{
    ASSERT_TRUE (outside.createDirectory().wasOk());
    const juce::MemoryBlock preset = processor.makePreset (0.5f, 5, false);
    // One byte more than the limit. It is zero-filled, so deflating makes it tiny, and only its
    // uncompressed size can exceed the limit.
    const juce::MemoryBlock big ((size_t) qmrk_gui::PresetPackLimits::maxEntrySize + 1, true);

    const struct
    {
        const char* what;
        juce::String entryName;
        juce::MemoryBlock content;
        int compression;
    } cases[] = {
        { "parent", "../outside/evil.tw10", preset, 0 },
        { "parent, backslashes", "..\\outside\\evil.tw10", preset, 0 },
        { "parent inside", "sub/../../outside/evil.tw10", preset, 0 },
        { "absolute", outside.getChildFile ("evil.tw10").getFullPathName(), preset, 0 },
        { "home", "~/evil.tw10", preset, 0 },
        { "larger than a preset, deflated", "big.tw10", big, 9 },
    };

    // Each archive puts a harmless entry first, so a refusal discovered during extraction would
    // already have written good.tw10. Nothing may appear in Hostile, in outside or in temp.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // A harmless entry first: nothing at all may be extracted.
        const auto pack =
            craftArchive ("Hostile.tw10_pack", { { "good.tw10", preset }, { c.entryName, c.content } }, c.compression);

        EXPECT_FALSE (qmrk_gui::unpackPresetPack (pack, users));
        EXPECT_FALSE (users.getChildFile ("Hostile").exists());
        EXPECT_TRUE (listRelative (outside).isEmpty());
        EXPECT_FALSE (temp.get().getChildFile ("evil.tw10").exists());
    }

    // JUCE's own extraction refuses the escaping entry too.
    const auto pack = craftArchive ("Escape.tw10_pack", { { "../outside/evil.tw10", preset } });
    const auto juceTarget = temp.get().getChildFile ("juce_target");
    ASSERT_TRUE (juceTarget.createDirectory().wasOk());
    juce::ZipFile zip (pack);
    ASSERT_EQ (zip.getNumEntries(), 1);
    EXPECT_EQ (zip.getEntry (0)->filename, "../outside/evil.tw10");
    EXPECT_TRUE (zip.uncompressTo (juceTarget, true).failed());
    EXPECT_TRUE (listRelative (outside).isEmpty());
}

// JUCE makes Strings of every entry name as it opens an archive, and its Strings overrun their
// buffers on malformed UTF-8: a pack with such a name is refused before JUCE reads it.
TEST_F (PresetPacksTest, EntryNamesThatAreNotWellFormedUtf8StopTheImportBeforeAnythingIsWritten)
{
    // Runs every byte case, plus a name with a zero byte in the middle, through an import.
    const auto preset = processor.makePreset (0.5f, 5, false);
    auto cases = utf8Cases();
    cases.push_back ({ "a zero byte that would hide the rest of the name",
                       std::string ("evil.tw10") + '\0' + "/../../outside.tw10", false });

    for (const auto& c : cases)
    {
        // An empty case would only produce the plain name "xppp…", which says nothing about the
        // bytes.
        if (c.bytes.empty())
            continue;

        SCOPED_TRACE (c.what);
        // Long, so that an overrun reaches past the slack of JUCE's String buffers, where ASan sees it.
        const auto rawName = "x" + c.bytes + std::string (40, 'p') + ".tw10";
        const auto pack = craftArchiveWithRawName ("Named.tw10_pack", rawName, preset);
        const auto target = users.getChildFile ("Named");

        // Well-formed names import both entries. Any malformed name refuses the whole pack,
        // including good.tw10.
        EXPECT_EQ (qmrk_gui::unpackPresetPack (pack, users), c.wellFormed);

        if (c.wellFormed)
        {
            const auto name = juce::String::fromUTF8 (rawName.data(), static_cast<int> (rawName.size()));
            EXPECT_EQ (readBytes (target.getChildFile (name)), preset);
            EXPECT_EQ (readBytes (target.getChildFile ("good.tw10")), preset);
        }
        else
        {
            EXPECT_FALSE (target.exists());
        }

        // Removes the imported folder so the next case starts without a Named folder.
        ASSERT_TRUE (target.deleteRecursively());
    }
}

// Windows lets only privileged users make symbolic links, and Wine makes none at all.
#if !JUCE_WINDOWS
TEST_F (PresetPacksTest, LinksInArchivesOrOnTheWayAreRefused)
{
    ASSERT_TRUE (outside.createDirectory().wasOk());
    const auto preset = processor.makePreset (0.5f, 5, false);

    // An archive entry that is a symbolic link.
    const auto linked = temp.get().getChildFile ("linked_preset.tw10");
    ASSERT_TRUE (writeBytes (linked, preset));
    const auto link = temp.get().getChildFile ("link.tw10");
    ASSERT_TRUE (juce::File::createSymbolicLink (link, linked.getFullPathName(), true));
    juce::ZipFile::Builder builder;
    builder.addFile (link, 0, "link.tw10");
    const auto linkPack = temp.get().getChildFile ("Linked.tw10_pack");
    {
        juce::FileOutputStream out (linkPack);
        ASSERT_TRUE (builder.writeToStream (out, nullptr));
    }
    // The archive really does mark the entry as a link, so the refusal below is tested on the link
    // flag.
    ASSERT_TRUE (juce::ZipFile (linkPack).getEntry (0)->isSymbolicLink);
    EXPECT_FALSE (qmrk_gui::unpackPresetPack (linkPack, users));
    EXPECT_FALSE (users.getChildFile ("Linked").exists());

    // A folder of the target that links elsewhere.
    const auto target = users.getChildFile ("Routed");
    ASSERT_TRUE (target.createDirectory().wasOk());
    ASSERT_TRUE (juce::File::createSymbolicLink (target.getChildFile ("Live"), outside.getFullPathName(), true));
    const auto routed = craftArchive ("Routed.tw10_pack", { { "Live/b.tw10", preset } });
    EXPECT_FALSE (qmrk_gui::unpackPresetPack (routed, users));
    EXPECT_TRUE (listRelative (outside).isEmpty());
}
#endif

// A file that is not an archive, an empty or missing destination folder, and a missing pack all
// fail without creating any folder.
TEST_F (PresetPacksTest, NonArchivesAndMissingFoldersImportNothing)
{
    const auto notZip = temp.get().getChildFile ("Broken.tw10_pack");
    ASSERT_TRUE (notZip.replaceWithText ("this is not an archive"));
    EXPECT_FALSE (qmrk_gui::unpackPresetPack (notZip, users));
    EXPECT_FALSE (users.getChildFile ("Broken").exists());

    const auto pack = temp.get().getChildFile ("Set.tw10_pack");
    ASSERT_TRUE (qmrk_gui::createPresetPack (packedFolder(), pack));
    EXPECT_FALSE (qmrk_gui::unpackPresetPack (pack, juce::File()));
    // The missing destination folder is not created by the failed import.
    EXPECT_FALSE (qmrk_gui::unpackPresetPack (pack, temp.get().getChildFile ("no_such_folder")));
    EXPECT_FALSE (temp.get().getChildFile ("no_such_folder").exists());
    EXPECT_FALSE (qmrk_gui::unpackPresetPack (temp.get().getChildFile ("missing.tw10_pack"), users));
}

} // namespace tw::test
