/*
 * Keeps the factory library, the user's preset files and folders, and which preset is current.
 * Factory and user presets draw ids from the one counter nextId, so an id names at most one preset
 * of either kind. Records live in std::map nodes, whose addresses stay put as entries are added,
 * which lets categories, folders and the current-preset pointers hold raw pointers into them. The
 * constructor or initialise fills the tables; loadPreset, loadDefaultPreset and restorePresetInfo
 * then move currentId and currentUserPreset together, and the loader holds the parameters and the
 * modified flag.
 */
#if !JUCE_WINDOWS
#include <dirent.h>
#endif

namespace qmrk_gui
{
namespace
{
// A code that already starts with a dot gets no second one: ".TW" gives ".tw".
juce::String makeExtension (const juce::String& pluginCode)
{
    const auto code = pluginCode.toLowerCase();
    return code.startsWithChar ('.') ? code : "." + code;
}

// Both checks are needed before any listing: a non-empty path alone may still name a file or
// nothing.
bool isUsableFolder (const juce::File& folder)
{
    return folder.getFullPathName().isNotEmpty() && folder.isDirectory();
}

#if JUCE_WINDOWS
// Lists one level only, without hidden entries.
juce::Array<juce::File> listChildren (const juce::File& folder, int whatToLookFor, const juce::String& pattern)
{
    return folder.findChildFiles (whatToLookFor | juce::File::ignoreHiddenFiles, false, pattern);
}
#else
// JUCE's listing makes a String of each name as the disk gives it, and malformed UTF-8 makes its
// String copies overrun their buffers; any folder can hold such a name (a pack unpacked by another
// tool). Names are read here and checked first: one that is not text is no preset of ours.
juce::Array<juce::File> listChildren (const juce::File& folder, int whatToLookFor, const juce::String& pattern)
{
    juce::Array<juce::File> found;
    // closedir is the deleter, so the directory is closed on every return, the loop's end
    // included.
    const std::unique_ptr<DIR, int (*) (DIR*)> dir (opendir (folder.getFullPathName().toRawUTF8()), closedir);

    if (dir == nullptr)
        return found;

    while (const auto* entry = readdir (dir.get()))
    {
        // d_name ends in a NUL, so strlen gives the byte count that both the UTF-8 check and
        // fromUTF8 take.
        const auto length = std::strlen (entry->d_name);

        // Hidden as JUCE sees it on this platform; "." and ".." among them.
        if (entry->d_name[0] == '.' || !isValidUtf8Text (entry->d_name, length))
            continue;

        const auto name = juce::String::fromUTF8 (entry->d_name, static_cast<int> (length));
        const auto child = folder.getChildFile (name);
        // The kind comes from asking the child path, not from the directory entry's own type
        // field.
        const auto wanted = child.isDirectory() ? juce::File::findDirectories : juce::File::findFiles;

        // The match ignores case: "*.tw10" also takes "Bass.TW10".
        if ((whatToLookFor & wanted) != 0 && name.matchesWildcard (pattern, true))
            found.add (child);
    }

    return found;
}
#endif

// The platform does not sort directory listings; sorting keeps menus and new ids stable. Hidden
// entries are left out: the temporary file of an interrupted save, the system's metadata files.
juce::Array<juce::File> listSorted (const juce::File& folder, int whatToLookFor, const juce::String& pattern)
{
    auto found = listChildren (folder, whatToLookFor, pattern);
    // Natural order puts "Lead 2" before "Lead 10", where a plain comparison would not.
    std::sort (found.begin(), found.end(),
               [] (const juce::File& a, const juce::File& b)
               { return a.getFileName().compareNatural (b.getFileName()) < 0; });
    return found;
}
} // namespace

//==============================================================================
juce::String PresetManager::FactoryCategory::getShortName() const
{
    // A top-level name with no separator comes back whole.
    return name.fromLastOccurrenceOf (categorySeparator, false, false);
}

void PresetManager::UserPresetFolder::rescan (int depth)
{
    // Only the arrays are emptied; the records stay in the owner's maps, so a file seen again
    // keeps its id.
    presets.clearQuick();
    subfolders.clearQuick();

    // An empty path would list the file system's root.
    if (owner == nullptr || !isUsableFolder (folder))
        return;

    for (const auto& file : listSorted (folder, juce::File::findFiles, "*" + owner->getExtension()))
        if (auto* preset = owner->addUserPreset (file))
            presets.add (preset);

    // With a limit of 3 the root is depth 0, and files are listed in folders down to depth 3,
    // whose own subfolders are not entered.
    if (depth >= maxFolderDepth)
        return;

    for (const auto& child : listSorted (folder, juce::File::findDirectories, "*"))
    {
        // Null both for an unknown folder and for a known one that is no longer a directory;
        // either way addFolder takes it and rescans it.
        auto* sub = owner->findFolder (child);

        if (sub != nullptr)
            sub->rescan (depth + 1);
        else
            sub = owner->addFolder (child, depth + 1); // scans the new record

        if (sub != nullptr)
            subfolders.add (sub);
    }
}

//==============================================================================
PresetManager::PresetManager (PresetLoader& presetLoader, const juce::String& pluginCode,
                              const juce::File& presetFolder)
    : extension (makeExtension (pluginCode))
    , packExtension (extension + "_pack")
    , loader (&presetLoader)
    , userPresetFolder (presetFolder)
{
    // Presets found here take ids before any factory preset; an unusable folder leaves rootFolder
    // null until setUserPresetFolder runs.
    if (isUsableFolder (userPresetFolder))
        setUserPresetFolder (userPresetFolder);
}

PresetManager::~PresetManager() = default;

//==============================================================================
PresetManager::FactoryPreset* PresetManager::addFactoryPreset (const juce::String& name, const void* data,
                                                               int sizeInBytes, bool isDefault)
{
    // The counter only grows, so an id handed out once is never given to another preset.
    const auto id = nextId++;
    auto& preset = factoryPresets[id];
    preset.id = id;
    preset.name = name;

    // Null data or a size of zero or less leaves the preset with empty data.
    if (data != nullptr && sizeInBytes > 0)
        preset.data.replaceAll (data, (size_t) sizeInBytes);

    // When several presets are marked default, the last one registered wins.
    if (isDefault)
        defaultPreset = &preset;

    return &preset;
}

PresetManager::FactoryCategory* PresetManager::addCategory (const juce::String& name,
                                                            const juce::Array<FactoryPreset*>& presets)
{
    return addCategory (name, presets, {}, false);
}

PresetManager::FactoryCategory* PresetManager::addCategory (const juce::String& name,
                                                            const juce::Array<FactoryCategory*>& subcategories)
{
    return addCategory (name, {}, subcategories, false);
}

PresetManager::FactoryCategory* PresetManager::addCategory (const juce::String& name,
                                                            const juce::Array<FactoryPreset*>& presets,
                                                            const juce::Array<FactoryCategory*>& subcategories,
                                                            bool isRoot)
{
    // A name already present returns the existing category unchanged: the new presets and
    // subcategories are dropped, though isRoot still applies.
    auto [position, inserted] = categories.try_emplace (name);
    auto& category = position->second;

    if (inserted)
    {
        category.name = name;
        category.presets = presets;
        category.subcategories = subcategories;
        category.owner = this;
    }

    if (isRoot)
        rootCategory = &category;

    return &category;
}

bool PresetManager::addFactoryLibrary (const std::vector<FactoryCategoryInfo>& library)
{
    auto complete = true;

    for (const auto& row : library)
    {
        juce::Array<FactoryPreset*> presets;

        for (const auto& info : row.presets)
            presets.add (addFactoryPreset (info.name, info.data, info.sizeInBytes, info.isDefault));

        juce::Array<FactoryCategory*> subcategories;

        for (const auto& subName : row.subcategories)
        {
            // Subcategories are looked up by full name, so a row has to come after every row it
            // names.
            const auto found = categories.find (subName);

            if (found != categories.end())
                subcategories.add (&found->second);
            else
                complete = false;
        }

        addCategory (row.name, presets, subcategories, row.isRoot);
    }

    // A missing subcategory does not stop the rows after it from being registered.
    return complete && rootCategory != nullptr && defaultPreset != nullptr;
}

void PresetManager::visitFactoryTree (const FactoryTreeVisitor& visitor) const
{
    juce::Array<const FactoryCategory*> path;

    // A std::function, because the lambda calls itself.
    const std::function<void (const FactoryCategory&)> visit = [&] (const FactoryCategory& category)
    {
        // Taken before the category is added to the path, so the root reports depth 0 and its
        // children 1.
        const auto depth = path.size();
        path.add (&category);

        if (visitor.category)
            visitor.category (category, depth);

        for (auto* preset : category.presets)
            if (preset != nullptr && visitor.preset)
                visitor.preset (*preset, category, depth);

        // Only ancestors are refused: a category under two parents is visited twice, which is why
        // the preset list is built with addIfNotAlreadyThere.
        for (const auto* sub : category.subcategories)
            if (sub != nullptr && !path.contains (sub))
                visit (*sub);

        path.removeLast();
    };

    if (rootCategory != nullptr)
        visit (*rootCategory);
}

juce::Array<PresetManager::FactoryPreset*> PresetManager::getFactoryPresetsInMenuOrder() const
{
    juce::Array<FactoryPreset*> presets;
    FactoryTreeVisitor visitor;
    visitor.preset = [&] (FactoryPreset& preset, const FactoryCategory&, int)
    { presets.addIfNotAlreadyThere (&preset); };
    visitFactoryTree (visitor);
    return presets;
}

bool PresetManager::initialise (const std::vector<FactoryCategoryInfo>& library)
{
    // Its result is not used here; the return value reflects only whether the default loaded.
    addFactoryLibrary (library);
    // When the constructor already scanned this folder, addFolder returns the known record without
    // scanning again.
    setUserPresetFolder (userPresetFolder);
    const auto loaded = loadDefaultPreset (false);

    // Clearing the history stops undo from reaching back past the start-up load.
    if (loader->undoManager != nullptr)
        loader->undoManager->clearUndoHistory();

    return loaded;
}

//==============================================================================
void PresetManager::setUserPresetFolder (const juce::File& folder)
{
    userPresetFolder = folder;
    // addFolder never returns null, so rootFolder is set even for a folder that does not exist;
    // its rescan then finds nothing.
    rootFolder = addFolder (folder, 0);
}

void PresetManager::rescanUserPresets()
{
    if (rootFolder != nullptr)
        rootFolder->rescan (0);
}

PresetManager::UserPreset* PresetManager::addUserPreset (const juce::File& file)
{
    // Known files keep their id, also when they come back after having been missing.
    const auto known = userPresetsByFile.find (file);

    if (known != userPresetsByFile.end())
        return known->second;

    const auto id = nextId++;
    // userPresets owns the record; userPresetsByFile holds only a pointer into it.
    auto& preset = userPresets[id];
    preset.file = file;
    preset.name = makePresetDisplayName (file);
    preset.id = id;
    userPresetsByFile[file] = &preset;
    return &preset;
}

PresetManager::UserPresetFolder* PresetManager::addFolder (const juce::File& folder, int depth)
{
    // A known folder that still exists is returned as it is; callers that want fresh contents call
    // rescan themselves.
    if (auto* known = findFolder (folder))
        return known;

    auto [position, inserted] = folders.try_emplace (folder);
    auto& record = position->second;

    // A record whose folder vanished and came back is reused and rescanned, keeping its presets'
    // ids.
    if (inserted)
    {
        record.folder = folder;
        record.name = makePresetDisplayName (folder);
        record.owner = this;
    }

    record.rescan (depth);
    return &record;
}

PresetManager::UserPreset* PresetManager::findUserPreset (const juce::File& file) const
{
    const auto found = userPresetsByFile.find (file);
    // The record outlives a deleted file but is not reported while the file is missing.
    return found != userPresetsByFile.end() && file.existsAsFile() ? found->second : nullptr;
}

bool PresetManager::isUserPresetFile (const juce::File& file) const
{
    return findUserPreset (file) != nullptr;
}

bool PresetManager::isUserPresetId (int id) const
{
    const auto* preset = getUserPreset (id);
    return preset != nullptr && preset->file.getFullPathName().isNotEmpty() && preset->file.existsAsFile();
}

PresetManager::UserPreset* PresetManager::getUserPreset (int id) const
{
    const auto found = userPresets.find (id);
    // The map is searched from a const method, yet callers get a mutable record.
    return found != userPresets.end() ? const_cast<UserPreset*> (&found->second) : nullptr;
}

PresetManager::UserPresetFolder* PresetManager::findFolder (const juce::File& folder) const
{
    const auto found = folders.find (folder);
    return found != folders.end() && folder.isDirectory() ? const_cast<UserPresetFolder*> (&found->second) : nullptr;
}

void PresetManager::setLoosePreset (const juce::File& file)
{
    // The loose preset lives outside the maps with id -1, so isUserPresetId and stepPreset never
    // see it; each call destroys the previous one.
    auto record = std::make_unique<UserPreset>();
    record->file = file;
    record->name = makePresetDisplayName (file);
    record->id = noPresetId;

    loosePreset = std::move (record);
    currentUserPreset = loosePreset.get();
    clearModifiedMark();
}

//==============================================================================
PresetManager::FactoryPreset* PresetManager::getFactoryPreset (int id) const
{
    const auto found = factoryPresets.find (id);
    return found != factoryPresets.end() ? const_cast<FactoryPreset*> (&found->second) : nullptr;
}

PresetManager::FactoryPreset* PresetManager::findFactoryPreset (const juce::String& name) const
{
    // A linear search in id order: with repeated names the lowest id wins.
    for (const auto& [id, preset] : factoryPresets)
        if (preset.name == name)
            return const_cast<FactoryPreset*> (&preset);

    return nullptr;
}

bool PresetManager::loadDefaultPreset (bool undoable)
{
    if (defaultPreset == nullptr)
        return false;

    // The default's data always goes through loadState, with undoability chosen by the caller.
    const auto result = loader->loadState (defaultPreset->data, undoable);

    if (result)
    {
        // Nulling the user preset lets getCurrentPresetName fall back to currentId.
        currentUserPreset = nullptr;
        clearModifiedMark();
        currentId = defaultPreset->id;
    }

    return result;
}

bool PresetManager::loadPreset (int id)
{
    auto loaded = false;
    UserPreset* userPreset = nullptr;

    // isUserPresetId has already checked that the file exists, so the file read below does not
    // target a vanished preset.
    if (isUserPresetId (id))
    {
        userPreset = getUserPreset (id);
        loaded = loader->loadFromFile (userPreset->file);
    }
    else if (const auto* factory = getFactoryPreset (id))
    {
        // Factory data loads as one undo step, as the browser expects.
        loaded = loader->loadState (factory->data, true);
    }

    // A failed load leaves the parameters as they were, so it leaves the current preset and its
    // mark as well: making the chosen one current would claim a load that never happened.
    if (loaded)
    {
        currentUserPreset = userPreset;
        clearModifiedMark();
        currentId = id;
    }

    return loaded;
}

int PresetManager::stepPreset (int direction) const
{
    // Counts every id ever issued, including those whose user file has since disappeared.
    const auto numIds = nextId - firstPresetId;

    if (direction == 0 || numIds <= 0)
        return noPresetId;

    const auto step = direction > 0 ? 1 : -1;
    // The first candidate uses the full direction; further steps move by one.
    auto n = currentId + direction;

    // From outside the preset range (none, "New", a command) the walk enters it at the near end;
    // each id is then visited at most once, so the walk ends even when no preset exists.
    if (n < firstPresetId || n >= nextId)
        n = step > 0 ? firstPresetId : nextId - 1;

    for (int visited = 0; visited < numIds; ++visited)
    {
        // Coming back round to the current id means no other preset exists.
        if (n == currentId)
            return noPresetId;

        if (isFactoryPresetId (n) || isUserPresetId (n))
            return n;

        n += step;

        if (n >= nextId)
            n = firstPresetId;
        else if (n < firstPresetId)
            n = nextId - 1;
    }

    return noPresetId;
}

bool PresetManager::saveCurrentUserPreset()
{
    // Also saves the loose preset, since currentUserPreset may point at it.
    return currentUserPreset != nullptr && loader->saveToFile (currentUserPreset->file);
}

juce::String PresetManager::getCurrentPresetName() const
{
    // Checked first because the loose preset's id is -1 and no id lookup can find it.
    if (currentUserPreset != nullptr && currentUserPreset == loosePreset.get())
        return currentUserPreset->name;

    if (isUserPresetId (currentId))
        return getUserPreset (currentId)->name;

    if (const auto* factory = getFactoryPreset (currentId))
        return factory->name;

    return {};
}

void PresetManager::clearModifiedMark()
{
    loader->setModifiedAndNotify (false);
}

//==============================================================================
juce::String PresetManager::getLoadedPresetInfo() const
{
    // Command ids 1 to 9 pass this test but match no preset, so they yield the empty text.
    if (currentId >= 1)
    {
        if (const auto* factory = getFactoryPreset (currentId))
            return factoryPresetPrefix + factory->name;
        if (isUserPresetId (currentId))
            return getUserPreset (currentId)->file.getFullPathName();
    }
    return {};
}

void PresetManager::writePresetInfo (juce::ValueTree& state) const
{
    const auto name = getLoadedPresetInfo();
    state.setProperty (loadedPresetProperty, name, nullptr);
    // Modified is written as true only when a preset is named.
    state.setProperty (loadedPresetModifiedProperty, name.isNotEmpty() && loader->isModified(), nullptr);
}

void PresetManager::restorePresetInfo (const juce::String& loadedPreset, bool modified)
{
    // An empty name leaves the current preset and its mark untouched.
    if (loadedPreset.isEmpty())
        return;

    if (loadedPreset.startsWith (factoryPresetPrefix))
    {
        // An unknown factory name also changes nothing.
        if (const auto* factory =
                findFactoryPreset (loadedPreset.substring (juce::String (factoryPresetPrefix).length())))
        {
            currentId = factory->id;
            currentUserPreset = nullptr;
            loader->setModifiedAndNotify (modified);
        }

        return;
    }

    // The text comes from a host project: anything but an absolute path names no file of ours.
    UserPreset* found = nullptr;

    if (juce::File::isAbsolutePath (loadedPreset))
    {
        const juce::File file (loadedPreset);
        found = findUserPreset (file);

        if (found == nullptr)
        {
            // One rescan picks up files added since the last scan before the name is given up on.
            rescanUserPresets();
            found = findUserPreset (file);
        }
    }

    // An unknown or missing file becomes the "New" state, not modified.
    if (found == nullptr)
    {
        currentUserPreset = nullptr;
        clearModifiedMark();
        currentId = newCommandId;
        return;
    }

    // The modified mark comes from the saved state, not from comparing parameters.
    currentUserPreset = found;
    currentId = found->id;
    loader->setModifiedAndNotify (modified);
}

} // namespace qmrk_gui
