/*
 * Finds, at construction, the folder the plug-in keeps its data in. getCandidateBases lists the
 * base folders for this platform, or a process-wide override set through overrideCandidateBases.
 * The constructor first takes a candidate that already exists, otherwise the first one
 * createFolder can make, then a Presets folder inside it. The override lives in a function-local
 * static behind a critical section.
 */
namespace qmrk_gui
{
namespace
{
#if JUCE_LINUX || JUCE_BSD
bool isUnderSystemFolder (const juce::File& folder)
{
    // Matches each system folder itself and anything below it.
    for (const auto* system : { "/usr", "/opt" })
    {
        const juce::File systemFolder (system);

        if (folder == systemFolder || folder.isAChildOf (systemFolder))
            return true;
    }

    return false;
}
#endif

struct CandidateBasesOverride
{
    juce::CriticalSection lock;
    juce::Array<juce::File> bases;
};

CandidateBasesOverride& candidateBasesOverride()
{
    static CandidateBasesOverride instance;
    return instance;
}
} // namespace

FileServerManager::FileServerManager (const juce::String& companyName, const juce::String& productName,
                                      const juce::String& version)
    : FileServerManager (companyName, productName, version, getCandidateBases())
{
}

FileServerManager::FileServerManager (const juce::String& companyName, const juce::String& productName,
                                      const juce::String& version, const juce::Array<juce::File>& candidateBases)
    : companyFolderName (companyName.replaceCharacter (' ', '_'))
    , pluginFolderName (makePluginName (productName, version).replaceCharacter (' ', '_'))
{
    juce::Array<juce::File> candidates;

    for (const auto& base : candidateBases)
        candidates.add (base.getChildFile (companyFolderName).getChildFile (pluginFolderName));

    // Two passes: an existing folder anywhere in the list beats creating one under an earlier
    // base, so a folder made before under a later base is found again.
    for (const auto& candidate : candidates)
    {
        if (candidate.isDirectory())
        {
            applicationDataFolder = candidate;
            break;
        }
    }

    if (applicationDataFolder == juce::File())
    {
        for (const auto& candidate : candidates)
        {
            if (createFolder (candidate))
            {
                applicationDataFolder = candidate;
                break;
            }
        }
    }

    // No usable folder: both folders stay default-constructed, empty paths.
    if (applicationDataFolder == juce::File())
        return;

    const auto presets = applicationDataFolder.getChildFile (presetFolderName);

    if (presets.isDirectory() || createFolder (presets))
        userPresetFolder = presets;
}

juce::String FileServerManager::makePluginName (const juce::String& productName, const juce::String& version)
{
    auto parts = juce::StringArray::fromTokens (version, ".", {});

    // Missing parts become 0: version "2" gives "_v2-0"; parts past the second are dropped.
    while (parts.size() < 2)
        parts.add ("0");

    return productName + "_v" + parts[0] + "-" + parts[1];
}

juce::Array<juce::File> FileServerManager::overrideCandidateBases (const juce::Array<juce::File>& bases)
{
    auto& replacement = candidateBasesOverride();
    const juce::ScopedLock lock (replacement.lock);
    // The previous bases are returned so a caller can restore them later.
    auto previous = replacement.bases;
    replacement.bases = bases;
    return previous;
}

juce::Array<juce::File> FileServerManager::getCandidateBases()
{
    {
        auto& replacement = candidateBasesOverride();
        // The override is copied out under the lock in its own scope, so the lock is released
        // before any platform lookup.
        const juce::ScopedLock lock (replacement.lock);

        if (!replacement.bases.isEmpty())
            return replacement.bases;
    }

    juce::Array<juce::File> bases;

#if JUCE_LINUX || JUCE_BSD
    const auto configHome = juce::SystemStats::getEnvironmentVariable ("XDG_CONFIG_HOME", {});
    const auto home = juce::File::getSpecialLocation (juce::File::userHomeDirectory);

    const auto addBase = [&bases] (const juce::File& base)
    {
        if (base.getFullPathName().isNotEmpty() && !isUnderSystemFolder (base))
            bases.addIfNotAlreadyThere (base);
    };

    // A relative XDG_CONFIG_HOME is ignored in favour of ~/.config, and the documents and home
    // folders are added only when the home path is absolute.
    if (configHome.isNotEmpty() && configHome.startsWithChar ('/'))
        addBase (juce::File (configHome));
    else if (home.getFullPathName().startsWithChar ('/'))
        addBase (home.getChildFile (".config"));

    if (home.getFullPathName().startsWithChar ('/'))
    {
        addBase (juce::File::getSpecialLocation (juce::File::userDocumentsDirectory));
        addBase (home);
    }
#else
    for (const auto type : { juce::File::globalApplicationsDirectory, juce::File::commonApplicationDataDirectory,
                             juce::File::commonDocumentsDirectory, juce::File::userApplicationDataDirectory,
                             juce::File::userDocumentsDirectory, juce::File::userHomeDirectory })
    {
        const auto base = juce::File::getSpecialLocation (type);

        // Empty locations are skipped and repeats dropped, each keeping its first position.
        if (base.getFullPathName().isNotEmpty())
            bases.addIfNotAlreadyThere (base);
    }
#endif

    return bases;
}

bool FileServerManager::createFolder (const juce::File& folder)
{
    if (folder.getFullPathName().isEmpty())
        return false;

    // Five tries at most with 100 ms between them; no sleep follows the last, so a folder that
    // cannot be made costs about 400 ms.
    for (int attempt = 0; attempt < createAttempts; ++attempt)
    {
        if (folder.createDirectory().wasOk() && folder.isDirectory())
            return true;

        if (attempt + 1 == createAttempts || juce::Thread::currentThreadShouldExit())
            break;

        juce::Thread::sleep (createRetryDelayMs);
    }

    // Counts a folder that exists by now even though the last creation call reported failure.
    return folder.isDirectory();
}

} // namespace qmrk_gui
