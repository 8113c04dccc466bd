/*
 * Gives tests a private temporary folder, a substitute home that redirects HOME and
 * XDG_CONFIG_HOME (and on Windows the plug-in's candidate base folders) while it lives, ways to
 * drive the message loop by hand, and a host-style parameter setter. IsolatedHome owns a
 * TempFolder declared before the saved values, so the folder exists before the variables point at
 * it and is deleted only after the destructor has put them back. The message helpers all go
 * through the system queue dispatcher declared below, which returns at once when nothing is
 * pending.
 */
#include "TestHelpers.h"

#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>

#include "PluginProcessor.h"

#if JUCE_WINDOWS
#include <qmrk_gui/qmrk_gui.h>
#endif

namespace juce
{
// JUCE's own message pump (Linux), used since modal loops are disabled in this build.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

namespace tw::test
{
namespace
{
void setVariable (const char* name, const char* value)
{
#if JUCE_WINDOWS
    _putenv_s (name, value);
#else
    setenv (name, value, 1);
#endif
}

void removeVariable (const char* name)
{
#if JUCE_WINDOWS
    _putenv_s (name, ""); // an empty value removes the variable here
#else
    unsetenv (name);
#endif
}
} // namespace

TempFolder::TempFolder()
    // The process id keeps test binaries that CTest runs side by side out of each other's folders:
    // a name is only free of clashes within one process.
    : folder (juce::File::getSpecialLocation (juce::File::tempDirectory)
                  .getNonexistentChildFile ("tanglewave-test-" + juce::String (static_cast<int> (getpid())) + "-", {},
                                            false))
{
    folder.createDirectory();
}

TempFolder::~TempFolder()
{
    folder.deleteRecursively();
}

// The saved values are read in the member initialisers, before the body overwrites either
// variable, so the destructor can put back exactly what was there, absence included.
IsolatedHome::IsolatedHome()
    : home (remember ("HOME"))
    , configHome (remember ("XDG_CONFIG_HOME"))
{
    setVariable ("HOME", folder.get().getFullPathName().toRawUTF8());
    setVariable ("XDG_CONFIG_HOME", folder.get().getChildFile (".config").getFullPathName().toRawUTF8());
#if JUCE_WINDOWS
    juce::Array<juce::File> bases;
    for (const auto* name :
         { "Program Files", "ProgramData", "Public Documents", "AppData Roaming", "Documents", "Profile" })
    {
        bases.add (folder.get().getChildFile (name));
        bases.getLast().createDirectory();
    }
    // The call hands back the bases it replaces; they are kept so the destructor can reinstate
    // them.
    replacedBases = qmrk_gui::FileServerManager::overrideCandidateBases (bases);
#endif
}

IsolatedHome::~IsolatedHome()
{
    restore ("HOME", home);
    restore ("XDG_CONFIG_HOME", configHome);
#if JUCE_WINDOWS
    qmrk_gui::FileServerManager::overrideCandidateBases (replacedBases);
#endif
}

IsolatedHome::Saved IsolatedHome::remember (const char* name)
{
    const auto* value = std::getenv (name);
    // A null result from getenv marks the variable as absent, which restore turns into removal
    // rather than an empty value.
    return value != nullptr ? Saved { true, value } : Saved {};
}

void IsolatedHome::restore (const char* name, const Saved& saved)
{
    if (saved.present)
        setVariable (name, saved.value.c_str());
    else
        removeVariable (name);
}

void deliverPendingMessages()
{
    // The cap of 1000 keeps a handler that keeps posting new messages from holding this loop
    // forever.
    for (int i = 0; i < 1000 && juce::dispatchNextMessageOnSystemQueue (true); ++i)
    {
    }
}

void pumpMessages (int milliseconds)
{
    const auto end = juce::Time::getMillisecondCounter() + static_cast<juce::uint32> (milliseconds);
    // Sleeps a millisecond only when the queue was empty, so queued messages are delivered back to
    // back.
    while (juce::Time::getMillisecondCounter() < end)
        if (!juce::dispatchNextMessageOnSystemQueue (true))
            juce::Thread::sleep (1);
}

bool pumpUntil (const std::function<bool()>& condition, int timeoutMs)
{
    const auto end = juce::Time::getMillisecondCounter() + static_cast<juce::uint32> (timeoutMs);
    while (!condition())
    {
        // The condition is tested before the deadline, so one that already holds returns true even
        // with a zero timeout.
        if (juce::Time::getMillisecondCounter() > end)
            return false;
        if (!juce::dispatchNextMessageOnSystemQueue (true))
            juce::Thread::sleep (1);
    }
    return true;
}

void setParameter (PluginProcessor& processor, const juce::String& id, float plainValue)
{
    auto* parameter = processor.getModel().getParameter (id);
    ASSERT_NE (parameter, nullptr) << id;
    // ASSERT_NE returns only from this helper, so a caller goes on after an unknown id unless it
    // checks for fatal failures.
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (plainValue));
}

} // namespace tw::test
