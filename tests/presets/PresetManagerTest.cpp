/*
 * Tests the preset manager against a fake processor: how ids are handed out, the factory category
 * tree, stepping through presets, scanning user folders, saving and restoring which preset is
 * loaded, loose presets and the default preset. The fixture holds a temporary user folder, a
 * factory table from TestLibrary, and a processor that keeps raw pointers to a recording display
 * and to the current manager. start() follows the processor's own order: construct the manager,
 * then initialise it. It then clears the display so each test sees only its own events. Ids begin
 * at 10. User files found at start-up take the first ids in name order, and factory presets follow
 * in table row order.
 */
#include "PresetTestSupport.h"

#include <Utf8Cases.h>
#include <memory>

#if !JUCE_WINDOWS
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace tw::test
{
namespace
{
/** A library shaped like the product's: nested categories registered after their presets, a
    root category holding the default preset. */
struct TestLibrary
{
    // Builds five preset blobs whose Mix values run 0.1, 0.2 … 0.5, so that blob i can be
    // recognised after loading by its Mix of 0.1 * (i + 1).
    TestLibrary()
    {
        FakePresetProcessor maker;

        for (int i = 0; i < 5; ++i)
            blobs.push_back (maker.makePreset (0.1f * (float) (i + 1), i + 1, i % 2 == 0));
    }

    // Rows list children before their parents, so a parent row can name subcategories that are
    // already registered. Only the Root row sets the last field and holds the preset flagged as
    // default.
    std::vector<Manager::FactoryCategoryInfo> rows() const
    {
        // Each info points into blobs, so the bytes live exactly as long as this TestLibrary.
        const auto preset = [this] (const char* name, size_t index, bool isDefault = false) {
            return Manager::FactoryPresetInfo { name, blobs[index].getData(), (int) blobs[index].getSize(), isDefault };
        };

        return {
            { "Guitar//Clean//Modulation", { preset ("Cowboy bebop", 0), preset ("Down the well", 1) }, {}, false },
            { "Guitar//Clean", {}, { "Guitar//Clean//Modulation" }, false },
            { "Guitar", { preset ("Flangish", 2) }, { "Guitar//Clean" }, false },
            { "Root", { preset ("Default", 3, true), preset ("Low", 4) }, { "Guitar" }, true },
        };
    }

    // Default is built from blob 3, so its Mix is 0.1 * (3 + 1) = 0.4.
    static constexpr float defaultMix = 0.4f; // blob 3

    std::vector<juce::MemoryBlock> blobs;
};

// Members are declared in dependency order. users is built from temp, so temp must come before it.
// The processor is given pointers to display and manager rather than owning them.
struct PresetManagerTest : ::testing::Test
{
    PresetManagerTest() { processor.display = &display; }

    // The processor holds raw pointers to display and manager, and those members are destroyed
    // after this body runs. Clearing the pointers first means the processor never holds a dangling
    // pointer during teardown.
    ~PresetManagerTest() override
    {
        processor.display = nullptr;
        processor.manager = nullptr;
    }

    juce::File userFile (const juce::String& relativePath) const { return users.getChildFile (relativePath); }

    // Writes a preset with the given Mix under the user folder. A relative path with folders, such
    // as "d1/x1.tw10", places the file in nested subfolders.
    juce::File addUserFile (const juce::String& relativePath, float mix = 0.5f)
    {
        const auto file = userFile (relativePath);
        EXPECT_TRUE (writeBytes (file, processor.makePreset (mix, 4, false)));
        return file;
    }

    /** The manager as the processor builds it: constructed, then started up. */
    Manager& start (bool withLibrary = true)
    {
        // Calling start again replaces the previous manager, so processor.manager is repointed to
        // the new one straight away.
        manager = std::make_unique<Manager> (processor, "Tw10", users);
        processor.manager = manager.get();

        // Without a library only the user folder is set and scanned, so there is no factory tree
        // and no default preset.
        if (withLibrary)
            EXPECT_TRUE (manager->initialise (library.rows()));
        else
            manager->setUserPresetFolder (users);

        // Initialising loads the default preset, which records display events; resetting here
        // leaves the test only the events it causes itself.
        display = {};
        return *manager;
    }

    // Dereferences the lookup result directly, so it is only meant for names that are known to be
    // in the table.
    int idOf (const char* factoryName) const { return manager->findFactoryPreset (factoryName)->id; }

    TempFolder temp;
    juce::File users { temp.get().getChildFile ("Presets") };
    TestLibrary library;
    FakePresetProcessor processor;
    RecordingDisplay display;
    std::unique_ptr<Manager> manager;
};
} // namespace

TEST_F (PresetManagerTest, ExtensionsComeFromThePluginCode)
{
    // Every spelling gives the same lower-case extension with a single leading dot, for example
    // "TW10" and ".tw10" both give ".tw10".
    for (const auto* code : { "Tw10", ".tw10", "TW10" })
    {
        const Manager m (processor, code, {});
        EXPECT_EQ (m.getExtension(), ".tw10") << code;
        EXPECT_EQ (m.getPackExtension(), ".tw10_pack") << code;
    }
}

// Factory ids come after the user ids. With no user files Cowboy bebop is 10; with two user files
// it is 12, and Default moves from 13 to 15.
TEST_F (PresetManagerTest, IdsWithNoneAndWithTwoUserPresets)
{
    const struct
    {
        int numUserPresets;
        int cowboyId, defaultId, lowId;
    } cases[] = { { 0, 10, 13, 14 }, { 2, 12, 15, 16 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.numUserPresets);
        // The user folder is emptied before each case so that the second case sees exactly two
        // files.
        users.deleteRecursively();
        ASSERT_TRUE (users.createDirectory().wasOk());

        // Listed in name order whatever order the platform gives.
        if (c.numUserPresets == 2)
        {
            // The files are written in reverse name order, yet a_first still gets id 10, so the
            // order comes from sorting rather than from creation.
            addUserFile ("b_second.tw10");
            addUserFile ("a_first.tw10");
        }

        auto& m = start();
        EXPECT_EQ (idOf ("Cowboy bebop"), c.cowboyId);
        EXPECT_EQ (idOf ("Down the well"), c.cowboyId + 1);
        EXPECT_EQ (idOf ("Default"), c.defaultId);
        EXPECT_EQ (idOf ("Low"), c.lowId);
        EXPECT_EQ (m.getDefaultPreset()->id, c.defaultId);

        if (c.numUserPresets == 2)
        {
            EXPECT_EQ (m.findUserPreset (userFile ("a_first.tw10"))->id, 10);
            EXPECT_EQ (m.findUserPreset (userFile ("b_second.tw10"))->id, 11);
            // The display name comes from the file name: the underscore becomes a space and the
            // first letter is capitalised.
            EXPECT_EQ (m.getUserPreset (10)->name, "A first");
        }

        // The start-up sequence: default current, unmodified, nothing to undo.
        EXPECT_EQ (m.getCurrentId(), c.defaultId);
        EXPECT_EQ (m.getCurrentUserPreset(), nullptr);
        EXPECT_FALSE (processor.isModified());
        EXPECT_FALSE (processor.undo.canUndo());
        EXPECT_FLOAT_EQ (processor.getPlain ("Mix"), TestLibrary::defaultMix);

        // Low is the last id (14 or 16), so stepping forward wraps to 10: the first user preset,
        // or Cowboy bebop when there are no user files.
        m.setCurrentId (c.lowId);
        EXPECT_EQ (m.stepPreset (+1), 10) << "from the last preset to the first";
    }
}

// Category names hold the full "//"-separated path; getShortName returns only the last part, so
// "Guitar//Clean" gives "Clean".
TEST_F (PresetManagerTest, CategoryTreeFollowsTheTable)
{
    auto& m = start();
    const auto* root = m.getRootCategory();
    ASSERT_NE (root, nullptr);
    EXPECT_EQ (root->name, "Root");
    ASSERT_EQ (root->presets.size(), 2);
    EXPECT_EQ (root->presets[0]->name, "Default");
    ASSERT_EQ (root->subcategories.size(), 1);

    const auto* guitar = root->subcategories[0];
    EXPECT_EQ (guitar->getShortName(), "Guitar");
    ASSERT_EQ (guitar->subcategories.size(), 1);
    EXPECT_EQ (guitar->subcategories[0]->getShortName(), "Clean");
    EXPECT_EQ (guitar->subcategories[0]->subcategories[0]->name, "Guitar//Clean//Modulation");
    EXPECT_EQ (guitar->subcategories[0]->subcategories[0]->presets[1]->name, "Down the well");

    // A row naming a subcategory that was never registered is reported.
    Manager other (processor, "Tw10", {});
    // The row refers to "Nowhere", which no earlier row registered, so adding the library fails.
    EXPECT_FALSE (other.addFactoryLibrary ({ { "Root", {}, { "Nowhere" }, true } }));
}

TEST_F (PresetManagerTest, TheFactoryTreeIsVisitedInMenuOrder)
{
    // Records each visit as "depth name". Categories end with "/", and each preset is prefixed
    // with its category's short name.
    const auto record = [] (const Manager& m)
    {
        juce::StringArray events;
        Manager::FactoryTreeVisitor visitor;
        visitor.category = [&] (const Manager::FactoryCategory& category, int depth)
        { events.add (juce::String (depth) + " " + category.name + "/"); };
        visitor.preset = [&] (Manager::FactoryPreset& preset, const Manager::FactoryCategory& category, int depth)
        { events.add (juce::String (depth) + " " + category.getShortName() + ": " + preset.name); };
        m.visitFactoryTree (visitor);
        return events;
    };
    const auto names = [] (const juce::Array<Manager::FactoryPreset*>& presets)
    {
        juce::StringArray result;
        for (const auto* preset : presets)
            result.add (preset->name);
        return result;
    };

    // No library, no tree.
    EXPECT_TRUE (record (start (false)).isEmpty());
    EXPECT_TRUE (start (false).getFactoryPresetsInMenuOrder().isEmpty());

    // The table registers children first; the menu shows a category's presets before its
    // subcategories, from the root down.
    auto& m = start();
    // The walk is depth-first from Root. Each category's presets come before its subcategories,
    // even though the table registered the deepest category first.
    EXPECT_EQ (record (m),
               juce::StringArray ({ "0 Root/", "0 Root: Default", "0 Root: Low", "1 Guitar/", "1 Guitar: Flangish",
                                    "2 Guitar//Clean/", "3 Guitar//Clean//Modulation/", "3 Modulation: Cowboy bebop",
                                    "3 Modulation: Down the well" }));
    EXPECT_EQ (names (m.getFactoryPresetsInMenuOrder()),
               juce::StringArray ({ "Default", "Low", "Flangish", "Cowboy bebop", "Down the well" }));

    // Siblings keep the order their parent's row gives them.
    const auto blob = [this] (const char* name, size_t index, bool isDefault = false)
    {
        return Manager::FactoryPresetInfo { name, library.blobs[index].getData(), (int) library.blobs[index].getSize(),
                                            isDefault };
    };
    Manager siblings (processor, "Tw10", {});
    // Root names B before A, so B and all of its subtree are visited before A, whatever order the
    // rows came in.
    ASSERT_TRUE (siblings.addFactoryLibrary ({
        { "B//Deep", { blob ("b1", 0) }, {}, false },
        { "B", {}, { "B//Deep" }, false },
        { "A", { blob ("a1", 1), blob ("a2", 2) }, {}, false },
        { "Root", { blob ("Default", 3, true) }, { "B", "A" }, true },
    }));
    EXPECT_EQ (record (siblings), juce::StringArray ({ "0 Root/", "0 Root: Default", "1 B/", "2 B//Deep/", "2 Deep: b1",
                                                       "1 A/", "1 A: a1", "1 A: a2" }));
    EXPECT_EQ (names (siblings.getFactoryPresetsInMenuOrder()), juce::StringArray ({ "Default", "b1", "a1", "a2" }));

    // A tree edited into a loop is still walked once through; a preset filed twice is listed once.
    auto* root = m.getRootCategory();
    // Links Modulation back to Guitar, its own grandparent, and files Low a second time under
    // Modulation.
    auto* modulation = root->subcategories[0]->subcategories[0]->subcategories[0];
    modulation->subcategories.add (root->subcategories[0]);
    modulation->presets.add (root->presets[1]);
    // The visit list grows from nine events to ten, so the cycle does not send the walk round
    // again. The flat list still holds five distinct names.
    EXPECT_EQ (record (m).size(), 10);
    EXPECT_EQ (names (m.getFactoryPresetsInMenuOrder()),
               juce::StringArray ({ "Default", "Low", "Flangish", "Cowboy bebop", "Down the well" }));
}

TEST_F (PresetManagerTest, SteppingWrapsAndSkipsMissingFiles)
{
    ASSERT_TRUE (users.createDirectory().wasOk());
    addUserFile ("a.tw10");
    const auto second = addUserFile ("b.tw10");
    // One user file at start-up means the user files take 10 and 11, and the five factory presets
    // take 12 to 16.
    auto& m = start(); // users 10, 11; factory 12 to 16

    // Ids outside every range, such as 4 or -1, step to the first preset going forward and to the
    // last going back. Direction 0 gives -1.
    const struct
    {
        int from, direction, expected;
    } cases[] = {
        { 16, +1, 10 }, { 10, -1, 16 }, { 4, +1, 10 },  { 4, -1, 16 },
        { -1, +1, 10 }, { 12, -1, 11 }, { 11, +1, 12 }, { 13, 0, -1 },
    };

    for (const auto& c : cases)
    {
        m.setCurrentId (c.from);
        EXPECT_EQ (m.stepPreset (c.direction), c.expected) << c.from << " " << c.direction;
    }

    ASSERT_TRUE (second.deleteFile());
    // Once the file is gone the id no longer counts as a user preset, though the manager keeps its
    // record.
    EXPECT_FALSE (m.isUserPresetId (11));
    ASSERT_NE (m.getUserPreset (11), nullptr) << "the record and its id stay";

    // Stepping must skip id 11, whose file is missing: back from 12 lands on 10, and forward from
    // 10 lands on 12.
    m.setCurrentId (12);
    EXPECT_EQ (m.stepPreset (-1), 10);
    m.setCurrentId (10);
    EXPECT_EQ (m.stepPreset (+1), 12);
}

TEST_F (PresetManagerTest, SteppingEndsWhenThereIsNothingElse)
{
    ASSERT_TRUE (users.createDirectory().wasOk());
    const auto only = addUserFile ("only.tw10");
    auto& m = start (false);

    // With no library and one user file there is nothing else to step to, so both directions give
    // -1 instead of returning to the same preset.
    m.setCurrentId (10);
    EXPECT_EQ (m.stepPreset (+1), -1);
    EXPECT_EQ (m.stepPreset (-1), -1);

    ASSERT_TRUE (only.deleteFile());

    // Once the last file is deleted, no starting id has a target, including ids that are not
    // preset ids at all.
    for (const auto from : { -1, 4, 10 })
        for (const auto direction : { -1, +1 })
        {
            m.setCurrentId (from);
            EXPECT_EQ (m.stepPreset (direction), -1) << from << " " << direction;
        }

    // A manager that was never initialised steps to -1.
    const Manager empty (processor, "Tw10", {});
    EXPECT_EQ (empty.stepPreset (+1), -1);
}

TEST_F (PresetManagerTest, ScanReachesThreeLevelsAndOnlyPresetFiles)
{
    // Files sit at depths 0 to 4, plus files that must be ignored: a pack, a non-preset, a
    // dot-prefixed file, a file in a dot-prefixed folder, and two names that map to the same
    // display name.
    addUserFile ("x0.tw10");
    addUserFile ("d1/x1.tw10");
    addUserFile ("d1/d2/x2.tw10");
    addUserFile ("d1/d2/d3/x3.tw10");
    addUserFile ("d1/d2/d3/d4/x4.tw10");
    addUserFile ("pack.tw10_pack");
    addUserFile ("notes.txt");
    addUserFile (".interrupted_temp1234.tw10");
    addUserFile (".meta/x.tw10");
    addUserFile ("a_b.tw10");
    addUserFile ("A b.tw10");

    auto& m = start (false);

    // The file at depth 4, d1/d2/d3/d4, is not listed, so the scan reaches three levels of folders
    // below the user root and no further.
    for (const auto* found : { "x0.tw10", "d1/x1.tw10", "d1/d2/x2.tw10", "d1/d2/d3/x3.tw10" })
        EXPECT_TRUE (m.isUserPresetFile (userFile (found))) << found;

    for (const auto* ignored :
         { "d1/d2/d3/d4/x4.tw10", "pack.tw10_pack", "notes.txt", ".interrupted_temp1234.tw10", ".meta/x.tw10" })
        EXPECT_FALSE (m.isUserPresetFile (userFile (ignored))) << ignored;

    // Both "a_b" and "A b" give "A b": an underscore becomes a space and the first letter is
    // capitalised. Each file still keeps its own record.
    EXPECT_EQ (m.findUserPreset (userFile ("a_b.tw10"))->name, "A b");
    EXPECT_EQ (m.findUserPreset (userFile ("A b.tw10"))->name, "A b");

    const auto* root = m.getRootFolder();
    ASSERT_NE (root, nullptr);
    // The root folder holds three presets: x0, a_b and "A b". The folder d1 is listed as "D1", so
    // folder names are capitalised too.
    EXPECT_EQ (root->presets.size(), 3);
    ASSERT_EQ (root->subfolders.size(), 1);
    EXPECT_EQ (root->subfolders[0]->name, "D1");
    const auto* d3 = root->subfolders[0]->subfolders[0]->subfolders[0];
    EXPECT_EQ (d3->presets.size(), 1);
    EXPECT_TRUE (d3->subfolders.isEmpty()) << "depth 3 lists no subfolders";
}

#if !JUCE_WINDOWS
// Names come from the disk as bytes; JUCE's String copies overrun their buffers on malformed UTF-8.
TEST_F (PresetManagerTest, ScanLeavesOutNamesThatAreNotWellFormedUtf8)
{
    // Creates, for each byte case without a slash, a file and a folder whose names contain those
    // bytes. Only the well-formed ones may appear in the scan.
    const auto preset = processor.makePreset (0.5f, 4, false);
    // Long, so that an overrun reaches past the slack of JUCE's String buffers, where ASan sees it.
    const std::string tail (40, 'p');
    const auto root = users.getFullPathName().toStdString() + "/";
    ASSERT_TRUE (users.createDirectory().wasOk());
    int expected = 0;

    // JUCE's own deletion of the temp folder would list these names: they go by their bytes.
    struct RawNames
    {
        // Walks the paths in reverse, so each folder's y.tw10 is unlinked before the folder
        // itself. When unlink fails on a folder, rmdir removes it instead.
        ~RawNames()
        {
            for (auto it = paths.rbegin(); it != paths.rend(); ++it)
                if (::unlink (it->c_str()) != 0)
                    ::rmdir (it->c_str());
        }

        std::vector<std::string> paths;
    } created;

    const auto writePreset = [&] (const std::string& path)
    {
        std::ofstream (path, std::ios::binary)
            .write (static_cast<const char*> (preset.getData()), static_cast<std::streamsize> (preset.getSize()));
        created.paths.push_back (path);
    };

    for (const auto& c : utf8Cases())
    {
        // A slash would split the name into a path, so those cases cannot form one file name.
        if (c.bytes.find ('/') != std::string::npos)
            continue;

        const auto folder = root + "d" + c.bytes + tail;
        writePreset (root + "x" + c.bytes + tail + ".tw10");
        ASSERT_EQ (::mkdir (folder.c_str(), 0755), 0) << c.what;
        created.paths.push_back (folder);
        writePreset (folder + "/y.tw10");
        // Each well-formed case adds exactly one root preset and one root subfolder; malformed
        // cases must add neither.
        expected += c.wellFormed ? 1 : 0;
    }

    auto& m = start (false);

    for (const auto& c : utf8Cases())
        if (c.wellFormed && c.bytes.find ('/') == std::string::npos)
        {
            // The expected name is decoded the same way the scan decodes it, then looked up
            // through JUCE paths.
            const auto name =
                juce::String::fromUTF8 (c.bytes.data(), static_cast<int> (c.bytes.size())) + juce::String (tail);
            EXPECT_TRUE (m.isUserPresetFile (userFile ("x" + name + ".tw10"))) << c.what;
            EXPECT_TRUE (m.isUserPresetFile (userFile ("d" + name + "/y.tw10"))) << c.what;
        }

    ASSERT_NE (m.getRootFolder(), nullptr);
    EXPECT_EQ (m.getRootFolder()->presets.size(), expected);
    EXPECT_EQ (m.getRootFolder()->subfolders.size(), expected);
}
#endif

// Ids are bound to file paths. A file that disappears and returns gets its old id back rather than
// a new one.
TEST_F (PresetManagerTest, FilesKeepTheirIdsAcrossRescansAndAbsences)
{
    const auto first = addUserFile ("first.tw10");
    auto& m = start();
    const auto firstId = m.findUserPreset (first)->id;
    // Start-up assigns first id 10, and the five factory presets take 11 to 15.
    EXPECT_EQ (firstId, 10);

    const auto later = addUserFile ("later.tw10");
    // A file added after start-up is not known until the next rescan.
    EXPECT_FALSE (m.isUserPresetFile (later));
    m.rescanUserPresets();
    // New files found by a rescan take the next free id after all existing ids, so 16 follows the
    // factory range that ends at 15.
    EXPECT_EQ (m.findUserPreset (later)->id, 16) << "after the factory ids";

    const auto content = readBytes (first);
    ASSERT_TRUE (first.deleteFile());
    m.rescanUserPresets();
    EXPECT_FALSE (m.isUserPresetId (firstId));

    ASSERT_TRUE (writeBytes (first, content));
    m.rescanUserPresets();
    // The restored file reuses id 10. The folder lists two presets, which shows the returning file
    // is not counted twice.
    EXPECT_EQ (m.findUserPreset (first)->id, firstId);
    EXPECT_EQ (m.getRootFolder()->presets.size(), 2);
}

// The stored name is "FactoryPreset:" plus the factory name, or the full path for a user preset.
// The "new" id and the "no preset" id store an empty name and false even when the processor is
// modified.
TEST_F (PresetManagerTest, WritePresetInfoNamesTheCurrentPreset)
{
    const auto user = addUserFile ("mine.tw10");
    auto& m = start();

    const struct
    {
        const char* what;
        int currentId;
        bool modified;
        juce::String expectedName;
        bool expectedModified;
    } cases[] = {
        { "factory", idOf ("Cowboy bebop"), false, "FactoryPreset:Cowboy bebop", false },
        { "factory modified", idOf ("Cowboy bebop"), true, "FactoryPreset:Cowboy bebop", true },
        { "new", Manager::newCommandId, true, {}, false },
        { "none", Manager::noPresetId, false, {}, false },
        { "user", 10, true, user.getFullPathName(), true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        m.setCurrentId (c.currentId);
        processor.setModifiedFlag (c.modified);
        // A fresh tree for each case, so properties left by an earlier case cannot satisfy a later
        // one.
        juce::ValueTree state ("Tw10");
        m.writePresetInfo (state);
        EXPECT_EQ (state.getProperty (Manager::loadedPresetProperty).toString(), c.expectedName);
        EXPECT_EQ ((bool) state.getProperty (Manager::loadedPresetModifiedProperty), c.expectedModified);
    }

    // A loose preset leaves the id of the preset current before it.
    m.setCurrentId (idOf ("Flangish"));
    // A loose file leaves the current id unchanged, so the stored info still names the factory
    // preset that was current before it.
    m.setLoosePreset (temp.get().getChildFile ("elsewhere.tw10"));
    juce::ValueTree state ("Tw10");
    m.writePresetInfo (state);
    EXPECT_EQ (state.getProperty (Manager::loadedPresetProperty).toString(), "FactoryPreset:Flangish");

    // When the current user preset's file is missing, the name is written empty rather than a path
    // to nothing.
    ASSERT_TRUE (user.deleteFile());
    m.setCurrentId (10);
    m.writePresetInfo (state);
    EXPECT_EQ (state.getProperty (Manager::loadedPresetProperty).toString(), "");
}

// Every case starts from Low with no user preset current, then restores a stored name and flag.
// The expected id is either a real id, 0 for "unchanged", or -2 for "whatever id the rescan gives
// the unscanned file".
TEST_F (PresetManagerTest, RestorePresetInfoCases)
{
    const auto known = addUserFile ("known.tw10");
    auto& m = start();
    // Added after start-up in a subfolder, so restoring it must trigger a rescan to find it.
    const auto unscanned = addUserFile ("sub/unscanned.tw10");

    const struct
    {
        const char* what;
        juce::String loadedPreset;
        bool storedModified;
        bool modifiedBefore;
        int expectedId; // 0: unchanged
        bool expectUserRecord;
        bool expectedModified;
    } cases[] = {
        { "factory marked", "FactoryPreset:Flangish", true, false, idOf ("Flangish"), false, true },
        { "factory clean", "FactoryPreset:Down the well", false, true, idOf ("Down the well"), false, false },
        { "unknown factory", "FactoryPreset:Nothing like it", true, false, 0, false, false },
        { "prefix only", "FactoryPreset:", true, false, 0, false, false },
        { "empty", "", true, false, 0, false, false },
        { "known user file", known.getFullPathName(), true, false, 10, true, true },
        { "unscanned user file", unscanned.getFullPathName(), false, true, -2, true, false },
        { "missing user file", users.getChildFile ("gone.tw10").getFullPathName(), true, true, 4, false, false },
        { "not a path", "gone.tw10", false, true, 4, false, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto idBefore = idOf ("Low");
        m.setCurrentId (idBefore);
        m.setCurrentUserPreset (nullptr);
        processor.setModifiedFlag (c.modifiedBefore);
        // Display events are cleared per case so the count only reflects this restore.
        display = {};

        m.restorePresetInfo (c.loadedPreset, c.storedModified);

        const auto expectedId = c.expectedId == 0 ? idBefore : c.expectedId;

        if (c.expectedId == -2)
        {
            ASSERT_NE (m.findUserPreset (unscanned), nullptr) << "found by the rescan";
            EXPECT_EQ (m.getCurrentId(), m.findUserPreset (unscanned)->id);
        }
        else
        {
            EXPECT_EQ (m.getCurrentId(), expectedId);
        }

        EXPECT_EQ (m.getCurrentUserPreset() != nullptr, c.expectUserRecord);
        EXPECT_EQ (processor.isModified(), c.expectedModified);
        const auto changed = c.modifiedBefore != c.expectedModified;
        // The display is told at most once, and only when the modified flag actually changes.
        // Restoring "factory clean" from a modified state clears it once; an unknown name leaves
        // everything as it was.
        EXPECT_EQ (display.markedCount + display.clearedCount, changed ? 1 : 0);
    }
}

// Saves host state with Flangish current, then restores it into a new processor and manager. Both
// the preset id and the modified flag must come back as they were saved.
TEST_F (PresetManagerTest, HostStateCarriesTheCurrentPresetToAFreshInstance)
{
    auto& m = start();

    for (const auto modified : { true, false })
    {
        SCOPED_TRACE (modified ? "modified" : "clean");
        // The Flangish data is loaded and then its id is set, which reproduces loading a factory
        // preset before Mix is changed.
        ASSERT_TRUE (m.getLoader().loadState (m.findFactoryPreset ("Flangish")->data, true));
        m.setCurrentId (idOf ("Flangish"));
        processor.setPlain ("Mix", modified ? 0.77f : 0.23f);
        processor.setModifiedAndNotify (modified);

        juce::MemoryBlock hostState;
        processor.getStateInformation (hostState);

        // The fresh manager must be initialised before setStateInformation, so the factory name in
        // the state can be resolved to an id.
        FakePresetProcessor fresh;
        Manager freshManager (fresh, "Tw10", users);
        fresh.manager = &freshManager;
        ASSERT_TRUE (freshManager.initialise (library.rows()));
        fresh.setStateInformation (hostState.getData(), (int) hostState.getSize());

        EXPECT_EQ (freshManager.getCurrentId(), freshManager.findFactoryPreset ("Flangish")->id);
        EXPECT_EQ (fresh.isModified(), modified) << "as stored, although the restore changed parameters";
        EXPECT_FLOAT_EQ (fresh.getPlain ("Mix"), modified ? 0.77f : 0.23f);
        // Cleared before the local manager is destroyed at the end of the iteration.
        fresh.manager = nullptr;
    }
}

TEST_F (PresetManagerTest, LoosePresetBecomesTheSaveTarget)
{
    auto& m = start();
    // Right after start-up the default factory preset is current, so there is no user file to save
    // to.
    EXPECT_FALSE (m.saveCurrentUserPreset()) << "no user preset current after start-up";

    const auto loose = temp.get().getChildFile ("outside.tw10");
    ASSERT_TRUE (loose.create().wasOk());
    const auto idBefore = m.getCurrentId();
    processor.setModifiedAndNotify (true);

    // A file outside the user folder becomes the current user preset without an id. It takes its
    // name from the file, clears the modified flag and leaves the current id alone.
    m.setLoosePreset (loose);
    EXPECT_EQ (m.getCurrentUserPreset(), m.getLoosePreset());
    EXPECT_EQ (m.getLoosePreset()->name, "Outside");
    EXPECT_EQ (m.getLoosePreset()->id, Manager::noPresetId);
    EXPECT_EQ (m.getCurrentId(), idBefore);
    EXPECT_FALSE (processor.isModified());

    processor.setPlain ("Mix", 0.12f);
    // Saving writes the current parameters to the loose file; reading it back with another
    // processor shows Mix 0.12.
    ASSERT_TRUE (m.saveCurrentUserPreset());

    FakePresetProcessor other;
    ASSERT_TRUE (other.loadFromFile (loose));
    EXPECT_FLOAT_EQ (other.getPlain ("Mix"), 0.12f);
}

// Loading the default sets Default current and unmodified, restores Mix to 0.4, and with true
// pushes an undo step.
TEST_F (PresetManagerTest, DefaultPresetLoads)
{
    auto& m = start();
    processor.setPlain ("Mix", 0.9f);
    m.setCurrentId (idOf ("Low"));

    ASSERT_TRUE (m.loadDefaultPreset (true));
    EXPECT_EQ (m.getCurrentId(), idOf ("Default"));
    EXPECT_FALSE (processor.isModified());
    EXPECT_TRUE (processor.undo.canUndo()) << "the browser's New is undoable";
    EXPECT_FLOAT_EQ (processor.getPlain ("Mix"), TestLibrary::defaultMix);

    // A manager with no library has no default preset, so loading fails and the current id stays
    // at 12.
    Manager withoutDefault (processor, "Tw10", {});
    withoutDefault.setCurrentId (12);
    EXPECT_FALSE (withoutDefault.loadDefaultPreset (false));
    EXPECT_EQ (withoutDefault.getCurrentId(), 12);
}

} // namespace tw::test
