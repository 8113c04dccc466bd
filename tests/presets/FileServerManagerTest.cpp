/*
 * Tests how FileServerManager builds a versioned plug-in name and picks the folder for application
 * data and user presets. On Linux and BSD, ScopedEnvironment points HOME and XDG_CONFIG_HOME at
 * temporary folders, and each case checks which location is chosen and what gets created. On
 * Windows, one test checks the order of the system bases, and another runs the search over six
 * bases laid out in a temp folder. In that search a plain file named like the company folder
 * blocks a base.
 */
#include "PresetTestSupport.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <optional>
#include <vector>

namespace tw::test
{
namespace
{
// The subfolder expected below whichever base is chosen, for a manager built with the names and
// version "1.0.1" used below.
constexpr const char* relativeFolder = "Quillmark/Tanglewave_v1-0";

#if JUCE_LINUX || JUCE_BSD
/** Sets an environment variable for the scope of a test and puts the old value back. */
class ScopedEnvironment
{
public:
    // Records the current value before changing it, so the destructor can put it back. A variable
    // that was unset is recorded as nullopt and is unset again afterwards.
    ScopedEnvironment (const char* variableName, std::optional<juce::String> value)
        : name (variableName)
    {
        if (const auto* old = std::getenv (name))
            previous = juce::String::fromUTF8 (old);

        apply (value);
    }

    // Destruction runs in reverse order of construction, so nested objects in one scope restore
    // their values correctly.
    ~ScopedEnvironment() { apply (previous); }

private:
    void apply (const std::optional<juce::String>& value) const
    {
        // The last argument, 1, makes setenv overwrite a value that already exists.
        if (value.has_value())
            ::setenv (name, value->toRawUTF8(), 1);
        else
            ::unsetenv (name);
    }

    // Points at the caller's string; the tests pass string literals, which live for the whole
    // program.
    const char* name;
    std::optional<juce::String> previous;

    JUCE_DECLARE_NON_COPYABLE (ScopedEnvironment)
};
#endif
} // namespace

TEST (FileServerManager, PluginNameTakesMajorAndMinorVersion)
{
    // Only the major and minor parts are kept: "1.0.1" drops its patch part, and "2" gets a minor
    // of 0.
    EXPECT_EQ (qmrk_gui::FileServerManager::makePluginName ("Tanglewave", "1.0.1"), "Tanglewave_v1-0");
    EXPECT_EQ (qmrk_gui::FileServerManager::makePluginName ("Tanglewave", "2"), "Tanglewave_v2-0");
    EXPECT_EQ (qmrk_gui::FileServerManager::makePluginName ("Tanglewave", "3.4"), "Tanglewave_v3-4");
}

#if JUCE_LINUX || JUCE_BSD
TEST (FileServerManager, LinuxLocationsFollowTheEnvironmentAndAvoidSystemFolders)
{
    const TempFolder temp;
    const auto home = temp.get().getChildFile ("home");
    const auto config = temp.get().getChildFile ("config");

    // A relative XDG value falls back to ~/.config. A value under /usr is passed over in favour of
    // Documents. An existing folder in Documents beats ~/.config even when XDG_CONFIG_HOME is
    // unset.
    const struct
    {
        const char* what;
        std::optional<juce::String> xdgConfigHome;
        const char* existingBefore; // relative to home, or nullptr
        juce::File expectedApplicationData;
    } cases[] = {
        { "XDG_CONFIG_HOME", config.getFullPathName(), nullptr, config.getChildFile (relativeFolder) },
        { "unset", std::nullopt, nullptr, home.getChildFile (".config").getChildFile (relativeFolder) },
        { "relative", juce::String ("relative/config"), nullptr,
          home.getChildFile (".config").getChildFile (relativeFolder) },
        { "under /usr", juce::String ("/usr/share/tanglewave-test-never"), nullptr,
          home.getChildFile ("Documents").getChildFile (relativeFolder) },
        { "existing in documents", std::nullopt, "Documents/Quillmark/Tanglewave_v1-0",
          home.getChildFile ("Documents").getChildFile (relativeFolder) },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // Both folders are reset in each case, so folders a previous case created cannot steer
        // this one.
        home.deleteRecursively();
        config.deleteRecursively();
        ASSERT_TRUE (home.createDirectory().wasOk());

        if (c.existingBefore != nullptr)
        {
            ASSERT_TRUE (home.getChildFile (c.existingBefore).createDirectory().wasOk());
        }

        // Both variables change only for this iteration and are restored when it ends, after the
        // manager declared below has been destroyed.
        const ScopedEnvironment setHome ("HOME", home.getFullPathName());
        const ScopedEnvironment setConfig ("XDG_CONFIG_HOME", c.xdgConfigHome);

        const qmrk_gui::FileServerManager files ("Quillmark", "Tanglewave", "1.0.1");
        EXPECT_EQ (files.getApplicationDataFolder(), c.expectedApplicationData);
        EXPECT_EQ (files.getUserPresetFolder(), c.expectedApplicationData.getChildFile ("Presets"));
        // The preset folder must exist right after construction, not just be named.
        EXPECT_TRUE (files.getUserPresetFolder().isDirectory());

        // Only the chosen location was created.
        if (c.expectedApplicationData.isAChildOf (home.getChildFile ("Documents")))
        {
            EXPECT_FALSE (home.getChildFile (".config").exists());
        }

        // Checked under each environment the loop sets: no candidate base may lie under /usr or
        // /opt.
        for (const auto& base : qmrk_gui::FileServerManager::getCandidateBases())
        {
            EXPECT_FALSE (base.getFullPathName().startsWith ("/usr") || base.getFullPathName().startsWith ("/opt"))
                << base.getFullPathName();
        }
    }

    // The /usr case must not have created the folder its XDG value named.
    EXPECT_FALSE (juce::File ("/usr/share/tanglewave-test-never").exists());
}

TEST (FileServerManager, NoUsableLocationGivesEmptyFolders)
{
    const TempFolder temp;
    // A plain file used as HOME leaves no base below it where folders can be made.
    const auto notAFolder = temp.get().getChildFile ("plain_file");
    ASSERT_TRUE (notAFolder.replaceWithText ("x"));

    const ScopedEnvironment setHome ("HOME", notAFolder.getFullPathName());
    const ScopedEnvironment setConfig ("XDG_CONFIG_HOME", notAFolder.getChildFile ("config").getFullPathName());

    const qmrk_gui::FileServerManager files ("Quillmark", "Tanglewave", "1.0.1");
    // With no usable base, both folders are the default empty File.
    EXPECT_EQ (files.getApplicationDataFolder(), juce::File());
    EXPECT_EQ (files.getUserPresetFolder(), juce::File());

    // The preset system still works without user presets.
    FakePresetProcessor processor;
    // With an empty folder the manager still works: no presets at the root, stepping returns -1,
    // and unpacking a pack into the empty folder fails.
    qmrk_gui::PresetManager manager (processor, "Tw10", files.getUserPresetFolder());
    manager.setUserPresetFolder (files.getUserPresetFolder());
    EXPECT_TRUE (manager.getRootFolder()->presets.isEmpty());
    EXPECT_EQ (manager.stepPreset (+1), -1);
    EXPECT_FALSE (qmrk_gui::unpackPresetPack (temp.get().getChildFile ("x.tw10_pack"), files.getUserPresetFolder()));
}
#endif

#if JUCE_WINDOWS
// Windows' bases are the system's folders, in the order the search tries them.
TEST (FileServerManager, WindowsCandidateBasesAreTheSystemFoldersInOrder)
{
    const auto bases = qmrk_gui::FileServerManager::getCandidateBases();
    const juce::File::SpecialLocationType expected[] = {
        juce::File::globalApplicationsDirectory, juce::File::commonApplicationDataDirectory,
        juce::File::commonDocumentsDirectory,    juce::File::userApplicationDataDirectory,
        juce::File::userDocumentsDirectory,      juce::File::userHomeDirectory,
    };
    // Six bases, each equal to its special location in the order listed above.
    ASSERT_EQ (bases.size(), 6);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ (bases[i], juce::File::getSpecialLocation (expected[i])) << i;
    // The path endings confirm that the first, second and fourth bases resolve to the expected
    // system folders.
    EXPECT_TRUE (bases[0].getFullPathName().endsWithIgnoreCase ("\\Program Files")) << bases[0].getFullPathName();
    EXPECT_TRUE (bases[1].getFullPathName().endsWithIgnoreCase ("\\ProgramData")) << bases[1].getFullPathName();
    EXPECT_TRUE (bases[3].getFullPathName().endsWithIgnoreCase ("\\AppData\\Roaming")) << bases[3].getFullPathName();
}

// The search over Windows' six bases (laid out in a temp folder) for the layouts the installer
// makes and the situations a user meets. A plain file named like the company folder makes a base
// unusable for creating folders, as the program files folder is for a user without administrator
// rights (Wine runs everyone as an administrator).
TEST (FileServerManager, WindowsSearchOrderForTheInstalledLayouts)
{
    const TempFolder temp;
    // The enum values index into bases, in the same order as the folder names added below.
    enum Base
    {
        programFiles,
        programData,
        publicDocuments,
        roaming,
        documents,
        profile
    };
    juce::Array<juce::File> bases;
    for (const auto* name : { "Program Files", "ProgramData", "Public Documents", "Roaming", "Documents", "Profile" })
        bases.add (temp.get().getChildFile (name));

    const struct
    {
        const char* what;
        std::vector<Base> existing; // application-data folders there before (with Presets)
        std::vector<Base> blocked;  // bases where no folder can be created
        Base expected;
    } cases[] = {
        { "installed: the machine-wide folder the installer makes wins", { programData }, {}, programData },
        { "installed, for a user who cannot write to Program Files", { programData }, { programFiles }, programData },
        { "installed, with the user's own older folder in Documents", { programData, documents }, {}, programData },
        { "nothing installed, an administrator: Program Files is created", {}, {}, programFiles },
        { "nothing installed, a user: the machine-wide folder is created", {}, { programFiles }, programData },
        { "no shared folder can be made: the user's roaming application data",
          {},
          { programFiles, programData, publicDocuments },
          roaming },
        // Why the installer puts nothing at Program Files\Quillmark\Tanglewave_v1-0: a folder there
        // wins the first pass for every user, whether they can write to it or not.
        { "a folder left in Program Files", { programFiles, programData }, {}, programFiles },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        for (const auto& base : bases)
        {
            // Every base is deleted and recreated, so each case starts from six empty folders.
            ASSERT_TRUE (base.deleteRecursively());
            ASSERT_TRUE (base.createDirectory().wasOk());
        }
        for (const auto b : c.existing)
            ASSERT_TRUE (bases[b].getChildFile (relativeFolder).getChildFile ("Presets").createDirectory().wasOk());
        for (const auto b : c.blocked)
            ASSERT_TRUE (bases[b].getChildFile ("Quillmark").replaceWithText ("not a folder"));

        // The fourth argument makes the search use the temp folders instead of the system's bases.
        const qmrk_gui::FileServerManager files ("Quillmark", "Tanglewave", "1.0.1", bases);
        const auto expected = bases[c.expected].getChildFile (relativeFolder);
        EXPECT_EQ (files.getApplicationDataFolder(), expected);
        EXPECT_EQ (files.getUserPresetFolder(), expected.getChildFile ("Presets"));
        EXPECT_TRUE (files.getUserPresetFolder().isDirectory());

        // Nothing was created beyond the chosen folder.
        for (int b = 0; b < bases.size(); ++b)
        {
            // A base is untouched only if it is not the chosen one and the case put neither a
            // folder nor a blocking file there.
            const auto untouched = b != c.expected &&
                                   std::find (c.existing.begin(), c.existing.end(), b) == c.existing.end() &&
                                   std::find (c.blocked.begin(), c.blocked.end(), b) == c.blocked.end();
            if (untouched)
            {
                // Such bases must still be empty: trying them during the search created nothing.
                EXPECT_EQ (bases[b].getNumberOfChildFiles (juce::File::findFilesAndDirectories), 0) << b;
            }
        }
    }
}
#endif

} // namespace tw::test
