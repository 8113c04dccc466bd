// The editor of the Windows VST3 module in a window of its own, as a host shows it, at the standard
// zoom and at 200 % (the level the plug-in remembers in its settings file). For each, the test
// writes <name>.ready into $TW_SCREENSHOT_DIR and waits for <name>.png: tests/windows/editor.sh
// photographs the virtual display then and checks the picture's size.
#include <gtest/gtest.h>

#include <juce_audio_processors/juce_audio_processors.h>
#include <qmrk_gui/qmrk_gui.h>

#include "ModuleLoader.h"
#include "TestHelpers.h"

#if JUCE_WINDOWS
namespace
{
std::unique_ptr<juce::AudioPluginInstance> loadModule()
{
    return tw::test::loadModule (44100.0, 512);
}
} // namespace

TEST (Vst3Editor, OpensAtItsSizeAndAtTwiceIt)
{
    const auto shots = tw::test::fileFromEnvironment ("TW_SCREENSHOT_DIR");
    ASSERT_TRUE (shots.isDirectory()) << "TW_SCREENSHOT_DIR names no folder";

    // The same search the plug-in makes finds the folder of its settings file.
    const qmrk_gui::FileServerManager files ("Quillmark", "Tanglewave", TW_VERSION_STRING);
    ASSERT_TRUE (files.getApplicationDataFolder().isDirectory());
    const qmrk_gui::UserSettings settings (files.getApplicationDataFolder());

    const struct
    {
        const char* name;
        int zoomPercent;
        int width, height;
    } cases[] = { { "editor-100", 100, 488, 340 }, { "editor-200", 200, 976, 680 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        ASSERT_TRUE (settings.writeZoomPercent (c.zoomPercent));
        auto plugin = loadModule();
        ASSERT_NE (plugin, nullptr);
        std::unique_ptr<juce::AudioProcessorEditor> editor (plugin->createEditor());
        ASSERT_NE (editor, nullptr);

        editor->setTopLeftPosition (0, 0);
        editor->addToDesktop (0);
        editor->setVisible (true);
        tw::test::pumpMessages (1500);
        EXPECT_EQ (editor->getWidth(), c.width);
        EXPECT_EQ (editor->getHeight(), c.height);

        const auto picture = shots.getChildFile (juce::String (c.name) + ".png");
        ASSERT_TRUE (shots.getChildFile (juce::String (c.name) + ".ready")
                         .replaceWithText (juce::String (c.width) + "x" + juce::String (c.height)));
        EXPECT_TRUE (tw::test::pumpUntil ([&] { return picture.existsAsFile(); }, 30000)) << "no screenshot came";

        editor->removeFromDesktop();
        editor.reset();
        plugin.reset();
        tw::test::pumpMessages (200);
    }
    EXPECT_TRUE (settings.writeZoomPercent (100));
}
#endif
