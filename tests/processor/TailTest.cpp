// The tail the processor reports against the decay measured on its own output.
#include "ProcessorFixtures.h"

using namespace tw::test;

namespace
{
constexpr double rate = 48000.0;
constexpr int blockSize = 512;
const double threshold = std::pow (10.0, -90.0 / 20.0); // relative to a full-scale input

struct Setting
{
    const char* id;
    float value;
};

enum class Excitation
{
    noise,  // full-scale white noise
    lowTone // a full-scale 40 Hz sine, which the slowest all-pass rings hold longest
};

struct Decay
{
    double seconds;    // after the input ends, until the output stays below -90 dB
    bool stillRinging; // above -90 dB at the end of the render
};

std::unique_ptr<PluginProcessor> makeProcessor (const std::vector<Setting>& settings)
{
    auto processor = std::make_unique<PluginProcessor>();
    for (const auto& s : settings)
        setParameter (*processor, s.id, s.value);
    processor->prepareToPlay (rate, blockSize); // every ramp at its target
    return processor;
}

Decay measureDecay (PluginProcessor& processor, Excitation excitation, double renderSeconds)
{
    const auto inputSamples = static_cast<int> (rate * 0.5);
    const auto total = inputSamples + static_cast<int> (rate * renderSeconds);
    juce::AudioBuffer<float> buffer (2, total);
    buffer.clear();

    juce::Random random (3);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < inputSamples; ++i)
            buffer.setSample (ch, i,
                              excitation == Excitation::noise
                                  ? random.nextFloat() * 2.0f - 1.0f
                                  : std::sin (juce::MathConstants<float>::twoPi * 40.0f * static_cast<float> (i) /
                                              static_cast<float> (rate)));

    processInBlocks (processor, buffer, blockSize);

    auto last = inputSamples - 1;
    for (int ch = 0; ch < 2; ++ch)
        for (int i = total - 1; i > last; --i)
            if (std::abs (buffer.getSample (ch, i)) > threshold)
            {
                last = i;
                break;
            }

    return { (last + 1 - inputSamples) / rate, last >= total - static_cast<int> (rate * 0.05) };
}

/** Seconds for echoes that lose a factor g each period to fall from firstEcho to -90 dB: a lower
    bound on the tail of a loop that a full-scale input has filled. */
double echoDecay (double periodSeconds, double g, double firstEcho = 1.0)
{
    return periodSeconds * std::log (threshold / firstEcho) / std::log (g);
}

struct TailCase
{
    const char* name;
    std::vector<Setting> settings;
    double atLeastSeconds; // what the design's loop gains alone demand

    // Test listings show the name, not the bytes.
    friend void PrintTo (const TailCase& c, std::ostream* os) { *os << c.name; }
};

const std::vector<Setting> quietOtherwise { { "Mix", 1.0f },       { "OutputGain", 0.5f }, { "DriverFeedback", 0.0f },
                                            { "TFeedback", 0.0f }, { "CEnabled_a", 0.0f }, { "CEnabled_b", 0.0f } };

std::vector<Setting> with (std::vector<Setting> base, std::initializer_list<Setting> more)
{
    base.insert (base.end(), more);
    return base;
}

class TailTest : public ::testing::TestWithParam<TailCase>
{
protected:
    IsolatedHome home;
};

} // namespace

TEST_P (TailTest, TheReportedTailCoversTheMeasuredDecay)
{
    const auto& c = GetParam();
    const auto reported = makeProcessor (c.settings)->getTailLengthSeconds();
    ASSERT_TRUE (std::isfinite (reported));
    EXPECT_GE (reported, c.atLeastSeconds);

    for (const auto excitation : { Excitation::noise, Excitation::lowTone })
    {
        SCOPED_TRACE (excitation == Excitation::noise ? "noise" : "40 Hz tone");
        auto processor = makeProcessor (c.settings);
        const auto decay = measureDecay (*processor, excitation, reported + 1.0);
        EXPECT_FALSE (decay.stillRinging);
        EXPECT_GE (reported, decay.seconds);
        EXPECT_GT (decay.seconds, 0.0) << "the setting must have a tail to measure";
        RecordProperty ("measured_" + std::to_string (static_cast<int> (excitation)), std::to_string (decay.seconds));
    }
    RecordProperty ("reported", std::to_string (reported));
}

INSTANTIATE_TEST_SUITE_P (
    Settings, TailTest,
    ::testing::Values (
        TailCase { "DefaultPreset", {}, 0.0 },
        TailCase { "LongDriverEchoes", with (quietOtherwise, { { "DriverFeedback", 0.9f }, { "DriverDelay", 1.0f } }),
                   echoDecay (0.1, 0.9) },
        TailCase {
            "LongChorusEchoes",
            with (quietOtherwise,
                  { { "CEnabled_a", 1.0f }, { "CPredelay_a", 1.0f }, { "CDepth_a", 1.0f }, { "CFeedback_a", 0.8f } }),
            echoDecay (0.5, 0.8, 1.0 / 1.8) }, // a chorus divides its output by 1 + feedback
        TailCase { "SlowResonantPhaserAtFullGain",
                   with (quietOtherwise, { { "PFreq", 0.0f },
                                           { "PRange", 0.0f },
                                           { "PLayers", 12.0f },
                                           { "TFeedback", 1.0f },
                                           { "OscEnabled", 0.0f },
                                           { "OutputGain", 1.0f } }),
                   0.0 },
        TailCase { "PhaserSweptOverSixOctaves",
                   with (quietOtherwise, { { "PFreq", 0.0f },
                                           { "PRange", 1.0f },
                                           { "PPeriod", 1.0f },
                                           { "PLayers", 12.0f },
                                           { "TFeedback", 1.0f } }),
                   0.0 },
        TailCase { "EveryLoopHigh",
                   { { "Mix", 1.0f },
                     { "DriverFeedback", 0.8f },
                     { "DriverDelay", 0.6f },
                     { "CEnabled_a", 1.0f },
                     { "CEnabled_b", 1.0f },
                     { "CFeedback_a", 0.7f },
                     { "CFeedback_b", 0.6f },
                     { "CPredelay_a", 0.3f },
                     { "CDepth_b", 1.0f },
                     { "TFeedback", 1.0f },
                     { "TFeedbackTexture", 0.5f },
                     { "PLayers", 12.0f } },
                   echoDecay (0.005 + 0.095 * 0.6, 0.8) }),
    [] (const auto& caseInfo) { return std::string (caseInfo.param.name); });

TEST (Tail, LoopsAtFullFeedbackNeverDecay)
{
    IsolatedHome home;
    for (const auto* id : { "DriverFeedback", "CFeedback_a" })
    {
        SCOPED_TRACE (id);
        // A chorus delay of about 7 ms: swept from a fraction of a millisecond, the loop runs so many
        // passes per sweep that their pitch shifts and interpolation losses drain it at full feedback.
        auto processor =
            makeProcessor (with (quietOtherwise, { { "CEnabled_a", 1.0f }, { "CPredelay_a", 0.12f }, { id, 1.0f } }));
        EXPECT_EQ (processor->getTailLengthSeconds(), std::numeric_limits<double>::infinity());
        EXPECT_TRUE (measureDecay (*processor, Excitation::noise, 5.0).stillRinging);
    }
}

TEST (Tail, ADrySettingHasNoTailAndAQuieterOutputAShorterOne)
{
    IsolatedHome home;
    // Mix 0 hears the dry input alone, which stops when the input stops.
    EXPECT_EQ (makeProcessor ({ { "DriverFeedback", 0.9f }, { "Mix", 0.0f } })->getTailLengthSeconds(), 0.0);

    const auto loud = makeProcessor ({ { "DriverFeedback", 0.7f }, { "OutputGain", 1.0f } })->getTailLengthSeconds();
    const auto quiet = makeProcessor ({ { "DriverFeedback", 0.7f }, { "OutputGain", 0.0f } })->getTailLengthSeconds();
    EXPECT_LT (quiet, loud);
}

TEST (Tail, FollowsParameterAndPresetChanges)
{
    IsolatedHome home;
    PluginProcessor processor;
    processor.prepareToPlay (rate, blockSize);
    const auto atDefault = processor.getTailLengthSeconds();

    setParameter (processor, "DriverFeedback", 0.95f);
    setParameter (processor, "DriverDelay", 1.0f);
    const auto ringing = processor.getTailLengthSeconds();
    EXPECT_GE (ringing, echoDecay (0.1, 0.95));

    ASSERT_TRUE (processor.loadState (processor.getPresetManager().findFactoryPreset ("Default")->data, false));
    processor.prepareToPlay (rate, blockSize);
    EXPECT_EQ (processor.getTailLengthSeconds(), atDefault);
}
