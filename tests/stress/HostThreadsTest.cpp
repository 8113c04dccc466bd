// Hosts call the processor from threads of their own. Whatever the message thread is doing, even
// waiting for that very thread, creating, saving, restoring, naming and destroying an instance
// there must finish, and restores must still reach the instance whole.
#include <gtest/gtest.h>

#include <optional>
#include <thread>

#include "PluginProcessor.h"
#include "TestHelpers.h"

using namespace tw::test;

namespace
{
float valueOf (PluginProcessor& p, const char* id)
{
    return p.getModel().getRawParameterValue (id)->load();
}
} // namespace

TEST (HostThreads, AWorkerTheMessageThreadWaitsForIsNeverStuck)
{
    IsolatedHome home;
    juce::MemoryBlock cowboyBebop;
    {
        PluginProcessor p;
        ASSERT_TRUE (p.getPresetManager().loadPreset (p.getPresetManager().findFactoryPreset ("Cowboy bebop")->id));
        p.getStateInformation (cowboyBebop);
    }

    auto finished = false;
    juce::String restoredName;
    float restoredDelay = -1.0f, restoredLayers = -1.0f;

    // This thread is the message thread; like a host that builds plug-ins on a worker, it waits
    // for the worker without running its message loop.
    std::thread worker (
        [&]
        {
            auto original = std::make_unique<PluginProcessor>();
            original->setStateInformation (cowboyBebop.getData(), static_cast<int> (cowboyBebop.getSize()));
            setParameter (*original, "DriverDelay", 0.73f);
            setParameter (*original, "PLayers", 9.0f);

            juce::MemoryBlock saved;
            original->getStateInformation (saved);

            auto restored = std::make_unique<PluginProcessor>();
            restored->setStateInformation (saved.getData(), static_cast<int> (saved.getSize()));
            restoredName = restored->getProgramName (0);
            restoredDelay = valueOf (*restored, "DriverDelay");
            restoredLayers = valueOf (*restored, "PLayers");

            restored.reset();
            original.reset();
            finished = true;
        });
    worker.join();
    pumpMessages (50); // the handed-over jobs the worker did itself find nothing left to do

    ASSERT_TRUE (finished);
    EXPECT_FLOAT_EQ (restoredDelay, 0.73f);
    EXPECT_FLOAT_EQ (restoredLayers, 9.0f);
    EXPECT_EQ (restoredName, "Cowboy bebop");
}

TEST (HostThreads, ARestoreFromAHostThreadRunsOnTheMessageThreadWhileItIsFree)
{
    IsolatedHome home;
    PluginProcessor source;
    ASSERT_TRUE (source.getPresetManager().loadPreset (source.getPresetManager().findFactoryPreset ("Flangish")->id));
    setParameter (source, "Mix", 0.3f);
    juce::MemoryBlock saved;
    source.getStateInformation (saved);

    PluginProcessor target;
    struct Display : qmrk_gui::PresetManager::PresetLoader::PresetDisplay
    {
        void setModified (bool) override {}
        void selectNew (juce::NotificationType) override {}
        void showCurrentPreset() override
        {
            shownOnMessageThread = juce::MessageManager::getInstance()->isThisTheMessageThread();
        }
        std::optional<bool> shownOnMessageThread;
    } display;
    target.display = &display;

    std::atomic<bool> done { false };
    std::thread host (
        [&]
        {
            target.setStateInformation (saved.getData(), static_cast<int> (saved.getSize()));
            done = true;
        });
    EXPECT_TRUE (pumpUntil ([&] { return done.load(); }));
    host.join();

    EXPECT_FLOAT_EQ (valueOf (target, "Mix"), 0.3f);
    EXPECT_EQ (target.getPresetManager().getCurrentPresetName(), "Flangish");
    EXPECT_TRUE (target.isModified());
    ASSERT_TRUE (display.shownOnMessageThread.has_value()) << "the browser is told what was restored";
    EXPECT_TRUE (*display.shownOnMessageThread);
    target.display = nullptr;
}

TEST (HostThreads, AHostThreadSavesWhatTheMessageThreadWould)
{
    IsolatedHome home;
    PluginProcessor p;
    ASSERT_TRUE (p.getPresetManager().loadPreset (p.getPresetManager().findFactoryPreset ("Pulsars")->id));
    setParameter (p, "CDepth_b", 0.61f);
    setParameter (p, "Stereo", 0.0f);
    pumpMessages (80); // the published preset names follow

    juce::MemoryBlock onMessageThread, onHostThread;
    p.getStateInformation (onMessageThread);
    std::thread host ([&] { p.getStateInformation (onHostThread); });
    host.join();

    EXPECT_EQ (onHostThread, onMessageThread);
    EXPECT_EQ (p.getProgramName (0), "Pulsars");
    juce::String fromHost;
    std::thread namer ([&] { fromHost = p.getProgramName (0); });
    namer.join();
    EXPECT_EQ (fromHost, "Pulsars");
}
