#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "ParameterTable.h"

/**
    What hosts show of a parameter's value, and what a text typed into a host means. Values are the
    parameters' own: 0 to 1, 1 to 12 for PLayers, 0 or 1 for a switch.
*/
class HostValueTexts
{
public:
    virtual ~HostValueTexts() = default;

    /** The text of a value in the parameter's physical unit: "632 Hz", "+3.8 dB", "On", "5". */
    [[nodiscard]] virtual juce::String getHostText (ParameterRef ref, float value) const = 0;

    /** The value a typed text stands for, inside the parameter's range; the parameter's current
        value when the text is not one the parameter can read. */
    [[nodiscard]] virtual float getHostValue (ParameterRef ref, const juce::String& text) const = 0;
};

/**
    The 22 host parameters of the parameter table, the state tree that mirrors them and the undo
    manager that records changes to it. Ranges and defaults follow each row's form; the texts
    hosts show come from the given source, or are JUCE's plain numbers without one.
*/
class ModelTree : public juce::AudioProcessorValueTreeState
{
public:
    static constexpr const char* stateType = "Tw10";
    static constexpr int numParameters = ::numParameters;
    static constexpr int minLayers = 1;
    static constexpr int maxLayers = 12;
    static constexpr int defaultLayers = 5;
    static constexpr float continuousDefault = 0.5f;
    static constexpr float continuousStep = 0.01f;

    /** Every host parameter, in the order the host lists them. */
    static const std::array<ParameterRef, numParameters>& hostOrder() noexcept;

    /** texts, when given, must outlive the model. */
    explicit ModelTree (juce::AudioProcessor& owner, const HostValueTexts* texts = nullptr);
    ~ModelTree() override;

    static juce::AudioProcessorValueTreeState::ParameterLayout
    createParameterLayout (const HostValueTexts* texts = nullptr);

    /** The kind named exactly (case-sensitive) by kindName; numParameterTypes for any other text. */
    [[nodiscard]] static ParameterType getParameterType (const juce::String& kindName);

    /** The kind's name, with "_a" for stage 0 and "_b" for any stage above 0. */
    [[nodiscard]] static juce::String getParameterID (ParameterType type, int stage);

    /** Splits a parameter identifier into kind and stage; the kind is numParameterTypes when unknown. */
    [[nodiscard]] static ParameterRef resolve (const juce::String& parameterID) noexcept;

    [[nodiscard]] static bool isSwitch (ParameterType type) noexcept;

    /** The table row of a parameter; nullptr for none. */
    [[nodiscard]] static const ParameterInfo* find (ParameterRef ref) noexcept;

    void addParameterListeners (juce::AudioProcessorValueTreeState::Listener* listener);
    void removeParameterListeners (juce::AudioProcessorValueTreeState::Listener* listener);

    juce::UndoManager& getUndoManager() noexcept { return undoHistory; }

private:
    [[nodiscard]] static ParameterType findKind (juce::String::CharPointerType text, int length) noexcept;

    // Constructed after the base, which only stores the pointer until its first timer flush.
    juce::UndoManager undoHistory;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ModelTree)
};
