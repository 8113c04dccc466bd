#pragma once

#include <juce_core/juce_core.h>

#include <functional>
#include <string>

class PluginProcessor;

namespace tw::test
{
// A fresh folder under the system temp folder, deleted with the object.
class TempFolder
{
public:
    TempFolder();
    ~TempFolder();
    [[nodiscard]] const juce::File& get() const noexcept { return folder; }

private:
    juce::File folder;
};

/** Points HOME and XDG_CONFIG_HOME at an empty temp folder while it lives, so a processor finds
    no user presets and nothing touches the real user's configuration. Windows takes its folders
    from the system, not the environment: there the plug-in's candidate folders are replaced by
    six empty folders in the temp folder, in Windows' order, while it lives. */
class IsolatedHome
{
public:
    IsolatedHome();
    ~IsolatedHome();

    [[nodiscard]] const juce::File& get() const noexcept { return folder.get(); }

private:
    struct Saved
    {
        bool present = false;
        std::string value;
    };

    static Saved remember (const char* name);
    static void restore (const char* name, const Saved& saved);

    TempFolder folder;
    Saved home, configHome;
#if JUCE_WINDOWS
    juce::Array<juce::File> replacedBases;
#endif
};

/** Delivers every message already posted (asynchronous clicks, selections, deferred calls). */
void deliverPendingMessages();

/** Runs the message loop for about the given time, delivering timers and posted messages. */
void pumpMessages (int milliseconds);

/** Runs the message loop until condition holds or about timeoutMs passed; the condition's result. */
bool pumpUntil (const std::function<bool()>& condition, int timeoutMs = 5000);

/** Names typed tests by their type's index, as gtest does without a name generator: CTest's
    discovery then names each test by its type. (Passing one keeps clang's pedantic warning about
    an empty variadic macro argument away.) */
struct TypeIndexNames
{
    template <typename>
    static std::string GetName (int index)
    {
        return std::to_string (index);
    }
};

/** Sets a host parameter from its plain value (0..1, 1..12 for PLayers, 0/1 for switches). */
void setParameter (PluginProcessor& processor, const juce::String& id, float plainValue);

} // namespace tw::test
