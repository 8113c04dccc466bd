/*
 * Tests PluginProcessor as a host drives it: accepted bus layouts, fixed host properties, the
 * program name that follows the current preset, bypass and its reset, the 110 Hz low cut, mono and
 * mono-into-stereo handling, and finite output under extreme settings. Each test owns an
 * IsolatedHome whose folder receives the preset file saved outside the user folder. The typed
 * oversized-block suite is instantiated here with a subject that prepares for 64-sample blocks and
 * is then handed 1000-sample blocks. Fixtures come from ProcessorFixtures, and internal stages are
 * reached through ProcessorInspector.
 */
#include "OversizedBlockSuite.h"
#include "ProcessorFixtures.h"
#include "ProcessorInspector.h"

using namespace tw::test;

namespace
{
class ProcessorTest : public ::testing::Test
{
protected:
    // Constructed anew for every test.
    IsolatedHome home;
};
} // namespace

namespace oversized
{
// Host blocks larger than announced, cut at other places than the reference's blocks (1000 is
// 25 x 40): the stage ramps advance per sample, so only float rounding may differ.
struct Processor
{
    using Target = PluginProcessor;
    // The block size announced to the processor; the suite then sends blocks of oversizedBlock,
    // far larger than this.
    static constexpr int preparedBlock = 64;
    static constexpr int oversizedBlock = 1000;
    static constexpr int referenceBlock = 40;
    static constexpr float tolerance = 1.0e-4f;

    // Sets the rate and block size the processor reports, then prepares with the same 44.1 kHz and
    // 64 samples.
    static std::unique_ptr<PluginProcessor> make()
    {
        auto processor = std::make_unique<PluginProcessor>();
        processor->setRateAndBufferSizeDetails (44100.0, preparedBlock);
        processor->prepareToPlay (44100.0, preparedBlock);
        return processor;
    }

    static juce::AudioBuffer<float> input() { return makeTestSignal (2, 4096, 44100.0); }

    // Hands the whole section to processBlock in one call with an empty MIDI buffer, whatever its
    // length.
    static void process (PluginProcessor& processor, juce::AudioBuffer<float>& section)
    {
        juce::MidiBuffer midi;
        processor.processBlock (section, midi);
    }
};
} // namespace oversized

namespace tw::test
{
using ProcessorSubjects = ::testing::Types<oversized::Processor>;
// One instantiation, with Processor as the only subject type.
INSTANTIATE_TYPED_TEST_SUITE_P (OversizedBlock, OversizedBlock, ProcessorSubjects, TypeIndexNames);
} // namespace tw::test

TEST_F (ProcessorTest, AcceptsMonoAndStereoLayoutsAndMonoIntoStereo)
{
    PluginProcessor processor;
    const auto mono = juce::AudioChannelSet::mono();
    const auto stereo = juce::AudioChannelSet::stereo();
    const auto surround = juce::AudioChannelSet::create5point1();

    struct Case
    {
        juce::AudioChannelSet in, out;
        bool accepted;
    };
    // Only mono to mono, stereo to stereo and mono to stereo are expected to pass; each failure
    // message names the input and output sets.
    const Case cases[] = {
        { mono, mono, true },    { stereo, stereo, true },      { mono, stereo, true },
        { stereo, mono, false }, { surround, surround, false }, { juce::AudioChannelSet::disabled(), stereo, false },
    };
    for (const auto& c : cases)
        EXPECT_EQ (processor.checkBusesLayoutSupported (layoutOf (c.in, c.out)), c.accepted)
            << c.in.getDescription() << " -> " << c.out.getDescription();
}

TEST_F (ProcessorTest, ReportsTheFixedHostProperties)
{
    PluginProcessor processor;
    EXPECT_EQ (processor.getName(), "Tanglewave_v1-0");
    EXPECT_EQ (processor.getNumPrograms(), 1);
    EXPECT_EQ (processor.getCurrentProgram(), 0);
    EXPECT_EQ (processor.getProgramName (0), "Default");
    // A program index past the single program is expected to give an empty name.
    EXPECT_EQ (processor.getProgramName (1), "");
    EXPECT_FALSE (processor.acceptsMidi());
    EXPECT_FALSE (processor.producesMidi());
    EXPECT_EQ (processor.getLatencySamples(), 0);
}

// The one program carries the name the browser shows, without its marks; "New" when no known
// preset is current. Choosing the program changes nothing.
TEST_F (ProcessorTest, NamesTheProgramAfterTheCurrentPreset)
{
    using Manager = qmrk_gui::PresetManager;

    // An ASSERT inside a lambda returns only from that lambda; the loop below checks
    // HasFatalFailure to stop the test.
    auto loadFactory = [] (PluginProcessor& p, const char* name)
    {
        auto& manager = p.getPresetManager();
        const auto* preset = manager.findFactoryPreset (name);
        ASSERT_NE (preset, nullptr) << name;
        ASSERT_TRUE (manager.loadPreset (preset->id)) << name;
    };
    // A preset file with the current state, written where the browser's "Save as..." would.
    auto saveAs = [] (PluginProcessor& p, const juce::File& file)
    {
        ASSERT_TRUE (file.getParentDirectory().createDirectory());
        ASSERT_TRUE (file.create().wasOk());
        ASSERT_TRUE (p.saveToFile (file));
    };
    // Builds the state in a separate processor and loads it into p, so p only knows what the saved
    // state carries.
    auto restoreFrom = [] (PluginProcessor& p, const std::function<void (PluginProcessor&)>& setUp)
    {
        PluginProcessor source;
        setUp (source);
        juce::MemoryBlock state;
        source.getStateInformation (state);
        p.setStateInformation (state.getData(), static_cast<int> (state.getSize()));
    };
    const auto userFolder = [] (PluginProcessor& p) { return p.getFileServer().getUserPresetFolder(); };

    const struct
    {
        const char* what;
        std::function<void (PluginProcessor&)> act;
        const char* name;
    } cases[] = {
        { "a fresh instance", [] (PluginProcessor&) {}, "Default" },
        { "a factory preset chosen", [&] (PluginProcessor& p) { loadFactory (p, "Cowboy bebop"); }, "Cowboy bebop" },
        { "a factory preset changed afterwards",
          [&] (PluginProcessor& p)
          {
              loadFactory (p, "Cowboy bebop");
              setParameter (p, "Mix", 0.07f);
              ASSERT_TRUE (p.isModified());
          },
          "Cowboy bebop" },
        { "a user preset chosen",
          [&] (PluginProcessor& p)
          {
              // Saves Howl's settings as a user preset under Leads, rescans so the manager lists
              // it, and loads another factory preset first so loading the user preset is a real
              // change. The expected name turns the file stem "my_lead" into "My lead".
              loadFactory (p, "Howl");
              saveAs (p, userFolder (p).getChildFile ("Leads").getChildFile ("my_lead.tw10"));
              auto& manager = p.getPresetManager();
              manager.rescanUserPresets();
              const auto* user = manager.findUserPreset (userFolder (p).getChildFile ("Leads/my_lead.tw10"));
              ASSERT_NE (user, nullptr);
              loadFactory (p, "Low");
              ASSERT_TRUE (manager.loadPreset (user->id));
          },
          "My lead" },
        { "a preset file opened outside the user folder",
          [&] (PluginProcessor& p)
          {
              // The file lands in the isolated home, outside the user preset folder, so only
              // setLoosePreset ties it to the current state.
              const auto file = home.get().getChildFile ("elsewhere/outside_take.tw10");
              saveAs (p, file);
              ASSERT_TRUE (p.loadFromFile (file));
              p.getPresetManager().setLoosePreset (file);
          },
          "Outside take" },
        { "a state restored with a factory preset current",
          [&] (PluginProcessor& p)
          {
              restoreFrom (p,
                           [&] (PluginProcessor& source)
                           {
                               loadFactory (source, "Pulsars");
                               // The changed parameter must not lose the preset's name after the
                               // restore.
                               setParameter (source, "PFreq", 0.91f);
                           });
          },
          "Pulsars" },
        { "a state restored whose user preset file is gone",
          [&] (PluginProcessor& p)
          {
              juce::MemoryBlock state;
              p.getStateInformation (state);
              // Edits the saved state so it names a user preset file that was never written,
              // marked as modified. After loading it, the manager is expected to fall back to
              // newCommandId and the program name to "New".
              auto xml = juce::AudioProcessor::getXmlFromBinary (state.getData(), static_cast<int> (state.getSize()));
              ASSERT_NE (xml, nullptr);
              xml->setAttribute (Manager::loadedPresetProperty,
                                 userFolder (p).getChildFile ("gone.tw10").getFullPathName());
              xml->setAttribute (Manager::loadedPresetModifiedProperty, true);
              juce::AudioProcessor::copyXmlToBinary (*xml, state);
              p.setStateInformation (state.getData(), static_cast<int> (state.getSize()));
              ASSERT_EQ (p.getPresetManager().getCurrentId(), Manager::newCommandId);
          },
          "New" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        PluginProcessor processor;
        c.act (processor);
        // Stops here instead of checking a processor whose setup aborted halfway.
        if (::testing::Test::HasFatalFailure())
            return;
        EXPECT_EQ (processor.getProgramName (0), c.name);

        // Choosing the one program keeps the preset, its mark and every value.
        juce::MemoryBlock before, after;
        // The two state blocks must be byte-for-byte equal, so setCurrentProgram (0) may not touch
        // the preset, its modified mark or any value.
        processor.getStateInformation (before);
        processor.setCurrentProgram (0);
        processor.getStateInformation (after);
        EXPECT_EQ (before, after);
        EXPECT_EQ (processor.getProgramName (0), c.name);
    }
}

// Before any prepareToPlay, processBlock must leave the buffer bit-exact.
TEST_F (ProcessorTest, PassesAudioThroughBeforeTheFirstPrepare)
{
    PluginProcessor processor;
    auto buffer = makeTestSignal (2, 256, 44100.0);
    const auto input = buffer;
    juce::MidiBuffer midi;
    processor.processBlock (buffer, midi);
    EXPECT_EQ (maxDifference (buffer, input), 0.0f);
}

TEST_F (ProcessorTest, FirstBypassedBlockAfterProcessingResetsEveryStage)
{
    // Both processors are prepared identically; only used has processed audio before the bypass.
    PluginProcessor used, fresh;
    for (auto* p : { &used, &fresh })
        p->prepareToPlay (44100.0, 512);

    auto warmUp = makeTestSignal (2, 8192, 44100.0);
    processInBlocks (used, warmUp, 512);

    juce::MidiBuffer midi;
    auto bypassed = makeTestSignal (2, 512, 44100.0);
    const auto untouched = bypassed;
    // Two bypassed blocks run in a row, and the buffer must still equal its input exactly, so
    // bypass passes the dry signal.
    used.processBlockBypassed (bypassed, midi);
    used.processBlockBypassed (bypassed, midi);
    EXPECT_EQ (maxDifference (bypassed, untouched), 0.0f);

    // After the reset the effect starts from silence, like a fresh instance.
    auto a = makeTestSignal (2, 2048, 44100.0);
    auto b = a;
    processInBlocks (used, a, 512);
    processInBlocks (fresh, b, 512);
    // A tolerance of 1e-5 allows float rounding but no leftover echo or phase from the warm-up.
    EXPECT_LT (maxDifference (a, b), 1.0e-5f);
}

TEST_F (ProcessorTest, LowCutSitsAt110HzAtEveryRate)
{
    // Measured through the filters the block path runs: a tone 1 % below 110 Hz must come out
    // below -3 dB and one 1 % above it above -3 dB (a high-pass rises through its cutoff).
    const auto gainAt = [] (PluginProcessor& p, double hz, double rate)
    {
        // Two seconds of tone, of which only the second half is measured, so the filter's start-up
        // transient is left out. At 44100 Hz, n is 88200 and the RMS covers samples 44100 to
        // 88199.
        const auto n = static_cast<int> (rate * 2.0);
        juce::AudioBuffer<float> tone (2, n);
        for (int i = 0; i < n; ++i)
            for (int ch = 0; ch < 2; ++ch)
                tone.setSample (ch, i,
                                static_cast<float> (std::sin (juce::MathConstants<double>::twoPi * hz * i / rate)));
        const auto before = tone.getRMSLevel (0, n / 2, n / 2);
        juce::dsp::AudioBlock<float> block (tone);
        // Runs only the low-cut filter taken from the processor, not the whole effect chain, so
        // the gain is the filter's alone.
        ProcessorInspector::lowCut (p).process (juce::dsp::ProcessContextReplacing<float> (block));
        return tone.getRMSLevel (0, n / 2, n / 2) / before; // steady state, whole seconds of the tone
    };

    for (const auto rate : { 44100.0, 48000.0, 96000.0, 192000.0 })
    {
        SCOPED_TRACE (rate);
        PluginProcessor processor;
        processor.prepareToPlay (rate, 512);
        // sqrt (0.5) is about 0.707, the -3 dB point.
        EXPECT_LT (gainAt (processor, 110.0 * 0.99, rate), std::sqrt (0.5));
        // Clears the filter's memory so the next tone starts from silence.
        ProcessorInspector::lowCut (processor).reset();
        EXPECT_GT (gainAt (processor, 110.0 * 1.01, rate), std::sqrt (0.5));
        ProcessorInspector::lowCut (processor).reset();
        // 20 Hz lies about 2.46 octaves below 110 Hz; at 12 dB per octave that is about 30 dB, a
        // gain near 0.033, well under 0.05.
        EXPECT_LT (gainAt (processor, 20.0, rate), 0.05) << "two poles: 20 Hz is 30 dB down";
    }
}

TEST_F (ProcessorTest, MonoLayoutProcessesOneChannel)
{
    PluginProcessor processor;
    ASSERT_TRUE (processor.setBusesLayout (layoutOf (juce::AudioChannelSet::mono(), juce::AudioChannelSet::mono())));
    processor.prepareToPlay (48000.0, 256);

    // One second of one-channel signal in 256-sample blocks.
    auto buffer = makeTestSignal (1, 48000, 48000.0);
    processInBlocks (processor, buffer, 256);
    EXPECT_TRUE (allFinite (buffer));
    // A peak above 0.01 shows the effect produced output and did not just go silent.
    EXPECT_GT (buffer.getMagnitude (0, 0, buffer.getNumSamples()), 0.01f);
}

// A mono track through the stereo path: exactly what a stereo track with the same signal on both
// channels gives, dry part included, whatever the host left in the second channel. With Stereo
// off the two sides stay identical; with Stereo on the stages' sweeps pull them apart.
TEST_F (ProcessorTest, MonoInputRunsTheStereoPath)
{
    constexpr double rate = 48000.0;
    constexpr int block = 256;
    const auto mono = juce::AudioChannelSet::mono();
    const auto stereo = juce::AudioChannelSet::stereo();
    const auto signal = makeTestSignal (1, 48000, rate);

    // Parameters are set before prepareToPlay in each run, so the mono and stereo runs of a pair
    // start from the same settings.
    auto run = [&] (const juce::AudioChannelSet& in, bool stereoOn, float mix)
    {
        PluginProcessor processor;
        EXPECT_TRUE (processor.setBusesLayout (layoutOf (in, stereo)));
        processor.getModel().getParameter ("Stereo")->setValueNotifyingHost (stereoOn ? 1.0f : 0.0f);
        processor.getModel().getParameter ("Mix")->setValueNotifyingHost (mix);
        processor.prepareToPlay (rate, block);

        juce::AudioBuffer<float> buffer (2, signal.getNumSamples());
        buffer.copyFrom (0, 0, signal, 0, 0, signal.getNumSamples());
        // With a mono input, the second channel holds 1e6 in every sample. Any read of it would
        // spoil the exact match with the stereo run and likely the finiteness check.
        if (in == stereo)
            buffer.copyFrom (1, 0, signal, 0, 0, signal.getNumSamples());
        else
            juce::FloatVectorOperations::fill (buffer.getWritePointer (1), 1.0e6f, buffer.getNumSamples());
        processInBlocks (processor, buffer, block);
        return buffer;
    };
    // maxDifference compares two buffers, so each side is copied into a one-channel buffer of its
    // own.
    auto sideDifference = [] (const juce::AudioBuffer<float>& b)
    {
        juce::AudioBuffer<float> left (1, b.getNumSamples()), right (1, b.getNumSamples());
        left.copyFrom (0, 0, b, 0, 0, b.getNumSamples());
        right.copyFrom (0, 0, b, 1, 0, b.getNumSamples());
        return maxDifference (left, right);
    };

    for (const auto mix : { 0.0f, 0.5f, 1.0f })
        for (const auto stereoOn : { false, true })
        {
            SCOPED_TRACE (juce::String ("Mix ") + juce::String (mix) + (stereoOn ? ", Stereo on" : ", Stereo off"));
            const auto fromMono = run (mono, stereoOn, mix);
            EXPECT_TRUE (allFinite (fromMono));
            // A tolerance of zero: the mono run must equal the stereo run with the same signal on
            // both channels, sample for sample.
            EXPECT_TRUE (matchWithin (fromMono, run (stereo, stereoOn, mix), 0.0f));
            // Channel 1 must carry output, so the mono input reached the second side.
            EXPECT_GT (fromMono.getMagnitude (1, 0, fromMono.getNumSamples()), 0.01f);

            // At mix 0 only the dry input remains, which is identical on both sides even with
            // Stereo on.
            if (stereoOn && mix > 0.0f)
                EXPECT_GT (sideDifference (fromMono), 0.01f);
            else
                EXPECT_EQ (sideDifference (fromMono), 0.0f);
        }
}

// A host may hand over fewer channels than the layout names; nothing beyond them is read or written.
TEST_F (ProcessorTest, MonoIntoStereoCopesWithAOneChannelBlock)
{
    PluginProcessor processor;
    ASSERT_TRUE (processor.setBusesLayout (layoutOf (juce::AudioChannelSet::mono(), juce::AudioChannelSet::stereo())));
    processor.prepareToPlay (44100.0, 128);

    // A one-channel buffer although the layout names a stereo output: 4410 samples in blocks of
    // 128 give 34 full blocks and one of 58.
    auto buffer = makeTestSignal (1, 4410, 44100.0);
    processInBlocks (processor, buffer, 128);
    EXPECT_TRUE (allFinite (buffer));
    EXPECT_GT (buffer.getMagnitude (0, 0, buffer.getNumSamples()), 0.01f);

    juce::MidiBuffer midi;
    // The bypass path must cope with the one-channel buffer as well.
    processor.processBlockBypassed (buffer, midi);
    EXPECT_TRUE (allFinite (buffer));
}

// Bypassed, the dry input passes: a mono input on both outputs.
TEST_F (ProcessorTest, BypassedMonoIntoStereoPassesTheInputOnBothSides)
{
    PluginProcessor processor;
    ASSERT_TRUE (processor.setBusesLayout (layoutOf (juce::AudioChannelSet::mono(), juce::AudioChannelSet::stereo())));
    processor.prepareToPlay (44100.0, 512);

    const auto signal = makeTestSignal (1, 512, 44100.0);
    juce::AudioBuffer<float> buffer (2, 512);
    buffer.copyFrom (0, 0, signal, 0, 0, 512);
    // The host's second output channel starts silent; bypass must fill it with the input.
    buffer.clear (1, 0, 512);
    juce::MidiBuffer midi;
    processor.processBlockBypassed (buffer, midi);

    juce::AudioBuffer<float> expected (2, 512);
    expected.copyFrom (0, 0, signal, 0, 0, 512);
    expected.copyFrom (1, 0, signal, 0, 0, 512);
    // Both outputs must equal the mono input exactly.
    EXPECT_TRUE (matchWithin (buffer, expected, 0.0f));
}

// Extreme settings at every supported rate and several block sizes: the output stays finite.
TEST_F (ProcessorTest, NoSettingRateOrBlockSizeProducesNonFiniteOutput)
{
    const double rates[] = { 22050.0, 44100.0, 96000.0, 192000.0 };
    // Block sizes of 1 and 37 cut the audio at awkward places; 4096 is larger than most host
    // blocks.
    const int blockSizes[] = { 1, 37, 512, 4096 };
    // A fixed seed gives the same settings on every run, so a failure can be repeated.
    juce::Random random (1234);

    for (auto rate : rates)
        for (auto blockSize : blockSizes)
        {
            PluginProcessor processor;
            processor.prepareToPlay (rate, blockSize);

            // Each parameter gets 1 about half the time, 0 a quarter of the time and a random
            // value otherwise, so the extremes come up often.
            for (auto* parameter : processor.getParameters())
                parameter->setValueNotifyingHost (random.nextBool() ? 1.0f
                                                                    : (random.nextBool() ? 0.0f : random.nextFloat()));

            auto buffer = makeTestSignal (2, static_cast<int> (rate * 0.5), rate);
            buffer.applyGain (8.0f); // far beyond full scale
            processInBlocks (processor, buffer, blockSize);
            // ASSERT stops at the first failing rate and block size, which the message names.
            ASSERT_TRUE (allFinite (buffer)) << rate << " Hz, block " << blockSize;
        }
}

TEST_F (ProcessorTest, StartsOnTheDefaultPresetUnmodifiedWithNoHistory)
{
    PluginProcessor processor;
    auto& presets = processor.getPresetManager();
    ASSERT_NE (presets.getDefaultPreset(), nullptr);
    // The next line ties this id to the default preset itself.
    EXPECT_EQ (presets.getCurrentId(), 110);
    EXPECT_EQ (presets.getCurrentId(), presets.getDefaultPreset()->id);
    EXPECT_EQ (presets.getDefaultPreset()->name, "Default");
    EXPECT_FALSE (processor.isModified());
    // Neither undo nor redo may hold history on a fresh instance.
    EXPECT_FALSE (processor.getModel().getUndoManager().canUndo());
    EXPECT_FALSE (processor.getModel().getUndoManager().canRedo());

    // The model's timer writes parameter values into the state tree; that must not add history.
    pumpMessages (300);
    EXPECT_FALSE (processor.getModel().getUndoManager().canUndo());
    EXPECT_FALSE (processor.isModified());
}
