// tanglewave-docgen: renews the generated parts of the manual and the preset gallery page.
#include "DocGenerator.h"

#include <juce_events/juce_events.h>

#include <iostream>

namespace
{
int fail (const juce::StringArray& errors)
{
    // Prints every collected error with the tool's name in front; exit code 1 marks a failed run.
    for (const auto& error : errors)
        std::cerr << "tanglewave-docgen: " << error << '\n';
    return 1;
}

int usage()
{
    std::cerr << "usage: tanglewave-docgen [--out DIR] [--check] [--gallery-list | --picture-size | --clip-timing]\n"
                 "                         [project folder]\n"
                 "  Renews the generated parts of "
              << docgen::ProjectPaths::manual << ", " << docgen::ProjectPaths::gallery << " and "
              << docgen::ProjectPaths::galleryPage
              << " from the parameter table,\n"
                 "  the processor's labels and the factory preset table.\n"
                 "  --out DIR        writes the documents below DIR instead of the project folder\n"
                 "  --check          only reports the documents that differ; exits with 1 when any does\n"
                 "  --gallery-list   prints one line per factory preset, its picture's and sound example's\n"
                 "                   file name without extension and its name separated by a tab, in the\n"
                 "                   gallery's order, and exits\n"
                 "  --picture-size   prints the gallery pictures' width and height in pixels and exits\n"
                 "  --clip-timing    prints the length of the sound examples' test signal and of their tail\n"
                 "                   in seconds and exits\n";
    // Exit code 2 tells bad arguments apart from a failed run (1) and from a --check that found
    // differences (also 1).
    return 2;
}
} // namespace

int main (int argc, char* argv[])
{
    // The processors' timers need a message manager; nothing here opens a display.
    const juce::ScopedJuceInitialiser_GUI juceInitialiser;

    auto checkOnly = false;
    auto galleryList = false;
    // Without a folder argument, the build's source folder is used.
    juce::File projectFolder (TW_SOURCE_DIR);
    juce::File outputFolder;

    // Arguments are read in order. --picture-size and --clip-timing print their answer and exit as
    // soon as they are reached, so any arguments after them are never checked.
    for (int i = 1; i < argc; ++i)
    {
        const juce::String argument (argv[i]);

        if (argument == "--check")
            checkOnly = true;
        else if (argument == "--gallery-list")
            galleryList = true;
        else if (argument == "--picture-size")
        {
            std::cout << docgen::GalleryPictureSize::width << ' ' << docgen::GalleryPictureSize::height << '\n';
            return 0;
        }
        else if (argument == "--clip-timing")
        {
            std::cout << docgen::GalleryClip::signalSeconds << ' ' << docgen::GalleryClip::tailSeconds << '\n';
            return 0;
        }
        else if (argument == "--out" && i + 1 < argc)
            outputFolder = juce::File::getCurrentWorkingDirectory().getChildFile (juce::String (argv[++i]));
        else if (!argument.startsWith ("-"))
            projectFolder = juce::File::getCurrentWorkingDirectory().getChildFile (argument);
        else
            return usage();
    }

    juce::StringArray errors;

    // This mode needs only the design table and the factory library, not the manual or the gallery
    // files.
    if (galleryList)
    {
        juce::String table;
        if (!docgen::readTextFile (projectFolder.getChildFile (presetgen::ProjectPaths::table), table, errors))
            return fail (errors);
        const auto entries = docgen::makeGalleryEntries (presetgen::parseTable (table, errors), errors);
        if (!errors.isEmpty())
            return fail (errors);
        for (const auto& entry : entries)
            std::cout << entry.mediaName << '\t' << entry.name << '\n';
        return 0;
    }

    const auto documents = docgen::generate (projectFolder, errors);
    if (!errors.isEmpty())
        return fail (errors);

    // A default-constructed File means --out was not given.
    const auto target = outputFolder == juce::File() ? projectFolder : outputFolder;
    auto differences = 0;
    for (const auto& document : documents)
    {
        const auto file = target.getChildFile (document.relativePath);
        const juce::MemoryBlock bytes (document.text.toRawUTF8(), document.text.getNumBytesAsUTF8());
        juce::MemoryBlock existing;
        // A file whose bytes already match is skipped entirely and not rewritten.
        if (file.existsAsFile() && file.loadFileAsData (existing) && existing == bytes)
            continue;

        ++differences;
        if (checkOnly)
        {
            std::cerr << "tanglewave-docgen: " << document.relativePath << " differs from what is generated\n";
            continue;
        }
        // The first write that fails ends the run; any documents written before it stay written.
        if (!file.getParentDirectory().createDirectory().wasOk() ||
            !file.replaceWithData (bytes.getData(), bytes.getSize()))
            return fail ({ "cannot write " + file.getFullPathName() });
        std::cout << "wrote " << file.getFullPathName() << '\n';
    }

    // Write mode returns 0 even after writing files; only --check turns differences into exit code
    // 1.
    return checkOnly && differences > 0 ? 1 : 0;
}
