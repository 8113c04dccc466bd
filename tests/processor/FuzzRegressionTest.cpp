// Replays inputs the fuzzers once found troublesome (fuzz/regressions/): each must be handled safely.
#include "FuzzInputs.h"
#include "ProcessorFixtures.h"

using namespace tw::test;

namespace
{
/** Feeds every kept input of a fuzz target to apply, then renders: the output must stay finite. */
void replay (const char* target, const std::function<void (PluginProcessor&, const juce::MemoryBlock&)>& apply)
{
    IsolatedHome home;
    PluginProcessor processor;
    processor.prepareToPlay (44100.0, 256);

    const auto inputs = fuzzInputs (target);
    ASSERT_FALSE (inputs.isEmpty()) << target;

    for (const auto& input : inputs)
    {
        juce::MemoryBlock data;
        ASSERT_TRUE (input.loadFileAsData (data));
        apply (processor, data);

        auto buffer = makeTestSignal (2, 2048, 44100.0);
        processInBlocks (processor, buffer, 256);
        EXPECT_TRUE (allFinite (buffer)) << input.getFileName();
    }
}
} // namespace

TEST (FuzzRegressions, StateBlobsAreHandledSafely)
{
    replay ("set_state", [] (PluginProcessor& processor, const juce::MemoryBlock& data)
            { processor.setState (data.getData(), static_cast<int> (data.getSize())); });
}

TEST (FuzzRegressions, PresetDataIsHandledSafely)
{
    replay ("load_state",
            [] (PluginProcessor& processor, const juce::MemoryBlock& data)
            {
                if (processor.loadState (data, true))
                    processor.getModel().getUndoManager().undo();
            });
}

// Text hosts hand over for a parameter: every parameter reads it as a value in its range, and the
// text it shows for that value reads back to the same value.
TEST (FuzzRegressions, HostTextIsReadSafely)
{
    IsolatedHome home;
    PluginProcessor processor;
    const auto inputs = fuzzInputs ("host_text");
    ASSERT_FALSE (inputs.isEmpty());

    for (const auto& input : inputs)
    {
        juce::MemoryBlock data;
        ASSERT_TRUE (input.loadFileAsData (data));
        if (!qmrk_gui::isValidUtf8Text (data.getData(), data.getSize()))
            continue;

        const auto text =
            juce::String::fromUTF8 (static_cast<const char*> (data.getData()), static_cast<int> (data.getSize()));
        for (auto* parameter : processor.getParameters())
        {
            const auto value = parameter->getValueForText (text);
            ASSERT_TRUE (value >= 0.0f && value <= 1.0f) << input.getFileName() << ", " << parameter->getName (64);
            const auto shown = parameter->getText (value, 0);
            EXPECT_FALSE (shown.isEmpty()) << input.getFileName();
            EXPECT_EQ (parameter->getText (parameter->getValueForText (shown), 0), shown)
                << input.getFileName() << ", " << parameter->getName (64);
        }
    }
}
