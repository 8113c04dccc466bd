/*
 * Builds the host parameters from the parameter table and maps between parameter identifiers and
 * kind/stage references. createParameterLayout turns each table row into an int, bool or float
 * JUCE parameter according to its form, and routes value texts through the given HostValueTexts
 * source when there is one. getParameterID and resolve convert in opposite directions using the
 * kind name plus "_a" or "_b". findKind compares names in place so that resolve can run on the
 * audio thread without allocating.
 */
#include "ModelTree.h"

const std::array<ParameterRef, ModelTree::numParameters>& ModelTree::hostOrder() noexcept
{
    // The array is built at compile time, in the table's row order, so calling this allocates
    // nothing.
    static constexpr auto order = []
    {
        std::array<ParameterRef, numParameters> refs {};
        for (size_t i = 0; i < refs.size(); ++i)
            refs[i] = parameterTable[i].ref();
        return refs;
    }();
    return order;
}

const ParameterInfo* ModelTree::find (ParameterRef ref) noexcept
{
    // indexOf gives a negative index for a ref that has no row, such as an unknown kind or a stage
    // the kind does not have.
    const auto index = ParameterTable::indexOf (ref);
    return index < 0 ? nullptr : &parameterTable[static_cast<size_t> (index)];
}

ModelTree::ModelTree (juce::AudioProcessor& owner, const HostValueTexts* texts)
    : juce::AudioProcessorValueTreeState (owner, &undoHistory, stateType, createParameterLayout (texts))
{
}

ModelTree::~ModelTree() = default;

namespace
{
/** The text and value functions of one parameter, for the JUCE parameter class's attributes. */
template <typename Attributes, typename Value>
Attributes hostTextAttributes (const HostValueTexts* texts, ParameterRef ref)
{
    // With no source, the default attributes leave JUCE's plain number texts in place.
    if (texts == nullptr)
        return {};

    return Attributes()
        .withStringFromValueFunction (
            [texts, ref] (Value value, int maximumLength)
            {
                const auto text = texts->getHostText (ref, static_cast<float> (value));
                // A maximumLength of zero or less means no limit; with 3, "632 Hz" becomes "632".
                return maximumLength > 0 ? text.substring (0, maximumLength) : text;
            })
        .withValueFromStringFunction (
            [texts, ref] (const juce::String& text)
            {
                const auto value = texts->getHostValue (ref, text);
                // getHostValue's float is converted to the parameter's own type: a bool is true
                // from 0.5 up, and an int is rounded, so 4.6 gives 5.
                if constexpr (std::is_same_v<Value, bool>)
                    return value >= 0.5f;
                else if constexpr (std::is_same_v<Value, int>)
                    return juce::roundToInt (value);
                else
                    return value;
            });
}
} // namespace

juce::AudioProcessorValueTreeState::ParameterLayout ModelTree::createParameterLayout (const HostValueTexts* texts)
{
    juce::AudioProcessorValueTreeState::ParameterLayout layout;

    for (const auto& row : parameterTable)
    {
        const juce::String id (row.id.data(), row.id.size());
        const juce::ParameterID versionedId { id, 0 };

        // Layers run from 1 to 12 with a default of 5, and a switch defaults to on. Continuous
        // parameters stay normalised from 0 to 1 in steps of 0.01; their physical units come only
        // from the host texts.
        switch (row.form)
        {
            case ParameterForm::layers:
                layout.add (std::make_unique<juce::AudioParameterInt> (
                    versionedId, id, minLayers, maxLayers, defaultLayers,
                    hostTextAttributes<juce::AudioParameterIntAttributes, int> (texts, row.ref())));
                break;
            case ParameterForm::toggle:
                layout.add (std::make_unique<juce::AudioParameterBool> (
                    versionedId, id, true,
                    hostTextAttributes<juce::AudioParameterBoolAttributes, bool> (texts, row.ref())));
                break;
            case ParameterForm::continuous:
                layout.add (std::make_unique<juce::AudioParameterFloat> (
                    versionedId, id, juce::NormalisableRange<float> (0.0f, 1.0f, continuousStep), continuousDefault,
                    hostTextAttributes<juce::AudioParameterFloatAttributes, float> (texts, row.ref())));
                break;
        }
    }

    return layout;
}

ParameterType ModelTree::getParameterType (const juce::String& kindName)
{
    return findKind (kindName.getCharPointer(), kindName.length());
}

ParameterType ModelTree::findKind (juce::String::CharPointerType text, int length) noexcept
{
    // Compares in place: parameter changes arrive on the audio thread, where nothing may allocate.
    for (int t = 0; t < numParameterTypes; ++t)
    {
        const auto name = ParameterTable::kindName (static_cast<ParameterType> (t));
        // The lengths must match before the characters are compared, so a kind name that is a
        // prefix of the text does not match, and the comparison is case-sensitive.
        if (static_cast<int> (name.size()) == length &&
            juce::CharacterFunctions::compareUpTo (text, juce::CharPointer_UTF8 (name.data()), length) == 0)
            return static_cast<ParameterType> (t);
    }
    return numParameterTypes;
}

juce::String ModelTree::getParameterID (ParameterType type, int stage)
{
    jassert (type >= 0 && type < numParameterTypes);
    // A type out of range asserts in debug builds; release builds clamp it, so the identifier
    // names the first or last kind.
    const auto name = ParameterTable::kindName (
        static_cast<ParameterType> (juce::jlimit (0, numParameterTypes - 1, static_cast<int> (type))));
    const juce::String id (name.data(), name.size());

    // Stage 0 gives "_a", any positive stage (3 as well as 1) gives "_b", and a negative stage
    // gives the bare kind name.
    if (stage == 0)
        return id + "_a";
    if (stage > 0)
        return id + "_b";
    return id;
}

ParameterRef ModelTree::resolve (const juce::String& parameterID) noexcept
{
    const auto underscore = parameterID.indexOfChar ('_');
    // The kind is the text before the first underscore. A trailing 'b' means stage 1, any other
    // ending means stage 0, and with no underscore the stage is -1.
    const auto stage = underscore < 0 ? -1 : (parameterID.endsWithChar ('b') ? 1 : 0);
    const auto kindLength = underscore < 0 ? parameterID.length() : underscore;
    return { findKind (parameterID.getCharPointer(), kindLength), stage };
}

bool ModelTree::isSwitch (ParameterType type) noexcept
{
    // The first row of the kind decides; a kind with no row is not a switch.
    for (const auto& row : parameterTable)
        if (row.type == type)
            return row.form == ParameterForm::toggle;
    return false;
}

void ModelTree::addParameterListeners (juce::AudioProcessorValueTreeState::Listener* listener)
{
    // Every host parameter gets the listener; removeParameterListeners must later be called with
    // the same pointer.
    for (const auto& ref : hostOrder())
        addParameterListener (getParameterID (ref.type, ref.stage), listener);
}

void ModelTree::removeParameterListeners (juce::AudioProcessorValueTreeState::Listener* listener)
{
    for (const auto& ref : hostOrder())
        removeParameterListener (getParameterID (ref.type, ref.stage), listener);
}
