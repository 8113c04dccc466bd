/*
 * Checks the editor's keyboard shortcuts and bar buttons against the model's undo manager and the
 * preset manager. Every test starts from a fixture whose undo history holds exactly one counting
 * step, so undo and redo show up as changes in two counters. Shortcuts that undo or redo work by
 * clicking the undo or redo button through the message queue, so those tests deliver pending
 * messages before they check anything, while direct buttonClicked calls act at once. The preset
 * tests check parameter values, the modified flag, the current preset id and the preset box text
 * after reset, reload, new and save. The last test checks that clear silences feedback once its
 * fade has run.
 */
#include "EditorTestSupport.h"

using namespace tw::test;

namespace
{
/** An undo step that counts what the undo manager does with it. */
struct CountingAction : juce::UndoableAction
{
    // Holds references to two counters that are fixture members, so test bodies read the counts
    // directly through the fixture's fields.
    CountingAction (int& performedCount, int& undoneCount)
        : performed (performedCount)
        , undone (undoneCount)
    {
    }

    // Returning true makes the undo manager keep the step; a redo calls perform again, which is
    // why performed reads 2 after a redo.
    bool perform() override
    {
        ++performed;
        return true;
    }

    // Returning true lets the undo manager treat the step as undone and keep it available for
    // redo.
    bool undo() override
    {
        ++undone;
        return true;
    }

    int& performed;
    int& undone;
};

class Commands : public EditorFixture
{
protected:
    // The history is cleared so that the counting step is the only thing to undo. The transactions
    // begun before and after it keep it as a step of its own, so changes made later in a test are
    // not merged into it.
    void SetUp() override
    {
        EditorFixture::SetUp();
        auto& undoManager = processor->getModel().getUndoManager();
        undoManager.clearUndoHistory();
        undoManager.beginNewTransaction();
        undoManager.perform (new CountingAction (performed, undone));
        undoManager.beginNewTransaction();
        ASSERT_EQ (performed, 1);
    }

    // Sends the key to the editor as if it came from the editor itself; the result tells whether
    // the editor consumed the key.
    bool press (const juce::KeyPress& key) { return ed().keyPressed (key, &ed()); }

    // Builds a key press with no text character, holding ctrl and optionally shift; for example
    // ctrl ('Z', true) gives 'Z' with ctrl and shift held.
    static juce::KeyPress ctrl (int key, bool shift = false)
    {
        const auto mods = juce::ModifierKeys::ctrlModifier | (shift ? juce::ModifierKeys::shiftModifier : 0);
        return juce::KeyPress (key, juce::ModifierKeys (mods), 0);
    }

    qmrk_gui::PresetManager& manager() { return processor->getPresetManager(); }

    int performed = 0;
    int undone = 0;
};

} // namespace

TEST_F (Commands, ShortcutsAreMadeFromTheDescriptionsTheHintsName)
{
    const auto& shortcuts = PluginEditor::getShortcuts();
    EXPECT_EQ (shortcuts.undo, ctrl ('Z'));
    EXPECT_EQ (shortcuts.redo, ctrl ('Z', true));
    EXPECT_EQ (shortcuts.save, ctrl ('S'));
    EXPECT_EQ (shortcuts.resetToDefault, ctrl ('R'));

    // The key a hint names in its brackets is the key that works.
    const auto named = [] (const juce::String& hint)
    {
        // Takes the text between the first "(" and the ")" after it, so "Undo action (ctrl+z)."
        // yields "ctrl+z", which is then parsed as a key description.
        return juce::KeyPress::createFromDescription (
            hint.fromFirstOccurrenceOf ("(", false, false).upToFirstOccurrenceOf (")", false, false));
    };
    const auto& hints = qmrk_gui::HintTexts::get();
    EXPECT_EQ (named (hints.undo), shortcuts.undo);
    EXPECT_EQ (named (hints.redo), shortcuts.redo);
    // The preset browser's hint names the save key, and the new-preset hint names the reset key.
    EXPECT_EQ (named (hints.presetBrowser), shortcuts.save);
    EXPECT_EQ (named (hints.newPreset), shortcuts.resetToDefault);
}

TEST_F (Commands, CtrlZUndoesThroughTheUndoButton)
{
    EXPECT_TRUE (press (ctrl ('z')));
    EXPECT_EQ (undone, 0) << "the click arrives through the message queue";

    // Running the queued click performs the undo exactly once; performed stays at 1.
    deliverPendingMessages();
    EXPECT_EQ (undone, 1);
    EXPECT_EQ (performed, 1);
}

TEST_F (Commands, CtrlShiftZRedoesAndIsNotUndo)
{
    EXPECT_TRUE (press (ctrl ('z')));
    deliverPendingMessages();
    ASSERT_EQ (undone, 1);

    // Upper-case letter as a keyboard reports it with shift held.
    EXPECT_TRUE (press (juce::KeyPress (
        'Z', juce::ModifierKeys (juce::ModifierKeys::ctrlModifier | juce::ModifierKeys::shiftModifier), 'Z')));
    // A performed count of 2 with undone still at 1 shows that the key redid the step and was not
    // also taken as an undo.
    deliverPendingMessages();
    EXPECT_EQ (undone, 1);
    EXPECT_EQ (performed, 2);
}

TEST_F (Commands, ButtonClicksUndoAndRedo)
{
    // Calling buttonClicked directly acts at once, with no message delivery.
    ed().buttonClicked (&bar().undoButton);
    EXPECT_EQ (undone, 1);
    ed().buttonClicked (&bar().redoButton);
    EXPECT_EQ (performed, 2);
}

TEST_F (Commands, OtherKeysAreNotConsumed)
{
    // Plain z, alt+z, ctrl+x, ctrl+shift+s and escape must not be consumed; ctrl+shift+s shows
    // that the save shortcut does not match when shift is added.
    const juce::KeyPress keys[] = { juce::KeyPress ('z'), juce::KeyPress ('z', juce::ModifierKeys::altModifier, 0),
                                    ctrl ('x'), ctrl ('s', true), juce::KeyPress (juce::KeyPress::escapeKey) };

    for (const auto& key : keys)
        EXPECT_FALSE (press (key)) << key.getTextDescription();

    // Delivering messages afterwards confirms that none of the keys queued a click either.
    deliverPendingMessages();
    EXPECT_EQ (undone, 0);
    EXPECT_EQ (performed, 1);
}

TEST_F (Commands, MouseButtonsHeldDoNotHideAShortcut)
{
    // A held left mouse button adds a modifier bit next to ctrl, and the undo shortcut must still
    // match.
    const auto mods = juce::ModifierKeys::ctrlModifier | juce::ModifierKeys::leftButtonModifier;
    EXPECT_TRUE (press (juce::KeyPress ('z', juce::ModifierKeys (mods), 0)));
    deliverPendingMessages();
    EXPECT_EQ (undone, 1);
}

TEST_F (Commands, CtrlRLoadsTheDefaultPresetAsAnUndoStep)
{
    const auto defaultMix = getParameter (*processor, "Mix");
    // The new value is chosen on the far side of 0.5 from the default so that it always differs; a
    // default of 0.5, for example, gives 0.9.
    setParameter (*processor, "Mix", defaultMix > 0.5f ? 0.1f : 0.9f);
    ASSERT_TRUE (processor->isModified());

    EXPECT_TRUE (press (ctrl ('r')));
    deliverPendingMessages();

    EXPECT_FLOAT_EQ (getParameter (*processor, "Mix"), defaultMix);
    EXPECT_FALSE (processor->isModified());
    EXPECT_EQ (manager().getCurrentId(), manager().getDefaultPreset()->id);
    // The box text ends in a space while unmodified and in "*" once modified, as the save test
    // shows.
    EXPECT_EQ (bar().presetComponent.getText(), "Default ");
}

TEST_F (Commands, CtrlSWritesTheCurrentUserPresetWithoutADialog)
{
    const auto file = manager().getUserPresetFolder().getChildFile ("mine" + manager().getExtension());
    // Saving makes this file the current user preset; its bytes are kept so the later write can be
    // compared against them.
    ASSERT_TRUE (bar().presetComponent.saveAsTo (file));
    ASSERT_NE (manager().getCurrentUserPreset(), nullptr);
    juce::MemoryBlock contentBefore;
    ASSERT_TRUE (file.loadFileAsData (contentBefore));

    setParameter (*processor, "PLayers", 11.0f);
    ASSERT_TRUE (processor->isModified());
    EXPECT_TRUE (bar().presetComponent.getText().endsWith ("*"));

    // No messages are delivered here: the save completes inside the key press and opens no
    // chooser.
    EXPECT_TRUE (press (ctrl ('s')));
    EXPECT_FALSE (processor->isModified());
    EXPECT_FALSE (bar().presetComponent.isChooserActive());
    juce::MemoryBlock contentAfter;
    ASSERT_TRUE (file.loadFileAsData (contentAfter));
    EXPECT_NE (contentAfter, contentBefore);
    EXPECT_TRUE (bar().presetComponent.getText().endsWith (" "));

    // The written file holds the new value.
    setParameter (*processor, "PLayers", 2.0f);
    // The parameter is moved to 2 first, so reading 11 after the load can only come from the
    // written file.
    ASSERT_TRUE (processor->loadFromFile (file));
    EXPECT_FLOAT_EQ (getParameter (*processor, "PLayers"), 11.0f);
}

//==============================================================================
TEST_F (Commands, ReloadWithNewCurrentDoesNothing)
{
    // With the new-command id as current there is no preset to reload.
    manager().setCurrentId (qmrk_gui::PresetManager::newCommandId);
    setParameter (*processor, "Mix", 0.13f);
    auto& undoManager = processor->getModel().getUndoManager();
    // A fresh transaction is begun so that the action count measures only what the reload might
    // add.
    undoManager.beginNewTransaction();
    const auto undoSteps = undoManager.getNumActionsInCurrentTransaction();

    bar().reloadButton.triggerClick();
    deliverPendingMessages();

    EXPECT_FLOAT_EQ (getParameter (*processor, "Mix"), 0.13f);
    EXPECT_EQ (manager().getCurrentId(), qmrk_gui::PresetManager::newCommandId);
    EXPECT_EQ (undoManager.getNumActionsInCurrentTransaction(), undoSteps);
    EXPECT_TRUE (processor->isModified());
}

TEST_F (Commands, ReloadLoadsTheCurrentFactoryPresetAgain)
{
    const auto defaultMix = getParameter (*processor, "Mix");
    setParameter (*processor, "Mix", defaultMix > 0.5f ? 0.1f : 0.9f);

    bar().reloadButton.triggerClick();
    deliverPendingMessages();

    EXPECT_FLOAT_EQ (getParameter (*processor, "Mix"), defaultMix);
    EXPECT_FALSE (processor->isModified());
    EXPECT_EQ (bar().presetComponent.getText(), "Default ");

    // As one undo step: undoing brings the change back.
    ed().buttonClicked (&bar().undoButton);
    EXPECT_NE (getParameter (*processor, "Mix"), defaultMix);
}

TEST_F (Commands, ReloadOfAFileOutsideTheUserFolderReloadsThatFile)
{
    // A file saved outside the user folder becomes the loose preset, and the box shows "Loose ".
    TempFolder elsewhere;
    const auto file = elsewhere.get().getChildFile ("loose" + manager().getExtension());
    setParameter (*processor, "Mix", 0.2f);
    ASSERT_TRUE (bar().presetComponent.saveAsTo (file));
    ASSERT_EQ (manager().getCurrentUserPreset(), manager().getLoosePreset());
    EXPECT_EQ (bar().presetComponent.getText(), "Loose ");

    setParameter (*processor, "Mix", 0.9f);
    ed().buttonClicked (&bar().reloadButton);

    EXPECT_FLOAT_EQ (getParameter (*processor, "Mix"), 0.2f);
    EXPECT_FALSE (processor->isModified());
    EXPECT_EQ (bar().presetComponent.getText(), "Loose ");
}

TEST_F (Commands, NewButtonLoadsTheDefaultPreset)
{
    setParameter (*processor, "DriverDelay", 0.01f);
    bar().newButton.triggerClick();
    deliverPendingMessages();
    EXPECT_FALSE (processor->isModified());
    EXPECT_EQ (manager().getCurrentId(), manager().getDefaultPreset()->id);
}

TEST_F (Commands, ClearSilencesRingingFeedback)
{
    constexpr int blockSize = 512;
    // The processor is prepared with the same rate and block size that the fade block count below
    // is based on.
    processor->prepareToPlay (44100.0, blockSize);
    setParameter (*processor, "Mix", 1.0f);
    // Full driver and chorus feedback keeps the effect ringing well after the input stops.
    setParameter (*processor, "DriverFeedback", 1.0f);
    setParameter (*processor, "CFeedback_a", 1.0f);

    auto runSilence = [&]
    {
        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::MidiBuffer midi;
        buffer.clear();
        processor->processBlock (buffer, midi);
        return buffer.getMagnitude (0, blockSize);
    };

    auto excite = [&]
    {
        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::MidiBuffer midi;
        // An impulse of 0.8 every 50 samples, at samples 0, 50, …, 500, gives 11 impulses per
        // block; 8 blocks are run.
        for (int i = 0; i < blockSize; ++i)
            for (int ch = 0; ch < 2; ++ch)
                buffer.setSample (ch, i, (i % 50) == 0 ? 0.8f : 0.0f);
        for (int n = 0; n < 8; ++n)
            processor->processBlock (buffer, midi);
    };

    excite();
    // Confirms the ringing is there without a clear, so the silence checked at the end can only
    // come from the clear.
    ASSERT_GT (runSilence(), 1.0e-4f) << "the effect should still ring without clearing";

    excite();
    ed().buttonClicked (&bar().clearButton);

    // The wet path fades out before the reset, so the clear makes no click: silence once it has.
    const auto fadeBlocks = static_cast<int> (std::ceil (PluginProcessor::clearFadeSeconds * 44100.0 / blockSize));
    for (int k = 0; k < fadeBlocks; ++k)
        runSilence();
    EXPECT_LT (runSilence(), 1.0e-6f);
}
