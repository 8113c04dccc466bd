#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_dsp/juce_dsp.h>
#include <qmrk_dsp/qmrk_dsp.h>
#include <qmrk_gui/qmrk_gui.h>

#include "ClearFade.h"
#include "MessageThreadHandoff.h"
#include "ModelTree.h"
#include "StateSnapshot.h"
#include "TailEstimate.h"

/** The audio processor the host creates for each plug-in instance. */
class PluginProcessor : public juce::AudioProcessor,
                        public juce::AudioProcessorValueTreeState::Listener,
                        public qmrk_gui::PresetManager::PresetLoader,
                        public qmrk_gui::PresetShiftSource,
                        private HostValueTexts,
                        private juce::Timer
{
public:
    /** The left shift that scrambles every preset file and factory preset of this product. */
    static constexpr int presetShift = 13;
    static constexpr const char* productNameWithoutVersion = "Tanglewave";
    static constexpr const char* pluginCode = "Tw10";
    /** The rate assumed until the host prepares the processor. */
    static constexpr double defaultSampleRate = 44100.0;
    static constexpr float lowCutFrequency = 110.0f;
    /** How often label refreshes and modified marks from other threads reach the message thread. */
    static constexpr int messageDrainIntervalMs = 30;

    // Switches, stage counts, LFO shapes and the clear button change the sound through short
    // transitions instead of jumps; docs/manual.md says why these lengths.
    /** A chorus switched, a new stage count, the auto-panner switched: crossfade length. */
    static constexpr double switchFadeSeconds = 0.03;
    /** Every LFO moving between its sweep and mid-sweep: glide length. */
    static constexpr double lfoGlideSeconds = 0.03;
    /** The clear button: the wet path fades out, and after the reset its input fades in. */
    static constexpr double clearFadeSeconds = 0.03;

    PluginProcessor();
    ~PluginProcessor() override;

    using juce::AudioProcessor::processBlock;
    using juce::AudioProcessor::processBlockBypassed;

    const juce::String getName() const override;
    void prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    void processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    double getTailLengthSeconds() const override;
    bool acceptsMidi() const override;
    bool producesMidi() const override;
    void reset() override;
    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override;
    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram (int index) override;
    const juce::String getProgramName (int index) override;
    void changeProgramName (int index, const juce::String& newName) override;
    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;
    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    void parameterChanged (const juce::String& parameterID, float newValue) override;

    void getState (juce::MemoryBlock& destData, bool includePresetInfo) override;
    bool setState (const void* data, int sizeInBytes) override;

    int getPresetShift() override { return presetShift; }

    //==============================================================================
    /** Message thread. Refreshes every label at once when an updater is given. */
    void setLabelUpdater (qmrk_gui::LabelUpdater* updater);
    /** Message thread, with a label updater registered. */
    void refreshLabel (ParameterType type, int stage);
    /** The label text of a parameter: its stage argument's name, value and unit. */
    [[nodiscard]] juce::String getLabelText (ParameterType type, int stage) const;
    [[nodiscard]] bool isChorusDepthZero (int stage) const noexcept;

    /** Sets every stage argument from its parameter's current value, without marking the preset
        modified. JUCE reports only changed values, so this runs after construction and restores. */
    void applyAllParameters();

    /** The longest a sound can take to come back out of the delay lines for the current
        settings; see TailEstimate::longestDelaySeconds. */
    [[nodiscard]] double getLongestDelaySeconds() const;

    ModelTree& getModel() noexcept { return model; }
    qmrk_gui::PresetManager& getPresetManager() noexcept { return presetManager; }
    const qmrk_gui::FileServerManager& getFileServer() const noexcept { return fileServer; }

private:
    // Members in construction order. The hold comes first: while the constructor runs and until
    // the last member is gone, a host thread that creates or destroys the processor keeps the
    // message thread's timers away from it, as long as the message thread can be had at all.
    MessageThreadHandoff::BoundedHold lifetimeHold;
    ModelTree model;
    qmrk_gui::FileServerManager fileServer;
    qmrk_gui::PresetManager presetManager;
    std::atomic<qmrk_gui::LabelUpdater*> labelUpdater { nullptr };
    juce::AudioBuffer<float> workBuffer;

    // The stages. Only the processor drives them; the editor reads the parameter model, and tests
    // look inside through a ProcessorInspector of their own.
    friend struct ProcessorInspector;
    qmrk_dsp::StereoDelay<float> driver;
    qmrk_dsp::Zarader<float> chain;
    juce::dsp::ProcessorDuplicator<juce::dsp::IIR::Filter<float>, juce::dsp::IIR::Coefficients<float>> lowCut;
    qmrk_dsp::Mixer<float> mixer;
    qmrk_dsp::Gain<float> output;
    qmrk_dsp::BoolArg<float> oscSwitch;
    ClearFade clearFade;

    struct KindBinding;
    [[nodiscard]] static const std::array<KindBinding, numParameterTypes>& kindBindings();
    /** The stage argument whose label a parameter shows; nullptr for PLayers, which has a text of its own. */
    [[nodiscard]] const qmrk_dsp::Arg<float>* shownArgument (ParameterRef ref) const;

    // Hosts read and type values through the stage arguments' own mapping and label texts.
    juce::String getHostText (ParameterRef ref, float value) const override;
    float getHostValue (ParameterRef ref, const juce::String& text) const override;

    void configureChain();
    [[nodiscard]] TailEstimate::Settings getTailSettings() const;
    void applyParameter (ParameterRef ref, float newValue);
    void requestLabelRefresh (ParameterRef ref, bool onMessageThread);
    [[nodiscard]] qmrk_dsp::ChorusStage<float>& chorus (int stage) noexcept;
    [[nodiscard]] const qmrk_dsp::ChorusStage<float>& chorus (int stage) const noexcept;

    void processChunk (juce::AudioBuffer<float>& buffer, int startSample, int numSamples);
    void spreadInput (juce::AudioBuffer<float>& buffer) const noexcept;

    /** Message thread: makes the current state and preset what host threads read. */
    void publishSnapshot();
    void publishPresetNames();
    void writeStateFromSnapshot (juce::MemoryBlock& destData) const;
    void restoreFromHost (const juce::MemoryBlock& blob);
    [[nodiscard]] juce::String currentProgramName() const;
    /** Audio thread, or while nothing processes: clears every stage's memory. */
    void resetStages() noexcept;
    void timerCallback() override;

    int preparedBlockSize = 0;
    int preparedChannels = 0;
    bool processed = false;

    // Changes made away from the message thread leave flags here (one per parameter table row);
    // the timer hands them on.
    std::array<std::atomic<bool>, numParameters> labelDirty {};
    std::atomic<bool> anyLabelDirty { false };
    std::atomic<bool> modifiedMarkPending { false };
    // A reset asked for while audio may run (the clear button) is carried out by the audio thread
    // at the start of its next block, so it never waits for one in progress or stalls it.
    std::atomic<bool> resetPending { false };

    // The state document and program name for host threads, and a restore that ran on one.
    StateSnapshot snapshot;
    std::atomic<bool> displayRefreshPending { false };
    int publishedPresetId = 0; // message thread
    const void* publishedUserPreset = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PluginProcessor)
};
