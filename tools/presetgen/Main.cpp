// Regenerates the factory presets from their design table: tw_presetgen [--check] [project folder]
#include "FactoryPresetGenerator.h"

#include <qmrk_gui/qmrk_gui.h>

#include <iostream>

namespace
{
int fail (const juce::StringArray& errors)
{
    for (const auto& error : errors)
        std::cerr << "tw_presetgen: " << error << '\n';
    return 1;
}
} // namespace

// Exit codes are 0 for success or an up-to-date check, 1 for a failure or any out-of-date output,
// 2 for a bad argument. Arguments may come in any order; when several name folders, the last one
// wins, relative to the working directory, and without one the folder is TW_SOURCE_DIR.
int main (int argc, char* argv[])
{
    auto checkOnly = false;
    juce::File projectFolder (TW_SOURCE_DIR);

    for (int i = 1; i < argc; ++i)
    {
        const juce::String argument (argv[i]);

        if (argument == "--check")
            checkOnly = true;
        else if (!argument.startsWith ("-"))
            projectFolder = juce::File::getCurrentWorkingDirectory().getChildFile (argument);
        else
        {
            // Any other argument that begins with a dash is refused with the usage text rather
            // than taken as a folder.
            std::cerr << "usage: tw_presetgen [--check] [project folder]\n"
                         "  Reads "
                      << presetgen::ProjectPaths::table << " and writes the preset files into "
                      << presetgen::ProjectPaths::presetFolder << " and the library table into "
                      << presetgen::ProjectPaths::librarySource
                      << ".\n"
                         "  --check  only reports the outputs that differ; exits with 1 when any does.\n";
            return 2;
        }
    }

    const auto table = projectFolder.getChildFile (presetgen::ProjectPaths::table);
    if (!table.existsAsFile())
        return fail ({ "no design table at " + table.getFullPathName() });

    // Checked before it becomes a String: JUCE's String copies overrun their buffers on malformed UTF-8.
    juce::MemoryBlock tableBytes;
    if (!table.loadFileAsData (tableBytes))
        return fail ({ "cannot read " + table.getFullPathName() });
    if (!qmrk_gui::isValidUtf8Text (tableBytes.getData(), tableBytes.getSize()))
        return fail ({ table.getFullPathName() + " is not valid UTF-8" });

    juce::StringArray errors;
    const auto files = presetgen::generate (juce::String::fromUTF8 (static_cast<const char*> (tableBytes.getData()),
                                                                    static_cast<int> (tableBytes.getSize())),
                                            errors);
    if (!errors.isEmpty())
        return fail (errors);

    // Compared before anything is written, so the same list serves --check and the count of
    // changed files printed after writing.
    const auto differences = presetgen::findDifferences (files, projectFolder);

    if (checkOnly)
    {
        for (const auto& path : differences)
            std::cout << "out of date: " << path << '\n';
        return differences.isEmpty() ? 0 : 1;
    }

    if (!presetgen::writeOutputs (files, projectFolder, errors))
        return fail (errors);

    // Every generated file but one is counted as a preset, since the outputs hold the library
    // table as well as the preset files.
    std::cout << "tw_presetgen: " << files.size() - 1 << " presets; " << differences.size() << " file(s) changed\n";
    return 0;
}
