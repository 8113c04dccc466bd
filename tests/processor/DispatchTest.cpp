/*
 * Drives a PluginProcessor through parameterChanged, mostly via setParameter, and reads the
 * resulting stage state through ProcessorInspector. Each host value must land on the right stage
 * argument with the right mapping. Chorus ids ending in _a or _b must touch only their own stage,
 * Stereo and OscEnabled must reshape the oscillators, and unknown ids must change nothing. Label
 * text goes to a registered LabelUpdater; RecordingUpdater captures it by (type, stage) so a test
 * can compare the latest text per slot, and changes made on other threads must reach it only on
 * the message thread. Tests that register an updater or display set it back to nullptr at their
 * end.
 */
#include "ProcessorFixtures.h"
#include "ProcessorInspector.h"

using namespace tw::test;

namespace
{
/** Records every label the processor hands over, by slot. */
struct RecordingUpdater : qmrk_gui::LabelUpdater
{
    // May be called from any thread: calls keeps every call in order, latest keeps only the last
    // text per slot, and the counter lets a test prove that no call came from off the message
    // thread.
    void updateLabel (const juce::String& text, int type, int stage) override
    {
        if (!juce::MessageManager::getInstance()->isThisTheMessageThread())
            ++callsOffMessageThread;
        calls.push_back ({ text, type, stage });
        // Keyed by (type, stage): stage is -1 for parameters that belong to no chorus stage, 0 for
        // stage a and 1 for stage b, as the label cases below use.
        latest[{ type, stage }] = text;
    }

    struct Call
    {
        juce::String text;
        int type, stage;
    };
    std::vector<Call> calls;
    std::map<std::pair<int, int>, juce::String> latest;
    // Atomic because updateLabel may run on a thread other than the test thread that reads it.
    std::atomic<int> callsOffMessageThread { 0 };
};

// Records what the processor reports to a preset display: each setModified argument in order, and
// how many new selections were made.
struct CountingDisplay : qmrk_gui::PresetManager::PresetLoader::PresetDisplay
{
    void setModified (bool m) override { modifiedCalls.push_back (m); }
    void selectNew (juce::NotificationType) override { ++newSelections; }
    std::vector<bool> modifiedCalls;
    int newSelections = 0;
};

class DispatchTest : public ::testing::Test
{
protected:
    // Declared before processor, so it is built first and destroyed last.
    IsolatedHome home;
    PluginProcessor processor;
};
} // namespace

TEST_F (DispatchTest, ChorusParametersReachTheirOwnStage)
{
    // CDepth maps x to 24·x^1.35 ms, so 1.0 gives the 24 ms maximum on stage b while stage a stays
    // below it.
    setParameter (processor, "CDepth_b", 1.0f);
    EXPECT_FLOAT_EQ (ProcessorInspector::chain (processor).chorusB.depth.getValue (false), 24.0f);
    EXPECT_LT (ProcessorInspector::chain (processor).chorusA.depth.getValue (false), 24.0f);

    processor.parameterChanged ("CDepth_x", 0.0f); // an underscore not ending in "b" means stage a
    EXPECT_FLOAT_EQ (ProcessorInspector::chain (processor).chorusA.depth.getValue (false), 0.0f);
    EXPECT_FLOAT_EQ (ProcessorInspector::chain (processor).chorusB.depth.getValue (false), 24.0f);
}

TEST_F (DispatchTest, EveryContinuousKindMapsOntoItsStageArgument)
{
    // The mappings from host value x to the argument each kind drives, written from the design.
    using Read = std::function<qmrk_dsp::Arg<float>&(PluginProcessor&)>;
    // One continuous parameter: its id, how to reach the argument it drives, and the expected
    // plain value for a host value x.
    struct Kind
    {
        const char* id;
        Read argument;
        std::function<double (double)> plain;
    };
    auto& a = ProcessorInspector::chain (processor).chorusA;
    auto& b = ProcessorInspector::chain (processor).chorusB;
    // Period mappings bend the host value by x^1.8: for 0.1 to 4.0 s, x = 0.5 gives 0.1 +
    // 3.9·0.287 ≈ 1.22 s.
    const auto periodOf = [] (double low, double high)
    { return [=] (double x) { return low + (high - low) * std::pow (x, 1.8); }; };
    // PFreq is exponential, 20·1000^x: 20 Hz at 0, about 632 Hz at 0.5, 20 kHz at 1. Chorus
    // predelay further down is quadratic: 0.1 ms at 0 and 500 ms at 1.
    const Kind kinds[] = { { "OutputGain", [](auto& p) -> auto& { return ProcessorInspector::output (p).gain;
}
, [] (double x) { return -24.0 + 48.0 * x; }
}
, { "Mix", [](auto& p) -> auto& { return ProcessorInspector::mixer (p).mix;
}
, [] (double x) { return 100.0 * x; }
}
, { "DriverFeedback", [](auto& p) -> auto& { return ProcessorInspector::driver (p).feedback;
}
, [] (double x) { return 100.0 * x; }
}
, { "DriverDelay", [](auto& p) -> auto& { return ProcessorInspector::driver (p).delay;
}
, [] (double x) { return 5.0 + 95.0 * x; }
}
, { "PFreq", [](auto& p) -> auto& { return ProcessorInspector::chain (p).phaser.centerFreq;
}
, [] (double x) { return 20.0 * std::pow (1000.0, x); }
}
, { "PRange", [](auto& p) -> auto& { return ProcessorInspector::chain (p).phaser.range;
}
, [] (double x) { return 6.0 * x; }
}
, { "PPeriod", [](auto& p) -> auto& { return ProcessorInspector::chain (p).phaser.oscillator.getPeriod();
}
, periodOf (0.1, 4.0)
}
, { "TFeedback", [](auto& p) -> auto& { return ProcessorInspector::chain (p).phaser.feedback;
}
, [] (double x) { return 50.0 * x; }
}
, { "TFeedbackTexture", [](auto& p) -> auto& { return ProcessorInspector::chain (p).phaser.texture;
}
, [] (double x) { return 100.0 * x; }
}
, { "CFeedback_a", [&](auto&) -> auto& { return a.feedback;
}
, [] (double x) { return 100.0 * x; }
}
, { "CFeedback_b", [&](auto&) -> auto& { return b.feedback;
}
, [] (double x) { return 100.0 * x; }
}
, { "CPredelay_a", [&](auto&) -> auto& { return a.predelay;
}
, [] (double x) { return 0.1 + 499.9 * x * x; }
}
, { "CPredelay_b", [&](auto&) -> auto& { return b.predelay;
}
, [] (double x) { return 0.1 + 499.9 * x * x; }
}
, { "CDepth_a", [&](auto&) -> auto& { return a.depth;
}
, [] (double x) { return 24.0 * std::pow (x, 1.35); }
}
, { "CDepth_b", [&](auto&) -> auto& { return b.depth;
}
, [] (double x) { return 24.0 * std::pow (x, 1.35); }
}
, { "CPeriod_a", [&](auto&) -> auto& { return a.oscillator.getPeriod();
}
, periodOf (0.01, 4.0)
}
, { "CPeriod_b", [&](auto&) -> auto& { return b.oscillator.getPeriod();
}
, periodOf (0.01, 4.0)
}
,
}
;

for (const auto& kind : kinds)
{
    // 0.0 comes again at the end, so a move back down is checked after the upward ones and each
    // parameter is left at its lowest value.
    for (const auto x : { 0.0, 0.37, 0.5, 1.0, 0.0 })
    {
        setParameter (processor, kind.id, static_cast<float> (x));
        const auto expected = kind.plain (x);
        // The tolerance is 1e-5 of the expected value, but never less than 1e-5 absolute: an
        // expected 20 kHz allows 0.2 Hz, an expected 0 allows 1e-5.
        EXPECT_NEAR (kind.argument (processor).getValue (false), expected,
                     1.0e-5 * juce::jmax (1.0, std::abs (expected)))
            << kind.id << " = " << x;
    }
}

// Each chorus parameter moves its own stage only.
setParameter (processor, "CFeedback_a", 0.2f);
setParameter (processor, "CFeedback_b", 0.9f);
// 0.2 and 0.9 map to 20 and 90 through the 100·x feedback mapping, each on its own stage.
EXPECT_FLOAT_EQ (a.feedback.getValue (false), 20.0f);
EXPECT_FLOAT_EQ (b.feedback.getValue (false), 90.0f);
}

TEST_F (DispatchTest, DriverDelayAlsoSetsTheAutoPanPeriod)
{
    // At both ends the expected period is twice the delay: 100 ms of delay gives 0.2 s, and 5 ms
    // gives 0.01 s.
    setParameter (processor, "DriverDelay", 1.0f);
    EXPECT_NEAR (ProcessorInspector::driver (processor).panner.oscillator.getPeriod().getValue (false), 0.2f, 1.0e-6f);
    setParameter (processor, "DriverDelay", 0.0f);
    EXPECT_NEAR (ProcessorInspector::driver (processor).panner.oscillator.getPeriod().getValue (false), 0.01f, 1.0e-6f);
}

TEST_F (DispatchTest, LayersDoubleIntoPhaserStages)
{
    RecordingUpdater updater;
    processor.setLabelUpdater (&updater);
    // Seven layers make 14 phaser stages, while the label shows the layer count.
    setParameter (processor, "PLayers", 7.0f);
    EXPECT_EQ (ProcessorInspector::chain (processor).phaser.stages.getIntValue(), 14);
    EXPECT_EQ ((updater.latest[{ PLayers, -1 }]), "Layers: 7");
    processor.setLabelUpdater (nullptr);
}

TEST_F (DispatchTest, StereoPutsOneSweepOfEachStageHalfACycleFromTheOther)
{
    // Normalised offsets (left, right): phaser P and chorus a move their left sweep, the second
    // phaser and chorus b their right one; with Stereo off every pair runs together.
    auto offsets = [this]
    {
        // Collects (left, right) phase offsets for the phaser, the final phaser, chorus a and
        // chorus b, in that order.
        std::vector<std::pair<float, float>> pairs;
        for (auto* osc : { &ProcessorInspector::chain (processor).phaser.oscillator,
                           &ProcessorInspector::chain (processor).finalPhaser.oscillator,
                           &ProcessorInspector::chain (processor).chorusA.oscillator,
                           &ProcessorInspector::chain (processor).chorusB.oscillator })
            pairs.push_back ({ osc->getPhaseL().getValue (true), osc->getPhaseR().getValue (true) });
        return pairs;
    };
    using Pairs = std::vector<std::pair<float, float>>;

    setParameter (processor, "Stereo", 0.0f);
    EXPECT_FALSE (ProcessorInspector::driver (processor).stereo.isOn());
    EXPECT_EQ (offsets(), (Pairs { { 0.0f, 0.0f }, { 0.0f, 0.0f }, { 0.0f, 0.0f }, { 0.0f, 0.0f } }));

    setParameter (processor, "Stereo", 1.0f);
    EXPECT_TRUE (ProcessorInspector::driver (processor).stereo.isOn());
    EXPECT_EQ (offsets(), (Pairs { { 0.5f, 0.0f }, { 0.0f, 0.5f }, { 0.5f, 0.0f }, { 0.0f, 0.5f } }));
}

TEST_F (DispatchTest, WithStereoOnEachStagesSweepsRunInAntiphase)
{
    setParameter (processor, "Stereo", 1.0f);
    setParameter (processor, "OscEnabled", 1.0f);
    processor.prepareToPlay (48000.0, 512); // ends every ramp

    // Sine sweeps half a cycle apart mirror each other about the middle: left + right = 1.
    for (auto* osc : { &ProcessorInspector::chain (processor).phaser.oscillator,
                       &ProcessorInspector::chain (processor).finalPhaser.oscillator,
                       &ProcessorInspector::chain (processor).chorusA.oscillator,
                       &ProcessorInspector::chain (processor).chorusB.oscillator })
    {
        std::vector<std::vector<float>> sweep (2, std::vector<float> (512));
        // Renders one block of both sweeps, with channel 0 left and channel 1 right.
        osc->renderStereo (sweep, 512);
        auto spread = 0.0f;
        for (size_t i = 0; i < 512; ++i)
        {
            EXPECT_NEAR (sweep[0][i] + sweep[1][i], 1.0f, 1.0e-5f);
            // Without this spread check, a sweep stuck at 0.5 on both channels would also sum to
            // 1.
            spread = juce::jmax (spread, std::abs (sweep[0][i] - sweep[1][i]));
        }
        EXPECT_GT (spread, 0.001f) << "the sweep moves";
    }
}

TEST_F (DispatchTest, StereoOffKeepsIdenticalChannelsIdentical)
{
    // Whatever else is set, a signal that is the same on both channels comes out the same on both
    // when Stereo is off, sample for sample; with Stereo on the sweeps tell the channels apart.
    const std::vector<std::pair<const char*, std::vector<std::pair<const char*, float>>>> settings {
        { "Default", {} },
        { "Down the well", {} },
        { "Default",
          { { "PLayers", 12.0f },
            { "PRange", 1.0f },
            { "TFeedback", 1.0f },
            { "TFeedbackTexture", 0.5f },
            { "CFeedback_a", 0.8f },
            { "CDepth_b", 1.0f },
            { "CEnabled_a", 1.0f },
            { "CEnabled_b", 1.0f },
            { "DriverFeedback", 0.7f } } },
    };

    for (const auto& [preset, changes] : settings)
    {
        for (const auto stereo : { 0.0f, 1.0f })
        {
            SCOPED_TRACE (std::string (preset) + (stereo != 0.0f ? ", Stereo on" : ", Stereo off"));
            // Each of the six runs (three settings, Stereo off and on) builds its own processor,
            // so no state carries over between runs.
            PluginProcessor p;
            ASSERT_TRUE (p.loadState (p.getPresetManager().findFactoryPreset (preset)->data, false));
            for (const auto& [id, value] : changes)
                setParameter (p, id, value);
            setParameter (p, "Stereo", stereo);
            p.prepareToPlay (44100.0, 256);

            // A mono test signal is widened to two channels and channel 0 is copied into channel
            // 1, so both inputs are identical.
            auto buffer = makeTestSignal (1, 44100, 44100.0);
            buffer.setSize (2, buffer.getNumSamples(), true);
            buffer.copyFrom (1, 0, buffer, 0, 0, buffer.getNumSamples());
            processInBlocks (p, buffer, 256);

            auto differing = 0;
            for (int i = 0; i < buffer.getNumSamples(); ++i)
                differing += buffer.getSample (0, i) != buffer.getSample (1, i) ? 1 : 0;

            // With Stereo off no sample may differ; with Stereo on more than half of the 44100
            // samples must differ.
            if (stereo == 0.0f)
                EXPECT_EQ (differing, 0);
            else
                EXPECT_GT (differing, buffer.getNumSamples() / 2);
        }
    }
}

TEST_F (DispatchTest, OscillatorSwitchFreezesEveryLfoAtMidSweep)
{
    processor.prepareToPlay (44100.0, 256);
    setParameter (processor, "OscEnabled", 0.0f);
    EXPECT_FALSE (ProcessorInspector::oscSwitch (processor).isOn());

    // Every oscillator, the auto-pan one included, must become constant, with its shape argument
    // at 0.5, the middle of its sweep.
    for (auto* osc : { &ProcessorInspector::driver (processor).panner.oscillator,
                       &ProcessorInspector::chain (processor).phaser.oscillator,
                       &ProcessorInspector::chain (processor).finalPhaser.oscillator,
                       &ProcessorInspector::chain (processor).chorusA.oscillator,
                       &ProcessorInspector::chain (processor).chorusB.oscillator })
    {
        EXPECT_EQ (osc->getType(), qmrk_dsp::Oscillator<float>::constShape);
        ASSERT_NE (osc->getShapeArg(), nullptr);
        EXPECT_FLOAT_EQ (osc->getShapeArg()->getValue (false), 0.5f);
    }

    // Switching back on restores the sine shape; only the phaser is checked for it.
    setParameter (processor, "OscEnabled", 1.0f);
    EXPECT_EQ (ProcessorInspector::chain (processor).phaser.oscillator.getType(),
               qmrk_dsp::Oscillator<float>::sineShape);
}

TEST_F (DispatchTest, DisablingAChorusClearsItsMemory)
{
    processor.prepareToPlay (44100.0, 512);
    // Stage b is off so only stage a shapes the output, and 0.9 feedback keeps its delay line
    // filled before it is switched off.
    setParameter (processor, "CEnabled_b", 0.0f);
    setParameter (processor, "CPredelay_a", 0.2f);
    setParameter (processor, "CFeedback_a", 0.9f);

    auto loud = makeTestSignal (2, 8192, 44100.0);
    processInBlocks (processor, loud, 512);

    // Off clears the delay line, once the stage has faded out; on again starts from silence: the
    // chorus adds nothing to silence.
    setParameter (processor, "CEnabled_a", 0.0f);
    auto fadeOut = makeTestSignal (2, 4096, 44100.0);
    processInBlocks (processor, fadeOut, 512);
    ASSERT_FALSE (ProcessorInspector::chain (processor).isSectionFading());
    setParameter (processor, "CEnabled_a", 1.0f);
    auto& chorusA = ProcessorInspector::chain (processor).chorusA;
    juce::AudioBuffer<float> silence (2, 512);
    silence.clear();
    juce::dsp::AudioBlock<float> block (silence);
    // Only chorus a processes the silent block, in place, so any non-zero output could come only
    // from what its delay line still holds.
    chorusA.process (block, block);
    EXPECT_EQ (silence.getMagnitude (0, 512), 0.0f);
}

TEST_F (DispatchTest, UnknownIdentifiersChangeNothing)
{
    CountingDisplay display;
    RecordingUpdater updater;
    // The flag starts clear and the calls made on registration are dropped, so any later entry
    // could only come from the two ids below.
    processor.setModifiedFlag (false);
    processor.display = &display;
    processor.setLabelUpdater (&updater);
    updater.calls.clear();

    processor.parameterChanged ("Bogus", 1.0f);
    // Ids are matched case-sensitively: "mix" is not "Mix".
    processor.parameterChanged ("mix", 1.0f);
    EXPECT_FALSE (processor.isModified());
    EXPECT_TRUE (updater.calls.empty());
    EXPECT_TRUE (display.modifiedCalls.empty());

    processor.setLabelUpdater (nullptr);
    processor.display = nullptr;
}

TEST_F (DispatchTest, FirstChangeMarksThePresetModifiedOnce)
{
    CountingDisplay display;
    processor.setModifiedFlag (false);
    processor.display = &display;

    // Two changes in a row send setModified(true) to the display once; the second change finds the
    // flag already set.
    setParameter (processor, "Mix", 0.3f);
    setParameter (processor, "Mix", 0.4f);
    EXPECT_TRUE (processor.isModified());
    EXPECT_EQ (display.modifiedCalls, std::vector<bool> { true });
    processor.display = nullptr;
}

TEST_F (DispatchTest, LabelTextsShowPhysicalValues)
{
    RecordingUpdater updater;
    processor.setLabelUpdater (&updater);

    struct Case
    {
        const char* id;
        float value;
        ParameterType type;
        int stage;
        const char* text;
    };
    // Worked cases: PFreq 0.5 is 20·√1000 ≈ 632 Hz; OutputGain 0.75 is −24 + 36 = 12 dB;
    // DriverDelay 0.5 is 5 + 47.5 = 52.5 ms; CPeriod_a 0 is the 0.01 s minimum, shown as 10.0 ms;
    // switch parameters show On or Off.
    const Case cases[] = {
        { "PFreq", 0.5f, PFreq, -1, "Center Freq.: 632Hz" },
        { "PFreq", 1.0f, PFreq, -1, "Center Freq.: 20.0kHz" },
        { "Mix", 0.5f, Mix, -1, "Mix: 50%" },
        { "OutputGain", 0.75f, OutputGain, -1, "Output Gain: 12.0dB" },
        { "DriverDelay", 0.5f, DriverDelay, -1, "Delay: 52.5ms" },
        { "CDepth_b", 1.0f, CDepth, 1, "Mod Depth: 24.00ms" },
        { "CPredelay_a", 0.0f, CPredelay, 0, "Delay: 0.1ms" },
        { "CEnabled_a", 0.0f, CEnabled, 0, "C|a: Off" },
        { "Stereo", 1.0f, Stereo, -1, "Stereo: On" },
        { "OscEnabled", 0.0f, OscEnabled, -1, "OSC: Off" },
        { "TFeedback", 0.5f, TFeedback, -1, "Feedback: 25.0%" },
        { "PRange", 0.5f, PRange, -1, "Range: 3.0 octs" },
        { "CPeriod_a", 0.0f, CPeriod, 0, "Mod Period: 10.0ms" },
        { "PPeriod", 1.0f, PPeriod, -1, "Period: 4.00s" },
    };
    for (const auto& c : cases)
    {
        setParameter (processor, c.id, c.value);
        EXPECT_EQ ((updater.latest[{ c.type, c.stage }]), c.text) << c.id;
    }
    processor.setLabelUpdater (nullptr);
}

TEST_F (DispatchTest, RegisteringAnUpdaterRefreshesEveryLabelInOrder)
{
    RecordingUpdater updater;
    processor.setLabelUpdater (&updater);
    // Registering sends one label per parameter at once, in a fixed order: it starts with
    // DriverFeedback, has chorus a's period eleventh and ends with TFeedbackTexture.
    ASSERT_EQ (updater.calls.size(), static_cast<size_t> (ModelTree::numParameters));
    EXPECT_EQ (updater.calls.front().type, DriverFeedback);
    EXPECT_EQ (updater.calls[10].type, CPeriod);
    EXPECT_EQ (updater.calls[10].stage, 0);
    EXPECT_EQ (updater.calls.back().type, TFeedbackTexture);
    processor.setLabelUpdater (nullptr);
}

TEST_F (DispatchTest, LabelsMatchTheKnobsRightAfterConstruction)
{
    RecordingUpdater updater;
    processor.setLabelUpdater (&updater);
    // Whatever the loaded preset holds, each label equals what its parameter's value maps to.
    for (const auto& ref : ModelTree::hostOrder())
    {
        const auto id = ModelTree::getParameterID (ref.type, ref.stage);
        const auto before = updater.latest[{ ref.type, ref.stage }];
        // Re-applying each parameter's stored value must give the text its label already shows, so
        // no label disagrees with its knob after construction.
        processor.parameterChanged (id, processor.getModel().getRawParameterValue (id)->load());
        EXPECT_EQ ((updater.latest[{ ref.type, ref.stage }]), before) << id;
    }
    processor.setLabelUpdater (nullptr);
}

TEST_F (DispatchTest, AudioThreadChangesReachTheLabelsOnTheMessageThread)
{
    RecordingUpdater updater;
    processor.setLabelUpdater (&updater);
    updater.calls.clear();

    // A change from a thread other than the message thread does not call the updater directly; the
    // label arrives later through the message queue.
    std::thread audio ([this] { processor.parameterChanged ("PRange", 1.0f); });
    audio.join();
    EXPECT_TRUE (updater.calls.empty()); // nothing ran on the other thread

    // Messages are pumped in 20 ms steps for up to two seconds, until the call arrives.
    const auto deadline = juce::Time::getMillisecondCounter() + 2000;
    while (updater.calls.empty() && juce::Time::getMillisecondCounter() < deadline)
        pumpMessages (20);

    ASSERT_EQ (updater.calls.size(), 1u);
    EXPECT_EQ (updater.calls[0].text, "Range: 6.0 octs");

    // After the editor is gone, pending refreshes go nowhere.
    std::thread audio2 ([this] { processor.parameterChanged ("PRange", 0.0f); });
    audio2.join();
    // Unregistering before the queue is pumped drops the refresh that audio2 queued, so the count
    // stays at one.
    processor.setLabelUpdater (nullptr);
    pumpMessages (100);
    EXPECT_EQ (updater.calls.size(), 1u);
}

TEST_F (DispatchTest, StateRestoredOnAnotherThreadRefreshesLabelsOnTheMessageThread)
{
    // The blob holds PRange at 1.0, and the processor is then moved to 0.0 so that the restore has
    // something to change.
    setParameter (processor, "PRange", 1.0f);
    juce::MemoryBlock blob;
    processor.getStateInformation (blob);
    setParameter (processor, "PRange", 0.0f);

    RecordingUpdater updater;
    processor.setLabelUpdater (&updater);
    updater.calls.clear();

    // setState runs on a thread other than the message thread, and the counter shows that no label
    // was updated from it.
    std::thread host ([&] { EXPECT_TRUE (processor.setState (blob.getData(), static_cast<int> (blob.getSize()))); });
    host.join();
    EXPECT_EQ (updater.callsOffMessageThread.load(), 0);

    // The restored 6 octaves show up only once messages are pumped, and still only on the message
    // thread.
    EXPECT_TRUE (pumpUntil ([&] { return updater.latest[{ PRange, -1 }] == "Range: 6.0 octs"; }));
    EXPECT_EQ (updater.callsOffMessageThread.load(), 0);
    processor.setLabelUpdater (nullptr);
}
