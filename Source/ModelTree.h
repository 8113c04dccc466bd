#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "ParameterTable.h"

/**
    The 22 host parameters of the parameter table, the state tree that mirrors them and the undo
    manager that records changes to it. Ranges and defaults follow each row's form.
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

    explicit ModelTree (juce::AudioProcessor& owner);
    ~ModelTree() override;

    static juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();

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
