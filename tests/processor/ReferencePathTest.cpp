// The processor against the plain per-sample model of the whole signal path (ReferenceModel.h).
// The model maps the host parameters' values onto the stages with the design's own formulas, so a
// wrong mapping, a wrong stereo offset or a wrong filter design fails here as surely as a wrong
// stage. Switches, stage counts and the clear button change the sound through transitions that the
// model does not make; TransitionTest.cpp holds those against the model's instant changes.
#include "ReferenceModel.h"

using namespace tw::test;
using tw::test::model::Reference;

namespace
{
struct Change
{
    int block;
    const char* id;
    float value;
};

enum class Input
{
    noise,
    impulses
};

struct PathCase
{
    const char* name;
    const char* preset;
    std::vector<Change> changes; // block 0 changes are made before preparing
    int channels;
    double rate;
    int blockSize;
    Input input;

    // Test listings show the name, not the bytes.
    friend void PrintTo (const PathCase& c, std::ostream* os) { *os << c.name; }
};

const std::vector<Change> worstSettings {
    { 0, "PLayers", 12.0f },       { 0, "OscEnabled", 1.0f },  { 0, "Stereo", 1.0f },
    { 0, "PRange", 1.0f },         { 0, "TFeedback", 1.0f },   { 0, "TFeedbackTexture", 0.5f },
    { 0, "DriverFeedback", 1.0f }, { 0, "CEnabled_a", 1.0f },  { 0, "CEnabled_b", 1.0f },
    { 0, "CDepth_a", 1.0f },       { 0, "CDepth_b", 1.0f },    { 0, "CFeedback_a", 1.0f },
    { 0, "CFeedback_b", 1.0f },    { 0, "CPredelay_a", 0.3f }, { 0, "CPredelay_b", 0.2f },
    { 0, "CPeriod_a", 0.2f },      { 0, "CPeriod_b", 0.3f },
};

// Continuous controls only: the model ramps them exactly as the design does. Switch changes fade
// in the processor and are held against the model's instant ones in TransitionTest.cpp.
const std::vector<Change> midStreamChanges {
    { 3, "PFreq", 0.9f },
    { 3, "Mix", 0.8f },
    { 5, "OutputGain", 0.7f },
    { 6, "DriverDelay", 0.9f },
    { 8, "CDepth_a", 0.6f },
    { 9, "CPeriod_a", 0.05f },
    { 10, "TFeedbackTexture", 1.0f },
    { 10, "TFeedback", 0.8f },
    { 14, "CDepth_b", 0.9f },
    { 16, "CPredelay_b", 0.4f },
    { 28, "PRange", 0.9f },
    { 36, "TFeedbackTexture", 0.3f },
    { 40, "DriverFeedback", 0.9f },
};

std::vector<PathCase> pathCases()
{
    return {
        { "Default preset, noise", "Default", {}, 2, 48000.0, 512, Input::noise },
        { "Default preset, impulses, block 32", "Default", {}, 2, 48000.0, 32, Input::impulses },
        { "worst case, noise", "Default", worstSettings, 2, 48000.0, 512, Input::noise },
        { "worst case, impulses, odd blocks at 44.1 kHz", "Default", worstSettings, 2, 44100.0, 37, Input::impulses },
        { "mono, noise", "Default", {}, 1, 48000.0, 128, Input::noise },
        { "LFOs frozen (Const), noise", "Resonators", {}, 2, 44100.0, 256, Input::noise },
        { "preset without stereo offsets, impulses", "Down the well", {}, 2, 48000.0, 100, Input::impulses },
        { "changes mid-stream, noise", "Default", midStreamChanges, 2, 48000.0, 512, Input::noise },
        { "changes mid-stream, impulses, block 64", "Default", midStreamChanges, 2, 44100.0, 64, Input::impulses },
    };
}

juce::AudioBuffer<float> makeInput (Input input, int channels, int samples, double rate)
{
    juce::AudioBuffer<float> buffer (channels, samples);
    buffer.clear();
    juce::Random random (7);
    for (int ch = 0; ch < channels; ++ch)
        for (int i = 0; i < samples; ++i)
            buffer.setSample (ch, i,
                              input == Input::noise                         ? random.nextFloat() - 0.5f
                              : i % static_cast<int> (rate * 0.1) == ch * 7 ? 1.0f
                                                                            : 0.0f);
    return buffer;
}

class ReferencePathTest : public ::testing::TestWithParam<PathCase>
{
protected:
    IsolatedHome home;
};

// Relative to the output's peak. Modulated delays turn a one-ulp difference in an oscillator or
// a delay time into an output difference of about 1e-4 of the peak on noise; a changed algorithm
// (a sample off, a wrong coefficient, a ramp that starts late) shows as 1e-2 or more.
constexpr double tolerance = 1.0e-3;

TEST_P (ReferencePathTest, OutputStaysWithinRoundingOfThePlainModel)
{
    const auto& c = GetParam();
    const auto set = juce::AudioChannelSet::canonicalChannelSet (c.channels);

    PluginProcessor processor;
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (set);
    layout.outputBuses.add (set);
    ASSERT_TRUE (processor.setBusesLayout (layout));

    auto* preset = processor.getPresetManager().findFactoryPreset (c.preset);
    ASSERT_NE (preset, nullptr) << c.preset;
    ASSERT_TRUE (processor.loadState (preset->data, false));

    const auto applyChanges = [&] (int block)
    {
        for (const auto& change : c.changes)
            if (change.block == block)
                setParameter (processor, change.id, change.value);
    };

    applyChanges (0);
    processor.prepareToPlay (c.rate, c.blockSize);

    const auto samples = static_cast<int> (c.rate); // one second
    auto actual = makeInput (c.input, c.channels, samples, c.rate);
    auto expected = actual;
    Reference<float> model (processor, c.rate);

    juce::MidiBuffer midi;
    for (int start = 0, block = 0; start < samples; start += c.blockSize, ++block)
    {
        if (block > 0)
            applyChanges (block);

        const auto n = juce::jmin (c.blockSize, samples - start);
        model.process (expected, start, n);
        juce::AudioBuffer<float> view (actual.getArrayOfWritePointers(), c.channels, start, n);
        processor.processBlock (view, midi);
    }

    double peak = 0.0, error = 0.0;
    for (int ch = 0; ch < c.channels; ++ch)
    {
        for (int i = 0; i < samples; ++i)
        {
            peak = juce::jmax (peak, static_cast<double> (std::abs (expected.getSample (ch, i))));
            error = juce::jmax (error,
                                static_cast<double> (std::abs (actual.getSample (ch, i) - expected.getSample (ch, i))));
        }
    }

    ASSERT_GT (peak, 0.01) << "the case must produce sound";
    EXPECT_LE (error, tolerance * peak) << "relative error " << error / peak;
    RecordProperty ("relative_error", juce::String (error / peak).toStdString());
}

INSTANTIATE_TEST_SUITE_P (Cases, ReferencePathTest, ::testing::ValuesIn (pathCases()),
                          [] (const auto& caseInfo)
                          {
                              auto name = juce::String (caseInfo.param.name)
                                              .retainCharacters (
                                                  "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789 ");
                              return name.replaceCharacter (' ', '_').toStdString();
                          });
} // namespace
