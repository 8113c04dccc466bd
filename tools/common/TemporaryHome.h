#pragma once

#include <juce_core/juce_core.h>

#include <cstdlib>
#include <unistd.h>

namespace tw::tools
{
/** Points HOME and XDG_CONFIG_HOME at a fresh temporary folder while it lives, so that the
    processors a tool creates neither pick up the user's presets nor write into the real home.
    The folder is deleted with the object. */
class TemporaryHome
{
public:
    explicit TemporaryHome (const juce::String& prefix)
        : folder (
              juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile (prefix, {}, false))
    {
        folder.createDirectory();
        setenv ("HOME", folder.getFullPathName().toRawUTF8(), 1);
        setenv ("XDG_CONFIG_HOME", folder.getChildFile (".config").getFullPathName().toRawUTF8(), 1);
    }

    ~TemporaryHome() { folder.deleteRecursively(); }

    TemporaryHome (const TemporaryHome&) = delete;
    TemporaryHome& operator= (const TemporaryHome&) = delete;

private:
    juce::File folder;
};
} // namespace tw::tools
