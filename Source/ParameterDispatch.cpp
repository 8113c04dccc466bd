// Parameter changes to stage arguments, the fixed chain configuration, and the editor's labels.
#include "PluginProcessor.h"

namespace
{
/** Half a cycle, as a normalised phase offset. */
constexpr float stereoOffset = 0.5f;

/** The two phase offsets of a stereo stage: the one the Stereo switch moves and the one fixed at 0. */
struct StereoPair
{
    qmrk_dsp::Arg<float>& switched;
    qmrk_dsp::Arg<float>& other;
};

std::array<StereoPair, 4> stereoPairs (qmrk_dsp::Zarader<float>& chain)
{
    auto& p = chain.phaser.oscillator;
    auto& last = chain.finalPhaser.oscillator;
    auto& a = chain.chorusA.oscillator;
    auto& b = chain.chorusB.oscillator;
    return { StereoPair { p.getPhaseL(), p.getPhaseR() },
             { last.getPhaseR(), last.getPhaseL() },
             { a.getPhaseL(), a.getPhaseR() },
             { b.getPhaseR(), b.getPhaseL() } };
}

bool isMessageThread()
{
    auto* mm = juce::MessageManager::getInstanceWithoutCreating();
    return mm != nullptr && mm->isThisTheMessageThread();
}

} // namespace

//==============================================================================
/** What each kind does to the stages, and which stage argument its label shows: with the kind's
    rows of the parameter table, all that a parameter is. Applying never waits for the audio
    thread: structural changes (a reset, a stage count, a shape) are requests it picks up. */
struct PluginProcessor::KindBinding
{
    void (*apply) (PluginProcessor&, int stage, float value);
    const qmrk_dsp::Arg<float>* (*shown) (const PluginProcessor&, int stage); // nullptr: a text of its own
};

namespace
{
using Processor = PluginProcessor;
using Arg = const qmrk_dsp::Arg<float>*;
} // namespace

const std::array<PluginProcessor::KindBinding, numParameterTypes>& PluginProcessor::kindBindings()
{
    // Indexed by ParameterType; every kind has its entry.
    static const std::array<KindBinding, numParameterTypes> bindings { {
        /* Mix */ { [] (Processor& p, int, float x) { p.mixer.mix.setValue (x, true, false); },
                    [] (const Processor& p, int) -> Arg { return &p.mixer.mix; } },
        /* OutputGain */
        { [] (Processor& p, int, float x) { p.output.gain.setValue (x, true, false); },
          [] (const Processor& p, int) -> Arg { return &p.output.gain; } },
        /* DriverFeedback */
        { [] (Processor& p, int, float x) { p.driver.feedback.setValue (x, true, false); },
          [] (const Processor& p, int) -> Arg { return &p.driver.feedback; } },
        /* DriverDelay */
        { [] (Processor& p, int, float x)
          {
              // The auto-pan sweeps once per two delay times.
              p.driver.delay.setValue (x, true, false);
              p.driver.panner.oscillator.getPeriod().setValue (2.0f * p.driver.delay.getValue (false) / 1000.0f, false,
                                                               false);
          },
          [] (const Processor& p, int) -> Arg { return &p.driver.delay; } },
        /* PFreq */
        { [] (Processor& p, int, float x) { p.chain.phaser.centerFreq.setValue (x, true, false); },
          [] (const Processor& p, int) -> Arg { return &p.chain.phaser.centerFreq; } },
        /* PRange */
        { [] (Processor& p, int, float x) { p.chain.phaser.range.setValue (x, true, false); },
          [] (const Processor& p, int) -> Arg { return &p.chain.phaser.range; } },
        /* PPeriod */
        { [] (Processor& p, int, float x) { p.chain.phaser.oscillator.getPeriod().setValue (x, true, false); },
          [] (const Processor& p, int) -> Arg { return &p.chain.phaser.oscillator.getPeriod(); } },
        /* PLayers */
        { [] (Processor& p, int, float x) { p.chain.phaser.setNumStages (2 * static_cast<int> (x)); }, nullptr },
        /* TFeedback */
        { [] (Processor& p, int, float x) { p.chain.phaser.feedback.setValue (x, true, false); },
          [] (const Processor& p, int) -> Arg { return &p.chain.phaser.feedback; } },
        /* TFeedbackTexture */
        { [] (Processor& p, int, float x) { p.chain.phaser.texture.setValue (x, true, false); },
          [] (const Processor& p, int) -> Arg { return &p.chain.phaser.texture; } },
        /* Stereo */
        { [] (Processor& p, int, float x)
          {
              const auto on = x != 0.0f;
              p.driver.stereo.setValue (on ? 1.0f : 0.0f, false, true);
              for (const auto& pair : stereoPairs (p.chain))
                  pair.switched.setValue (on ? stereoOffset : 0.0f, true, false);
          },
          [] (const Processor& p, int) -> Arg { return &p.driver.stereo; } },
        /* OscEnabled */
        { [] (Processor& p, int, float x)
          {
              const auto on = x != 0.0f;
              p.oscSwitch.setValue (on ? 1.0f : 0.0f, false, true);
              for (auto* osc :
                   { &p.driver.panner.oscillator, &p.chain.phaser.oscillator, &p.chain.finalPhaser.oscillator,
                     &p.chain.chorusA.oscillator, &p.chain.chorusB.oscillator })
              {
                  osc->setType (on ? qmrk_dsp::Oscillator<float>::sineShape : qmrk_dsp::Oscillator<float>::constShape);
                  if (!on)
                      osc->setShapeValue (0.5f);
              }
          },
          [] (const Processor& p, int) -> Arg { return &p.oscSwitch; } },
        /* CEnabled */
        { [] (Processor& p, int stage, float x)
          {
              // Switched off, the stage is reset once faded out: switched back on, it starts from silence.
              p.chain.setChorusOn (stage, x != 0.0f);
          },
          [] (const Processor& p, int stage) -> Arg { return stage > 0 ? &p.chain.chorusBOn : &p.chain.chorusAOn; } },
        /* CFeedback */
        { [] (Processor& p, int stage, float x) { p.chorus (stage).feedback.setValue (x, true, false); },
          [] (const Processor& p, int stage) -> Arg { return &p.chorus (stage).feedback; } },
        /* CPredelay */
        { [] (Processor& p, int stage, float x) { p.chorus (stage).predelay.setValue (x, true, false); },
          [] (const Processor& p, int stage) -> Arg { return &p.chorus (stage).predelay; } },
        /* CDepth */
        { [] (Processor& p, int stage, float x) { p.chorus (stage).depth.setValue (x, true, false); },
          [] (const Processor& p, int stage) -> Arg { return &p.chorus (stage).depth; } },
        /* CPeriod */
        { [] (Processor& p, int stage, float x) { p.chorus (stage).oscillator.getPeriod().setValue (x, true, false); },
          [] (const Processor& p, int stage) -> Arg { return &p.chorus (stage).oscillator.getPeriod(); } },
    } };
    return bindings;
}

qmrk_dsp::ChorusStage<float>& PluginProcessor::chorus (int stage) noexcept
{
    return stage > 0 ? chain.chorusB : chain.chorusA;
}

const qmrk_dsp::ChorusStage<float>& PluginProcessor::chorus (int stage) const noexcept
{
    return stage > 0 ? chain.chorusB : chain.chorusA;
}

//==============================================================================
void PluginProcessor::configureChain()
{
    driver.mixer.mix.fixValue (100.0f);
    driver.delay.setRange (5.0f, 100.0f);
    driver.setMaximumDelayInSamples (4414);

    chain.mixer.mix.fixValue (100.0f);
    chain.phaser.mix.fixValue (100.0f);
    chain.chorusA.mix.fixValue (100.0f);
    chain.chorusB.mix.fixValue (100.0f);

    auto& last = chain.finalPhaser;
    last.mix.fixValue (100.0f);
    last.oscillator.getPeriod().fixValue (0.012f);
    last.feedback.fixValue (0.0f);
    last.centerFreq.fixValue (22.0f);
    last.range.fixValue (0.5f);
    last.setNumStages (2);

    for (auto* c : { &chain.chorusA, &chain.chorusB })
    {
        c->predelay.setName ("Delay");
        c->predelay.setRange (0.1f, 500.0f);
        c->depth.setRange (0.0f, 24.0f);
        c->depth.setName ("Mod Depth");
        c->oscillator.getPeriod().setName ("Mod Period");
    }
    chain.chorusAOn.setName ("C|a");
    chain.chorusBOn.setName ("C|b");

    chain.phaser.feedback.setRange (0.0f, 50.0f);

    // Changes that would jump while audio plays become short transitions (at the next prepare).
    chain.setChorusFadeSeconds (switchFadeSeconds);
    chain.phaser.setStageFadeSeconds (switchFadeSeconds);
    driver.setStereoFadeSeconds (switchFadeSeconds);
    for (auto* osc : { &driver.panner.oscillator, &chain.phaser.oscillator, &chain.finalPhaser.oscillator,
                       &chain.chorusA.oscillator, &chain.chorusB.oscillator })
        osc->setGlideSeconds (lfoGlideSeconds);

    // One sweep of each stereo stage runs half a cycle from the other; the Stereo switch moves
    // the first sweep of each pair (Stereo on is the stages' state from here on).
    for (const auto& pair : stereoPairs (chain))
    {
        pair.switched.setValue (stereoOffset, true, false);
        pair.other.setValue (0.0f, true, false);
    }
}

void PluginProcessor::parameterChanged (const juce::String& parameterID, float newValue)
{
    const auto ref = ModelTree::resolve (parameterID);
    if (ref.type == numParameterTypes || !std::isfinite (newValue))
        return;

    applyParameter (ref, newValue);

    const auto onMessageThread = isMessageThread();

    if (setModifiedFlag (true))
    {
        if (onMessageThread)
        {
            if (auto* d = display.load())
                d->setModified (true);
        }
        else
        {
            modifiedMarkPending = true;
        }
    }

    requestLabelRefresh (ref, onMessageThread);
}

void PluginProcessor::requestLabelRefresh (ParameterRef ref, bool onMessageThread)
{
    if (labelUpdater.load() == nullptr)
        return;

    if (onMessageThread)
    {
        refreshLabel (ref.type, ref.stage);
    }
    else if (const auto row = ParameterTable::indexOf (ref); row >= 0)
    {
        // Nothing is allocated or posted here: the message thread's timer picks the flag up.
        labelDirty[static_cast<size_t> (row)] = true;
        anyLabelDirty = true;
    }
}

void PluginProcessor::applyParameter (ParameterRef ref, float newValue)
{
    if (ref.type >= 0 && ref.type < numParameterTypes)
        kindBindings()[static_cast<size_t> (ref.type)].apply (*this, ref.stage, newValue);
}

void PluginProcessor::applyAllParameters()
{
    for (const auto& row : parameterTable)
        if (auto* value = model.getRawParameterValue (juce::String (row.id.data(), row.id.size())))
            applyParameter (row.ref(), value->load());

    // Hosts may restore state away from the message thread; the labels then follow via the timer.
    const auto onMessageThread = isMessageThread();
    for (const auto& ref : ParameterTable::labelRefreshOrder())
        requestLabelRefresh (ref, onMessageThread);
}

const qmrk_dsp::Arg<float>* PluginProcessor::shownArgument (ParameterRef ref) const
{
    if (ref.type < 0 || ref.type >= numParameterTypes)
        return nullptr;
    const auto shown = kindBindings()[static_cast<size_t> (ref.type)].shown;
    return shown != nullptr ? shown (*this, ref.stage) : nullptr;
}

juce::String PluginProcessor::getLabelText (ParameterType type, int stage) const
{
    const auto* row = ModelTree::find ({ type, stage });
    if (row == nullptr)
        return {};

    if (const auto* shown = shownArgument ({ type, stage }))
        return shown->getText (row->labelDecimals);

    // PLayers: the stage count the phaser is asked to run, as layers of two.
    return "Layers: " + juce::String (chain.phaser.stages.getIntValue() / 2);
}

void PluginProcessor::refreshLabel (ParameterType type, int stage)
{
    if (auto* updater = labelUpdater.load())
        updater->updateLabel (getLabelText (type, stage), static_cast<int> (type), stage);
}

void PluginProcessor::setLabelUpdater (qmrk_gui::LabelUpdater* updater)
{
    labelUpdater = updater;
    if (updater == nullptr)
        return;

    for (const auto& ref : ParameterTable::labelRefreshOrder())
        refreshLabel (ref.type, ref.stage);
}

bool PluginProcessor::isChorusDepthZero (int stage) const noexcept
{
    return chorus (stage).depth.getTarget() == 0.0f;
}

void PluginProcessor::timerCallback()
{
    // The browser's own operations change the current preset too; host threads see it from here.
    const auto* shown = presetManager.getCurrentUserPreset();
    if (presetManager.getCurrentId() != publishedPresetId || shown != publishedUserPreset)
        publishPresetNames();

    if (displayRefreshPending.exchange (false))
        if (auto* d = display.load())
            d->showCurrentPreset();

    if (modifiedMarkPending.exchange (false) && isModified())
        if (auto* d = display.load())
            d->setModified (true);

    if (!anyLabelDirty.exchange (false))
        return;

    for (const auto& ref : ParameterTable::labelRefreshOrder())
        if (labelDirty[static_cast<size_t> (ParameterTable::indexOf (ref))].exchange (false))
            refreshLabel (ref.type, ref.stage);
}
