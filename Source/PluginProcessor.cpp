#include "PluginProcessor.h"

#include "FactoryLibrary.h"
#include "PluginEditor.h"
#include "TailEstimate.h"

PluginProcessor::PluginProcessor()
    : juce::AudioProcessor (BusesProperties()
                                .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                .withOutput ("Output", juce::AudioChannelSet::stereo(), true))
    , model (*this, this)
    , fileServer (JucePlugin_Manufacturer, productNameWithoutVersion, JucePlugin_VersionString)
    , presetManager (*this, pluginCode, fileServer.getUserPresetFolder())
    , output ("Output Gain", -24.0f, 24.0f, 0.0f, "dB")
    , oscSwitch (true, "OSC")
{
    undoManager = &model.getUndoManager();
    shiftSource = this;

    model.addParameterListeners (this);

    configureChain();
    lowCut.state = juce::dsp::IIR::Coefficients<float>::makeHighPass (defaultSampleRate, lowCutFrequency);

    presetManager.initialise (FactoryLibrary::get());
    applyAllParameters();
    model.getUndoManager().clearUndoHistory();

    publishSnapshot();
    startTimer (messageDrainIntervalMs);
    lifetimeHold.release();
}

PluginProcessor::~PluginProcessor()
{
    // Released when the hold itself goes, after every other member.
    lifetimeHold.hold();
    stopTimer();
    model.removeParameterListeners (this);
}

const juce::String PluginProcessor::getName() const
{
    return JucePlugin_Name;
}

void PluginProcessor::prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock)
{
    // A mono input runs through the stereo path when the output is stereo.
    preparedChannels = juce::jmax (1, getTotalNumInputChannels(), getTotalNumOutputChannels());
    preparedBlockSize = juce::jmax (1, maximumExpectedSamplesPerBlock);

    const juce::dsp::ProcessSpec spec { sampleRate, static_cast<juce::uint32> (preparedBlockSize),
                                        static_cast<juce::uint32> (preparedChannels) };

    workBuffer.setSize (preparedChannels, preparedBlockSize, true, false, true);
    driver.prepareAndReset (spec);
    chain.prepareAndReset (spec);

    // The cutoff stays at 110 Hz whatever the rate. The filters share this one coefficient set;
    // it is rewritten in place, since each filter holds on to the object it was made with.
    const auto usableRate = std::isfinite (sampleRate) && sampleRate > 8.0 * lowCutFrequency;
    *lowCut.state = *juce::dsp::IIR::Coefficients<float>::makeHighPass (usableRate ? sampleRate : defaultSampleRate,
                                                                        lowCutFrequency);
    lowCut.prepare (spec);
    lowCut.reset();
    resetPending = false;
    processed = false;
    clearFade.prepare (sampleRate, preparedBlockSize, clearFadeSeconds);

    output.prepareAndReset (spec);
    mixer.prepare (spec);
    oscSwitch.prepareRamp (sampleRate, 0.1);
}

void PluginProcessor::releaseResources() {}

void PluginProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    juce::ScopedNoDenormals noDenormals;
    const auto sounding = std::exchange (processed, true);

    spreadInput (buffer);

    // Nothing is sized before the first prepareToPlay: the input passes through unchanged.
    if (preparedBlockSize == 0)
        return;

    // The clear fades while the effect sounds; before anything has played since the last prepare
    // or bypass there is nothing to fade, and the stages are reset at once.
    if (resetPending.exchange (false) && !(sounding && clearFade.start()))
        resetStages();

    // A host block larger than announced is processed in prepared-size pieces.
    for (int start = 0; start < buffer.getNumSamples(); start += preparedBlockSize)
        processChunk (buffer, start, juce::jmin (preparedBlockSize, buffer.getNumSamples() - start));
}

void PluginProcessor::processChunk (juce::AudioBuffer<float>& buffer, int startSample, int numSamples)
{
    // Channels beyond the prepared count have no filter or stage memory: they pass through dry.
    const auto numChannels = juce::jmin (buffer.getNumChannels(), preparedChannels);

    workBuffer.setSize (numChannels, numSamples, false, false, true);
    for (int ch = 0; ch < numChannels; ++ch)
        workBuffer.copyFrom (ch, 0, buffer, ch, startSample, numSamples);

    juce::dsp::AudioBlock<float> work (workBuffer);
    auto dry = juce::dsp::AudioBlock<float> (buffer)
                   .getSubsetChannelBlock (0, static_cast<size_t> (numChannels))
                   .getSubBlock (static_cast<size_t> (startSample), static_cast<size_t> (numSamples));

    clearFade.fadeInput (work);
    driver.process (work, work);
    chain.process (work, work);

    // One filter per prepared channel, each over its own channel of the work block.
    lowCut.process (juce::dsp::ProcessContextReplacing<float> (work));
    const auto wetSilent = clearFade.fadeOutput (work);

    mixer.process (work, dry, work);

    output.process (work, work);

    for (int ch = 0; ch < numChannels; ++ch)
        buffer.copyFrom (ch, startSample, workBuffer, ch, 0, numSamples);

    // The clear button's reset, once the wet path has faded out.
    if (wetSilent)
    {
        resetStages();
        clearFade.resetDone();
    }
}

void PluginProcessor::spreadInput (juce::AudioBuffer<float>& buffer) const noexcept
{
    // Output channels without an input of their own: a mono input feeds them all, so that it
    // passes the stereo path (and reaches the mix as the dry signal) on both sides; otherwise they
    // start silent. A host buffer may hold fewer channels than the layout names.
    const auto numInputs = getTotalNumInputChannels();
    const auto numOutputs = juce::jmin (getTotalNumOutputChannels(), buffer.getNumChannels());
    for (auto ch = numInputs; ch < numOutputs; ++ch)
    {
        if (numInputs == 1)
            buffer.copyFrom (ch, 0, buffer, 0, 0, buffer.getNumSamples());
        else
            buffer.clear (ch, 0, buffer.getNumSamples());
    }
}

void PluginProcessor::processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    // The dry input passes through, a mono input on every output channel.
    spreadInput (buffer);

    if (processed)
    {
        resetPending = false;
        resetStages();
        clearFade.stop();
        processed = false;
    }
}

TailEstimate::Settings PluginProcessor::getTailSettings() const
{
    const auto phaserSettings = [] (const qmrk_dsp::Phaser<float>& p)
    {
        return TailEstimate::Phaser { p.centerFreq.getTarget(), p.range.getTarget(),
                                      juce::jmin (p.feedback.getTarget() / 100.0,
                                                  static_cast<double> (qmrk_dsp::Phaser<float>::maxLoopGain)),
                                      static_cast<int> (p.stages.getTarget()) };
    };
    const auto chorusSettings = [] (const qmrk_dsp::ChorusStage<float>& c, const qmrk_dsp::BoolArg<float>& on)
    {
        return TailEstimate::Chorus { on.getTarget() != 0.0f, c.predelay.getTarget(), c.depth.getTarget(),
                                      c.getMaxDelayMs(), c.feedback.getTarget() / 100.0 };
    };

    TailEstimate::Settings settings;
    settings.driverDelayMs = driver.delay.getTarget();
    settings.driverFeedback = driver.feedback.getTarget() / 100.0;
    settings.autoPan = driver.stereo.getTarget() != 0.0f;
    settings.sweeping = oscSwitch.getTarget() != 0.0f;
    settings.phaser = phaserSettings (chain.phaser);
    settings.finalPhaser = phaserSettings (chain.finalPhaser);
    settings.choruses = { chorusSettings (chain.chorusA, chain.chorusAOn),
                          chorusSettings (chain.chorusB, chain.chorusBOn) };
    settings.lowCutHz = lowCutFrequency;
    settings.mix = mixer.mix.getTarget() / 100.0;
    settings.outputGain = juce::Decibels::decibelsToGain (static_cast<double> (output.gain.getTarget()), -100.0);
    return settings;
}

double PluginProcessor::getLongestDelaySeconds() const
{
    return TailEstimate::longestDelaySeconds (getTailSettings());
}

double PluginProcessor::getTailLengthSeconds() const
{
    // Hosts ask again whenever they need it (before a bounce, when deciding to suspend on silence),
    // so it always follows the current settings: the values the arguments head for, plus the
    // length of a ramp while one is still on its way there.
    const std::initializer_list<const qmrk_dsp::Arg<float>*> shaping {
        &driver.delay,          &driver.feedback,         &mixer.mix,
        &output.gain,           &chain.phaser.centerFreq, &chain.phaser.range,
        &chain.phaser.feedback, &chain.chorusA.feedback,  &chain.chorusA.predelay,
        &chain.chorusA.depth,   &chain.chorusB.feedback,  &chain.chorusB.predelay,
        &chain.chorusB.depth,
    };
    const auto ramping = std::any_of (shaping.begin(), shaping.end(),
                                      [] (auto* arg) { return arg->getCurrentValue() != arg->getTarget(); });

    const auto seconds = TailEstimate::seconds (getTailSettings());
    return ramping ? juce::jmin (seconds + qmrk_dsp::Arg<float>::rampSeconds, TailEstimate::maximumSeconds) : seconds;
}
bool PluginProcessor::acceptsMidi() const
{
    return false;
}
bool PluginProcessor::producesMidi() const
{
    return false;
}

void PluginProcessor::reset()
{
    // Hosts call this between blocks, the clear button while audio may run: either way the audio
    // thread takes it up at the start of its next block, so a block in progress is never disturbed
    // and the message thread never waits for one. The wet path fades out, the stages are cleared
    // and the wet path's input fades back in: the clear makes no click.
    resetPending = true;
}

void PluginProcessor::resetStages() noexcept
{
    driver.reset();
    chain.reset();
    lowCut.reset();
    mixer.reset();
    output.reset();
}

juce::AudioProcessorEditor* PluginProcessor::createEditor()
{
    return new PluginEditor (*this);
}

bool PluginProcessor::hasEditor() const
{
    return true;
}
int PluginProcessor::getNumPrograms()
{
    return 1;
}
int PluginProcessor::getCurrentProgram()
{
    return 0;
}
void PluginProcessor::setCurrentProgram (int) {}
const juce::String PluginProcessor::getProgramName (int index)
{
    // Hosts show the one program as the preset the browser shows; choosing it changes nothing.
    if (index != 0)
        return {};

    // Host threads read the name the message thread last published.
    return MessageThreadHandoff::isMessageThreadOrNone() ? currentProgramName() : snapshot.getDisplayName();
}

juce::String PluginProcessor::currentProgramName() const
{
    const auto name = presetManager.getCurrentPresetName();
    return name.isNotEmpty() ? name : juce::String (qmrk_gui::PresetManager::newPresetName);
}
void PluginProcessor::changeProgramName (int, const juce::String&) {}

bool PluginProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    // Mono to mono, stereo to stereo, and a mono track opened up through the stereo path.
    const auto& in = layouts.getMainInputChannelSet();
    const auto& out = layouts.getMainOutputChannelSet();
    if (out != juce::AudioChannelSet::mono() && out != juce::AudioChannelSet::stereo())
        return false;
    return in == out || (in == juce::AudioChannelSet::mono() && out == juce::AudioChannelSet::stereo());
}

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new PluginProcessor();
}
