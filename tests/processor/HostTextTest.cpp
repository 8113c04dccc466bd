// What hosts show of the parameters' values and what they read back from typed text, through the
// parameter objects hosts talk to. Expected texts come from the design's mappings and label rules,
// worked out here.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "PluginProcessor.h"
#include "TestHelpers.h"

namespace
{
/** The design's label number: fixed decimals above 0, JUCE's shortest form otherwise. */
juce::String number (double v, int decimals)
{
    return juce::String (static_cast<float> (v), decimals);
}

// The label rules of the design, one per form of text, with a space before the unit.
juce::String linear (double v, int decimals, const char* unit)
{
    return number (v, decimals) + " " + unit;
}

juce::String decibels (double v)
{
    const auto text = linear (v, 1, "dB");
    return v > 0.05 ? "+" + text : text;
}

juce::String seconds (double s) // periods, one decimal
{
    if (s < 0.1)
        return number (s * 1000.0, 1) + " ms";
    if (s < 1.0)
        return juce::String (static_cast<int> (static_cast<float> (s) * 1000.0f)) + " ms";
    return number (s, 2) + " s";
}

juce::String hertz (double f) // one decimal
{
    if (f > 1000.0)
        return number (f / 1000.0, f < 10000.0 ? 2 : 1) + " kHz";
    if (f > 100.0)
        return juce::String (static_cast<int> (static_cast<float> (f))) + " Hz";
    return number (f, 1) + " Hz";
}

/** The design's mappings, in the precision the design gives them. */
double power (double x, double exponent)
{
    return static_cast<double> (std::pow (static_cast<float> (x), static_cast<float> (exponent)));
}

struct TextCase
{
    const char* id;
    std::function<juce::String (double x)> expected;
};

const TextCase textCases[] = {
    { "OutputGain", [] (double x) { return decibels (-24.0 + 48.0 * x); } },
    { "Mix", [] (double x) { return linear (100.0 * x, 0, "%"); } },
    { "DriverFeedback", [] (double x) { return linear (100.0 * x, 1, "%"); } },
    { "DriverDelay", [] (double x) { return linear (5.0 + 95.0 * x, 1, "ms"); } },
    { "CPredelay_a", [] (double x) { return linear (0.1 + 499.9 * power (x, 2.0), 1, "ms"); } },
    { "CDepth_b", [] (double x) { return linear (24.0 * power (x, 1.35), 2, "ms"); } },
    { "CFeedback_a", [] (double x) { return linear (100.0 * x, 1, "%"); } },
    { "CPeriod_b", [] (double x) { return seconds (0.01 + 3.99 * power (x, 1.8)); } },
    { "PRange", [] (double x) { return linear (6.0 * x, 1, "octs"); } },
    { "PFreq", [] (double x) { return hertz (20.0 * std::pow (2.0, x * std::log2 (1000.0))); } },
    { "PPeriod", [] (double x) { return seconds (0.1 + 3.9 * power (x, 1.8)); } },
    { "TFeedback", [] (double x) { return linear (50.0 * x, 1, "%"); } },
    { "TFeedbackTexture", [] (double x) { return linear (100.0 * x, 1, "%"); } },
};

class HostText : public ::testing::Test
{
protected:
    juce::RangedAudioParameter& parameter (const juce::String& id)
    {
        auto* p = processor.getModel().getParameter (id);
        EXPECT_NE (p, nullptr) << id;
        return *p;
    }

    tw::test::IsolatedHome home;
    PluginProcessor processor;
};
} // namespace

TEST_F (HostText, EveryContinuousParameterShowsItsValueInItsUnit)
{
    for (const auto& c : textCases)
        for (const auto x : { 0.0, 0.5, 1.0 })
            EXPECT_EQ (parameter (c.id).getText (static_cast<float> (x), 64), c.expected (x)) << c.id << " at " << x;

    // The figures hosts see most: the defaults and one setting each.
    struct Example
    {
        const char* id;
        float value;
        const char* text;
    };
    const Example examples[] = {
        { "PFreq", 0.5f, "632 Hz" },        { "DriverDelay", 0.5f, "52.5 ms" },
        { "OutputGain", 0.58f, "+3.8 dB" }, { "Mix", 0.2f, "20 %" },
        { "PPeriod", 1.0f, "4.00 s" },      { "CPeriod_a", 0.0f, "10.0 ms" },
        { "PFreq", 0.71f, "2.70 kHz" },     { "OutputGain", 0.0f, "-24.0 dB" },
        { "CDepth_a", 0.5f, "9.42 ms" },    { "CPredelay_b", 0.5f, "125.1 ms" },
        { "PRange", 0.5f, "3.0 octs" },     { "TFeedback", 1.0f, "50.0 %" },
    };
    for (const auto& e : examples)
        EXPECT_EQ (parameter (e.id).getText (e.value, 64), e.text) << e.id << " at " << e.value;

    // Hosts with narrow displays ask for fewer characters.
    EXPECT_EQ (parameter ("PFreq").getText (0.5f, 3), "632");
}

TEST_F (HostText, SwitchesAndLayersShowTheirStates)
{
    for (const auto* id : { "CEnabled_a", "CEnabled_b", "Stereo", "OscEnabled" })
    {
        EXPECT_EQ (parameter (id).getText (0.0f, 64), "Off") << id;
        EXPECT_EQ (parameter (id).getText (1.0f, 64), "On") << id;
    }

    auto& layers = parameter ("PLayers");
    for (const auto count : { 1, 5, 7, 12 })
        EXPECT_EQ (layers.getText (layers.convertTo0to1 (static_cast<float> (count)), 64), juce::String (count));
}

// Whatever a host shows, typed back it gives the same value and so the same text.
TEST_F (HostText, EveryShownTextReadsBackToItself)
{
    for (const auto& row : parameterTable)
    {
        // Every value the parameter can hold: its range in its steps.
        auto* p = &parameter (juce::String (row.id.data(), row.id.size()));
        const auto& range = p->getNormalisableRange();
        const auto steps = juce::roundToInt ((range.end - range.start) / range.interval);
        ASSERT_GT (steps, 0) << p->getName (64);
        for (int i = 0; i <= steps; ++i)
        {
            const auto x = static_cast<float> (i) / static_cast<float> (steps);
            const auto text = p->getText (x, 64);
            EXPECT_EQ (p->getText (p->getValueForText (text), 64), text) << p->getName (64) << " at " << x;
        }
    }
}

// Typed values go through the inverse of the mapping the stage uses, are held inside the range
// and land on the parameter's step of 0.01 (whole layers, on or off).
TEST_F (HostText, TypedValuesMapBackClampedAndOnTheStep)
{
    const auto step = [] (double x) { return std::round (juce::jlimit (0.0, 1.0, x) * 100.0) / 100.0; };
    const auto freq = [&] (double hz) { return step (std::log2 (hz / 20.0) / std::log2 (1000.0)); };
    const auto period = [&] (double s, double min) { return step (std::pow ((s - min) / (4.0 - min), 1.0 / 1.8)); };

    struct Case
    {
        const char* id;
        const char* typed;
        double value; // 0 to 1
    };
    const Case cases[] = {
        { "PFreq", "700 Hz", freq (700.0) },
        { "PFreq", "700", freq (700.0) },
        { "PFreq", "700hz", freq (700.0) },
        { "PFreq", "0.7 kHz", freq (700.0) },
        { "PFreq", "2,5 kHz", freq (2500.0) },
        { "PFreq", "50 kHz", 1.0 },
        { "PFreq", "5 Hz", 0.0 },
        { "OutputGain", "-6 dB", step (18.0 / 48.0) },
        { "OutputGain", "+3.8 dB", 0.58 },
        { "OutputGain",
          "\xe2\x88\x92"
          "12 dB",
          0.25 }, // a typographic minus
        { "OutputGain", "40", 1.0 },
        { "Mix", "20 %", 0.2 },
        { "Mix", "20", 0.2 },
        { "Mix", "150%", 1.0 },
        { "DriverDelay", "52.5 ms", 0.5 },
        { "DriverDelay", "1 ms", 0.0 },
        { "CPredelay_a", "125 ms", step (std::sqrt ((125.0 - 0.1) / 499.9)) },
        { "CDepth_b", "12 ms", step (std::pow (12.0 / 24.0, 1.0 / 1.35)) },
        { "CPeriod_a", "250 ms", period (0.25, 0.01) },
        { "CPeriod_a", "2 s", period (2.0, 0.01) },
        { "CPeriod_a", "2", period (2.0, 0.01) },
        { "PPeriod", "1.5s", period (1.5, 0.1) },
        { "PRange", "2 octs", step (2.0 / 6.0) },
        { "PRange", "2 oct", step (2.0 / 6.0) },
        { "TFeedback", "25 %", 0.5 },
        { "TFeedback", "80 %", 1.0 },
    };
    for (const auto& c : cases)
        EXPECT_NEAR (parameter (c.id).getValueForText (juce::String::fromUTF8 (c.typed)), c.value, 1.0e-5)
            << c.id << ": " << c.typed;

    struct Discrete
    {
        const char* id;
        const char* typed;
        float plain;
    };
    const Discrete discrete[] = {
        { "Stereo", "Off", 0.0f },  { "Stereo", "on", 1.0f },      { "CEnabled_b", "0", 0.0f },
        { "PLayers", "7", 7.0f },   { "PLayers", "40", 12.0f },    { "PLayers", "0", 1.0f },
        { "PLayers", "3.4", 3.0f }, { "OscEnabled", "OFF", 0.0f },
    };
    for (const auto& d : discrete)
    {
        auto& p = parameter (d.id);
        EXPECT_EQ (p.convertFrom0to1 (p.getValueForText (d.typed)), d.plain) << d.id << ": " << d.typed;
    }
}

// A text the parameter cannot read leaves it where it is, rather than at 0.
TEST_F (HostText, UnreadableTextKeepsTheCurrentValue)
{
    struct Case
    {
        const char* id;
        float current;
        const char* typed;
    };
    const Case cases[] = {
        { "PFreq", 0.37f, "loud" },    { "PFreq", 0.37f, "700 ms" }, { "OutputGain", 0.8f, "" },
        { "Mix", 0.25f, "dB" },        { "Stereo", 0.0f, "maybe" },  { "PLayers", 0.0f, "many" },
        { "CPeriod_b", 0.6f, "2 Hz" },
    };
    for (const auto& c : cases)
    {
        auto& p = parameter (c.id);
        p.setValueNotifyingHost (c.current);
        EXPECT_FLOAT_EQ (p.getValueForText (c.typed), p.getValue()) << c.id << ": \"" << c.typed << "\"";
    }
}

// The host's text and the editor's label come from the same stage argument: once a value is set,
// the label shows the same figure.
TEST_F (HostText, AgreesWithTheEditorLabel)
{
    for (const auto& row : parameterTable)
    {
        if (row.form != ParameterForm::continuous)
            continue;

        auto& p = parameter (juce::String (row.id.data(), row.id.size()));
        p.setValueNotifyingHost (0.37f);
        const auto label = processor.getLabelText (row.type, row.stage);
        const auto shown = p.getText (p.getValue(), 64);
        EXPECT_EQ (label.fromFirstOccurrenceOf (": ", false, false).removeCharacters (" "),
                   shown.removeCharacters (" +"))
            << label << " against " << shown;
    }
}
