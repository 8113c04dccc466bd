// Switches, stage counts, the LFO master switch, preset loads, undo and redo, host state restores
// and the clear button, made while a tone plays. Two things are measured for each kind of change:
// - the click: the energy above 8 kHz in the moment after the change against the steady level
//   before and after it, which may not exceed what a continuous control jumping end to end (and
//   smoothed by the design's ramp) makes, measured the same way;
// - the sound once the transition has run: with the feedback loops at zero it is the design's
//   instant change, as the plain model of the signal path (ReferenceModel.h) computes it.
#include "ReferenceModel.h"

#include "ProcessorInspector.h"

using namespace tw::test;

namespace
{
constexpr double rate = 48000.0;
constexpr int blockSize = 512;

/** The settings of the click measurement, every parameter named so that the measure does not
    move with the factory voicing: both choruses, the LFOs and Stereo on, mix 0.7, and a short
    driver delay whose auto-pan gives the tone steady content above 8 kHz (near -88 dBFS) for a
    change to stand out from. */
void playingSettings (PluginProcessor& p)
{
    for (const auto& [id, value] : std::initializer_list<std::pair<const char*, float>> {
             { "OutputGain", 0.58f },     { "Mix", 0.7f },          { "DriverFeedback", 0.2f },
             { "DriverDelay", 0.05f },    { "CEnabled_a", 1.0f },   { "CPredelay_a", 0.12f },
             { "CDepth_a", 0.3f },        { "CFeedback_a", 0.15f }, { "CPeriod_a", 0.45f },
             { "CEnabled_b", 1.0f },      { "CPredelay_b", 0.15f }, { "CDepth_b", 0.3f },
             { "CFeedback_b", 0.0f },     { "CPeriod_b", 0.53f },   { "PRange", 0.35f },
             { "PFreq", 0.5f },           { "PPeriod", 0.5f },      { "PLayers", 3.0f },
             { "OscEnabled", 1.0f },      { "Stereo", 1.0f },       { "TFeedback", 0.15f },
             { "TFeedbackTexture", 0.0f } })
        setParameter (p, id, value);
}

/** Every feedback loop at zero: the path then forgets a difference once its delays have passed. */
void loopsAtZero (PluginProcessor& p)
{
    for (const auto* id : { "DriverFeedback", "TFeedback", "CFeedback_a", "CFeedback_b" })
        setParameter (p, id, 0.0f);
}

/** A state blob of the processor's settings with some changed, as a preset file or a host holds it. */
juce::MemoryBlock stateWith (const std::function<void (PluginProcessor&)>& settings,
                             const std::vector<std::pair<const char*, float>>& changes, bool includePresetInfo)
{
    PluginProcessor other;
    settings (other);
    for (const auto& [id, value] : changes)
        setParameter (other, id, value);
    juce::MemoryBlock blob;
    other.getState (blob, includePresetInfo);
    return blob;
}

/** A preset's worth of differences: switches both ways, a new stage count, values moved. (No
    delay time among them: a delay ramp is the smoothed control the bar measures, a pitch swoop
    that would stand in for the switches' transitions.) */
const std::vector<std::pair<const char*, float>> presetChanges {
    { "CEnabled_a", 0.0f }, { "PLayers", 9.0f }, { "OscEnabled", 0.0f },
    { "Stereo", 0.0f },     { "PFreq", 0.3f },   { "Mix", 0.5f },
};

/** Sets a parameter through the state tree as a recorded control gesture: undoable. */
void gesture (PluginProcessor& p, const char* id, float value)
{
    auto& undo = p.getModel().getUndoManager();
    undo.beginNewTransaction();
    auto* parameter = p.getModel().getParameter (id);
    ASSERT_NE (parameter, nullptr);
    p.getModel().state.getChildWithProperty ("id", id).setProperty ("value", value, &undo);
    undo.beginNewTransaction();
    ASSERT_EQ (p.getModel().getRawParameterValue (id)->load(), value) << "the gesture reached the parameter";
}

//==============================================================================
/** One kind of change: what the processor holds before, the change itself, and what the model
    of the design does at the block that follows it. */
struct Kind
{
    const char* name;
    std::function<void (PluginProcessor&)> before;
    std::function<void (PluginProcessor&)> change;
    enum class Instant
    {
        parameters, // the model follows the host values
        stateLoad,  // ...and phaser P restarts, as every state load sets its stage count again
        clear       // the model resets, where the processor's wet path has faded out
    } instant = Instant::parameters;
    /** A second change, made one block after the first (while it is still fading), if any. */
    std::function<void (PluginProcessor&)> followUp = nullptr;
};

std::vector<Kind> kinds (const std::function<void (PluginProcessor&)>& settings)
{
    const auto set = [] (const char* id, float value)
    { return [=] (PluginProcessor& p) { setParameter (p, id, value); }; };
    const auto nothing = [] (PluginProcessor&) {};
    const auto presetBlob =
        qmrk_gui::scramblePresetData (stateWith (settings, presetChanges, false), PluginProcessor::presetShift);
    const auto hostBlob = stateWith (settings, presetChanges, true);

    return {
        { "chorus a off", nothing, set ("CEnabled_a", 0.0f) },
        { "chorus a on", set ("CEnabled_a", 0.0f), set ("CEnabled_a", 1.0f) },
        { "chorus b off", nothing, set ("CEnabled_b", 0.0f) },
        { "chorus b on", set ("CEnabled_b", 0.0f), set ("CEnabled_b", 1.0f) },
        { "both choruses off", nothing,
          [] (PluginProcessor& p)
          {
              setParameter (p, "CEnabled_a", 0.0f);
              setParameter (p, "CEnabled_b", 0.0f);
          } },
        { "a new stage count", set ("PLayers", 3.0f), set ("PLayers", 10.0f) },
        { "LFO master switch off", nothing, set ("OscEnabled", 0.0f) },
        { "LFO master switch on", set ("OscEnabled", 0.0f), set ("OscEnabled", 1.0f) },
        { "Stereo off", nothing, set ("Stereo", 0.0f) },
        { "Stereo on", set ("Stereo", 0.0f), set ("Stereo", 1.0f) },
        { "a preset load", nothing, [presetBlob] (PluginProcessor& p) { ASSERT_TRUE (p.loadState (presetBlob, true)); },
          Kind::Instant::stateLoad },
        { "undo of a preset load", [presetBlob] (PluginProcessor& p) { ASSERT_TRUE (p.loadState (presetBlob, true)); },
          [] (PluginProcessor& p) { p.getModel().getUndoManager().undo(); }, Kind::Instant::stateLoad },
        { "undo of a switch gesture", [] (PluginProcessor& p) { gesture (p, "CEnabled_a", 0.0f); },
          [] (PluginProcessor& p) { ASSERT_TRUE (p.getModel().getUndoManager().undo()); } },
        { "redo of a switch gesture",
          [] (PluginProcessor& p)
          {
              gesture (p, "CEnabled_a", 0.0f);
              p.getModel().getUndoManager().undo();
          },
          [] (PluginProcessor& p) { ASSERT_TRUE (p.getModel().getUndoManager().redo()); } },
        { "a host state restore", nothing,
          [hostBlob] (PluginProcessor& p)
          { p.setStateInformation (hostBlob.getData(), static_cast<int> (hostBlob.getSize())); },
          Kind::Instant::stateLoad },
        { "the clear button", nothing, [] (PluginProcessor& p) { p.reset(); }, Kind::Instant::clear },
    };
}

//==============================================================================
/** A 220 Hz sine at −6 dBFS on both channels, continuous across blocks. */
struct Tone
{
    double phase = 0.0;

    void fill (juce::AudioBuffer<float>& buffer)
    {
        for (int i = 0; i < buffer.getNumSamples(); ++i)
        {
            const auto x = static_cast<float> (0.5 * std::sin (phase));
            phase = std::fmod (phase + juce::MathConstants<double>::twoPi * 220.0 / rate,
                               juce::MathConstants<double>::twoPi);
            for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
                buffer.setSample (ch, i, x);
        }
    }
};

/** The output's content above 8 kHz (4th-order Butterworth high-pass, both channels), summed
    as power, in windows of 10 ms every 2.5 ms. */
struct HighBand
{
    static constexpr int window = 480, hop = 120;

    explicit HighBand (const juce::AudioBuffer<float>& output)
    {
        const auto n = output.getNumSamples();
        std::vector<double> power (static_cast<size_t> (n), 0.0);

        for (int ch = 0; ch < output.getNumChannels(); ++ch)
        {
            // Q of the two sections of a 4th-order Butterworth: 1 / (2 cos(π/8)) and 1 / (2 cos(3π/8)).
            juce::dsp::IIR::Filter<double> first (
                juce::dsp::IIR::Coefficients<double>::makeHighPass (rate, 8000.0, 0.5411961));
            juce::dsp::IIR::Filter<double> second (
                juce::dsp::IIR::Coefficients<double>::makeHighPass (rate, 8000.0, 1.3065630));
            for (int i = 0; i < n; ++i)
            {
                const auto y = second.processSample (first.processSample (output.getSample (ch, i)));
                power[static_cast<size_t> (i)] += y * y;
            }
        }

        for (int start = 0; start + window <= n; start += hop)
        {
            const auto sum = std::accumulate (power.begin() + start, power.begin() + start + window, 0.0);
            windows.push_back ({ start, std::sqrt (sum / window) });
        }
    }

    /** The loudest window that starts within [from, to). */
    double loudest (int from, int to) const
    {
        double level = 0.0;
        for (const auto& w : windows)
            if (w.start >= from && w.start < to)
                level = std::max (level, w.rms);
        return level;
    }

    struct Window
    {
        int start;
        double rms;
    };
    std::vector<Window> windows;
};

constexpr int changeAt = static_cast<int> (rate); // one second of steady sound first
constexpr int after = static_cast<int> (rate * 2.5);

/** Runs the tone through a prepared processor, makes the change at one second, and returns the
    high band's loudest window in the 0.75 s after it against the loudest one of the steady sound
    before it (0.5 to 1 s) and after it (the last 0.5 s), in decibels. */
double transientDb (const std::function<void (PluginProcessor&)>& settings, const Kind& kind, int block = blockSize,
                    PluginProcessor* const inspect = nullptr)
{
    IsolatedHome home;
    PluginProcessor own;
    auto& processor = inspect != nullptr ? *inspect : own;
    settings (processor);
    kind.before (processor);
    processor.prepareToPlay (rate, block);

    const auto total = changeAt + after;
    juce::AudioBuffer<float> output (2, total);
    Tone tone;
    juce::MidiBuffer midi;

    for (int start = 0, changed = 0; start < total; start += block)
    {
        // At the first block boundary from one second on, and a follow-up one block later.
        if (changed == 1 && kind.followUp != nullptr)
            kind.followUp (processor);
        if (start >= changeAt && changed++ == 0)
            kind.change (processor);

        const auto n = juce::jmin (block, total - start);
        juce::AudioBuffer<float> view (output.getArrayOfWritePointers(), 2, start, n);
        tone.fill (view);
        processor.processBlock (view, midi);
    }

    EXPECT_TRUE (allFinite (output)) << kind.name;
    const HighBand band (output);
    const auto steady = std::max (band.loudest (changeAt / 2, changeAt - HighBand::window),
                                  band.loudest (total - static_cast<int> (rate / 2), total));
    const auto moment = band.loudest (changeAt - HighBand::window / 2, changeAt + static_cast<int> (rate * 0.75));
    return 20.0 * std::log10 (moment / steady);
}

/** What a smoothed continuous control makes: the driver delay jumping from end to end, which
    its ramp turns into a swoop of pitch (down, or up and brighter on the way back). */
const Kind continuousJumps[] {
    { "driver delay 5 to 100 ms", [] (PluginProcessor& p) { setParameter (p, "DriverDelay", 0.0f); },
      [] (PluginProcessor& p) { setParameter (p, "DriverDelay", 1.0f); } },
    { "driver delay 100 to 5 ms", [] (PluginProcessor& p) { setParameter (p, "DriverDelay", 1.0f); },
      [] (PluginProcessor& p) { setParameter (p, "DriverDelay", 0.0f); } },
};

} // namespace

TEST (Transitions, NoChangeClicksMoreThanASmoothedControl)
{
    auto bar = -std::numeric_limits<double>::infinity();
    for (const auto& jump : continuousJumps)
    {
        const auto figure = transientDb (playingSettings, jump);
        std::cout << "  " << jump.name << ": " << juce::String (figure, 1) << " dB\n";
        bar = std::max (bar, figure);
    }
    RecordProperty ("bar_dB", juce::String (bar, 1).toStdString());

    for (const auto& kind : kinds (playingSettings))
    {
        const auto figure = transientDb (playingSettings, kind);
        std::cout << "  " << kind.name << ": " << juce::String (figure, 1) << " dB\n";
        RecordProperty (juce::String (kind.name).replaceCharacter (' ', '_').toStdString(),
                        juce::String (figure, 1).toStdString());
        EXPECT_LE (figure, bar) << kind.name;
    }
}

namespace
{
/** Quiet noise, the same on every run. */
juce::AudioBuffer<float> noiseInput (int samples)
{
    juce::AudioBuffer<float> buffer (2, samples);
    juce::Random random (23);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < samples; ++i)
            buffer.setSample (ch, i, random.nextFloat() - 0.5f);
    return buffer;
}

void settingsWithoutLoops (PluginProcessor& p)
{
    playingSettings (p);
    loopsAtZero (p);
}

struct Agreement
{
    double before = 0.0;  // largest difference in the 0.25 s before the change, relative to the peak
    double settled = 0.0; // the same over the last 0.5 s
};

/** The processor and the model of the design side by side, in host blocks of `block` samples
    (the processor prepared for `prepared`); the change is made at one second. */
Agreement againstInstantChange (const Kind& kind, int block, int prepared)
{
    IsolatedHome home;
    PluginProcessor processor;
    settingsWithoutLoops (processor);
    kind.before (processor);
    processor.prepareToPlay (rate, prepared);
    model::Reference<float> model (processor, rate);

    const auto total = changeAt + after;
    auto actual = noiseInput (total);
    auto expected = actual;

    // The change is made at the first block boundary from one second on. The clear button
    // resets the stages once the wet path has faded out: after the prepared-size piece that holds
    // the fade's last sample.
    const auto changeSample = (changeAt + block - 1) / block * block;
    const auto fadeEnd = changeSample + static_cast<int> (std::round (PluginProcessor::clearFadeSeconds * rate)) - 1;
    auto cleared = false;

    juce::MidiBuffer midi;
    for (int start = 0; start < total; start += block)
    {
        const auto n = juce::jmin (block, total - start);

        if (start == changeSample)
        {
            kind.change (processor);
            if (kind.instant == Kind::Instant::stateLoad)
                model.restartPhaser();
        }

        // The model runs in prepared-size pieces, as the processor does with a larger block.
        for (int piece = start; piece < start + n; piece += prepared)
        {
            if (kind.instant == Kind::Instant::clear && !cleared && piece > fadeEnd)
            {
                model.clear();
                cleared = true;
            }
            model.process (expected, piece, juce::jmin (prepared, start + n - piece));
        }

        juce::AudioBuffer<float> view (actual.getArrayOfWritePointers(), 2, start, n);
        processor.processBlock (view, midi);
    }

    EXPECT_TRUE (allFinite (actual)) << kind.name;
    double peak = 0.0;
    const auto largestDifference = [&] (int from, int to)
    {
        double largest = 0.0;
        for (int ch = 0; ch < 2; ++ch)
            for (int i = from; i < to; ++i)
                largest = std::max (
                    largest, static_cast<double> (std::abs (actual.getSample (ch, i) - expected.getSample (ch, i))));
        return largest;
    };
    for (int ch = 0; ch < 2; ++ch)
        peak = std::max (peak, static_cast<double> (expected.getMagnitude (ch, 0, total)));

    return { largestDifference (changeAt - static_cast<int> (rate / 4), changeAt) / peak,
             largestDifference (total - static_cast<int> (rate / 2), total) / peak };
}

} // namespace

// Relative to the output's peak. Before the change the processor and the model differ by rounding
// alone, which the modulated delays lift to a few 1e-5 of the peak on noise. A trace the transition
// left behind (a chorus restarted a block late, an LFO a few milliseconds off, a reset at another
// moment) shows as 1e-2 or more; the transition itself differs by some 1e-1 while it runs.
constexpr double roundingLevel = 2.5e-4;

TEST (Transitions, OnceATransitionHasRunTheSoundIsTheInstantChanges)
{
    for (const auto& kind : kinds (settingsWithoutLoops))
    {
        SCOPED_TRACE (kind.name);
        const auto agreement = againstInstantChange (kind, blockSize, blockSize);
        RecordProperty (juce::String (kind.name).replaceCharacter (' ', '_').toStdString(),
                        juce::String (agreement.settled).toStdString());
        EXPECT_LE (agreement.before, roundingLevel) << "the model holds before the change";
        EXPECT_LE (agreement.settled, roundingLevel);
    }
}

TEST (Transitions, HoldForAnyBlockSize)
{
    // Single samples, odd blocks, and host blocks larger than prepared (run in prepared pieces).
    struct Blocks
    {
        int block, prepared;
    };
    const auto all = kinds (settingsWithoutLoops);
    const char* names[] = { "chorus b on",          "a new stage count", "Stereo off",
                            "LFO master switch on", "a preset load",     "the clear button" };

    for (const auto [block, prepared] : { Blocks { 1, 1 }, Blocks { 37, 37 }, Blocks { 1000, 256 } })
    {
        // Single-sample blocks are slow to run: three kinds, one of each mechanism's family.
        for (const auto* name :
             block == 1 ? std::vector<const char*> { "chorus b on", "a new stage count", "the clear button" }
                        : std::vector<const char*> (std::begin (names), std::end (names)))
        {
            const auto& kind =
                *std::find_if (all.begin(), all.end(), [name] (const Kind& k) { return k.name == std::string (name); });
            SCOPED_TRACE (std::string (name) + ", blocks of " + std::to_string (block));
            EXPECT_LE (againstInstantChange (kind, block, prepared).settled, roundingLevel);
        }
    }
}

TEST (Transitions, ChangesArrivingTogetherOrDuringATransitionMakeNoClick)
{
    const auto set = [] (const char* id, float value)
    { return [=] (PluginProcessor& p) { setParameter (p, id, value); }; };
    const auto nothing = [] (PluginProcessor&) {};
    const auto presetBlob =
        qmrk_gui::scramblePresetData (stateWith (playingSettings, presetChanges, false), PluginProcessor::presetShift);

    auto bar = -std::numeric_limits<double>::infinity();
    for (const auto& jump : continuousJumps)
        bar = std::max (bar, transientDb (playingSettings, jump));

    struct Case
    {
        Kind kind;
        std::function<void (PluginProcessor&)> check;
    };
    const auto chain = [](PluginProcessor & p) -> auto&
    {
        return ProcessorInspector::chain (p);
    };
    const Case cases[] {
        { { "chorus a off and on again before the next block", nothing,
            [] (PluginProcessor& p)
            {
                setParameter (p, "CEnabled_a", 0.0f);
                setParameter (p, "CEnabled_a", 1.0f);
            } },
          [&] (PluginProcessor& p) { EXPECT_TRUE (chain (p).chorusAOn.isOn()); } },
        { { "chorus a off, and on again during the fade",
            nothing,
            set ("CEnabled_a", 0.0f),
            {},
            set ("CEnabled_a", 1.0f) },
          [&] (PluginProcessor& p) { EXPECT_TRUE (chain (p).chorusAOn.isOn()); } },
        { { "two stage counts, the second during the fade",
            nothing,
            set ("PLayers", 10.0f),
            {},
            set ("PLayers", 2.0f) },
          [&] (PluginProcessor& p) { EXPECT_EQ (chain (p).phaser.getNumStages(), 4); } },
        { { "LFO master switch off, and on again during the glide",
            nothing,
            set ("OscEnabled", 0.0f),
            {},
            set ("OscEnabled", 1.0f) },
          [&] (PluginProcessor& p)
          { EXPECT_EQ (chain (p).chorusB.oscillator.getType(), qmrk_dsp::Oscillator<float>::sineShape); } },
        { { "Stereo off, and on again during the fade", nothing, set ("Stereo", 0.0f), {}, set ("Stereo", 1.0f) },
          [&] (PluginProcessor& p) { EXPECT_TRUE (ProcessorInspector::driver (p).stereo.isOn()); } },
        { { "the clear button twice",
            nothing,
            [] (PluginProcessor& p) { p.reset(); },
            {},
            [] (PluginProcessor& p) { p.reset(); } },
          [] (PluginProcessor&) {} },
        { { "a preset load, undone during its transitions",
            nothing,
            [presetBlob] (PluginProcessor& p) { ASSERT_TRUE (p.loadState (presetBlob, true)); },
            {},
            [] (PluginProcessor& p) { p.getModel().getUndoManager().undo(); } },
          [&] (PluginProcessor& p)
          {
              EXPECT_TRUE (chain (p).chorusAOn.isOn());
              EXPECT_EQ (chain (p).phaser.getNumStages(),
                         2 * static_cast<int> (p.getModel().getRawParameterValue ("PLayers")->load()));
          } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.kind.name);
        IsolatedHome home;
        PluginProcessor processor;
        const auto figure = transientDb (playingSettings, c.kind, blockSize, &processor);
        std::cout << "  " << c.kind.name << ": " << juce::String (figure, 1) << " dB\n";
        EXPECT_LE (figure, bar);

        // Every transition has run, and the last change is the one in effect.
        EXPECT_FALSE (ProcessorInspector::chain (processor).isSectionFading());
        EXPECT_FALSE (ProcessorInspector::chain (processor).phaser.isStageCountFading());
        EXPECT_FALSE (ProcessorInspector::driver (processor).isStereoFading());
        c.check (processor);
    }
}
