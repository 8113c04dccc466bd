// The host state: the "VC2!" blob around the single-line "Tw10" state document.
#include "PluginProcessor.h"

#include <charconv>
#include <optional>

namespace
{
constexpr juce::uint32 blobMagic = 0x21324356; // "VC2!"
constexpr int blobHeaderSize = 8;
// A real state document is a couple of kilobytes; anything near this is not one of ours.
constexpr int maxDocumentBytes = 4 * 1024 * 1024;

std::unique_ptr<juce::XmlElement> parseStateDocument (const void* data, int sizeInBytes)
{
    if (data == nullptr || sizeInBytes <= blobHeaderSize)
        return nullptr;

    const auto* bytes = static_cast<const char*> (data);
    if (juce::ByteOrder::littleEndianInt (bytes) != blobMagic)
        return nullptr;

    const auto declaredLength = static_cast<int> (juce::ByteOrder::littleEndianInt (bytes + 4));
    if (declaredLength <= 0)
        return nullptr;

    // A length field that promises more than the data holds decodes only what is present.
    const auto length = juce::jmin (declaredLength, sizeInBytes - blobHeaderSize);
    if (length > maxDocumentBytes)
        return nullptr;

    const auto* text = bytes + blobHeaderSize;
    const auto numBytes = static_cast<size_t> (length);

    // The text ends at the first zero byte, as the reader of the blob format always did.
    const auto* terminator = static_cast<const char*> (std::memchr (text, 0, numBytes));
    const auto textBytes = terminator != nullptr ? static_cast<size_t> (terminator - text) : numBytes;

    if (!qmrk_gui::isSafeXmlText (text, textBytes))
        return nullptr;

    const juce::String document (juce::CharPointer_UTF8 (text), juce::CharPointer_UTF8 (text + textBytes));
    return juce::parseXML (document);
}

/** The parameter children as the parameter tree keeps them. */
const juce::Identifier parameterElement { "PARAM" };
const juce::Identifier parameterIdAttribute { "id" };
const juce::Identifier parameterValueAttribute { "value" };

void writeIdentity (juce::ValueTree& state)
{
    state.setProperty ("CompanyName", JucePlugin_Manufacturer, nullptr);
    state.setProperty ("ProductNameWithoutVersion", PluginProcessor::productNameWithoutVersion, nullptr);
    state.setProperty ("ProductVersion", JucePlugin_VersionString, nullptr);
}

/** A finite number spelled out in the whole text (blanks and a leading '+' aside), read without
    JUCE's parser: that one overflows an int on an exponent of ten digits or more. */
std::optional<double> readFiniteNumber (const juce::String& text)
{
    const auto bytes = text.trim().toStdString();
    const auto* begin = bytes.data();
    const auto* end = begin + bytes.size();

    if (begin != end && *begin == '+')
        ++begin;

    double value = 0.0;
    const auto [last, error] = std::from_chars (begin, end, value);

    if (error != std::errc() || last != end || !std::isfinite (value))
        return std::nullopt;

    return value;
}

/** Only finite numbers reach a parameter, and JUCE reads them back from the form it writes
    itself; a child with any other value falls back to the default. JUCE takes a parameter's value
    from any child whose "id" names it, whatever the child's tag. */
void dropUnusableValues (juce::XmlElement& root, const juce::AudioProcessorValueTreeState& parameters)
{
    for (auto* child : root.getChildIterator())
    {
        if (!child->hasAttribute ("value") || parameters.getParameter (child->getStringAttribute ("id")) == nullptr)
            continue;

        if (const auto value = readFiniteNumber (child->getStringAttribute ("value")))
            child->setAttribute ("value", *value);
        else
            child->removeAttribute ("value");
    }
}

} // namespace

void PluginProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    // A host thread must not touch the state tree while the message thread may be changing it,
    // nor wait for the message thread: it writes the published copy with the parameters' values.
    if (MessageThreadHandoff::isMessageThreadOrNone())
        getState (destData, true);
    else
        writeStateFromSnapshot (destData);
}

void PluginProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    if (data == nullptr || sizeInBytes <= 0)
        return;

    // The host's buffer is only valid during this call; the restore may run on the message thread.
    const juce::MemoryBlock blob (data, static_cast<size_t> (sizeInBytes));
    MessageThreadHandoff::run ([this, &blob] { restoreFromHost (blob); });
}

void PluginProcessor::restoreFromHost (const juce::MemoryBlock& blob)
{
    if (MessageThreadHandoff::isMessageThreadOrNone())
    {
        if (setState (blob.getData(), static_cast<int> (blob.getSize())))
            if (auto* d = display.load())
                d->showCurrentPreset();
        return;
    }

    // The message thread could not be had (it is most likely waiting for this one): the restore
    // goes ahead here and leaves the preset display, a component, to the message thread's timer.
    auto* shownOn = display.exchange (nullptr);
    setState (blob.getData(), static_cast<int> (blob.getSize()));
    display.store (shownOn);
    displayRefreshPending = true;
}

void PluginProcessor::getState (juce::MemoryBlock& destData, bool includePresetInfo)
{
    auto state = model.copyState();
    writeIdentity (state);

    if (includePresetInfo)
        presetManager.writePresetInfo (state);

    destData.reset();
    if (auto xml = state.createXml())
        copyXmlToBinary (*xml, destData);
}

void PluginProcessor::writeStateFromSnapshot (juce::MemoryBlock& destData) const
{
    auto state = snapshot.copyTree();

    // What copyState's flush would write: a parameter's value wherever it differs from the tree's.
    for (auto child : state)
    {
        if (!child.hasType (parameterElement))
            continue;

        if (auto* value = model.getRawParameterValue (child.getProperty (parameterIdAttribute).toString()))
        {
            const auto current = value->load();
            const auto* stored = child.getPropertyPointer (parameterValueAttribute);
            if (stored == nullptr || static_cast<float> (*stored) != current)
                child.setProperty (parameterValueAttribute, current, nullptr);
        }
    }

    writeIdentity (state);
    const auto loadedPreset = snapshot.getLoadedPreset();
    state.setProperty (qmrk_gui::PresetManager::loadedPresetProperty, loadedPreset, nullptr);
    state.setProperty (qmrk_gui::PresetManager::loadedPresetModifiedProperty, loadedPreset.isNotEmpty() && isModified(),
                       nullptr);

    destData.reset();
    if (auto xml = state.createXml())
        copyXmlToBinary (*xml, destData);
}

void PluginProcessor::publishSnapshot()
{
    snapshot.publishTree (model.copyState());
    publishPresetNames();
}

void PluginProcessor::publishPresetNames()
{
    publishedPresetId = presetManager.getCurrentId();
    publishedUserPreset = presetManager.getCurrentUserPreset();
    snapshot.publishPreset (presetManager.getLoadedPresetInfo(), currentProgramName());
}

bool PluginProcessor::setState (const void* data, int sizeInBytes)
{
    auto xml = parseStateDocument (data, sizeInBytes);
    // Any case of the root type is taken; compared directly, since hasTagName asserts on a case mismatch.
    if (xml == nullptr || !xml->getTagName().equalsIgnoreCase (model.state.getType().toString()))
        return false;

    dropUnusableValues (*xml, model);
    const auto newState = juce::ValueTree::fromXml (*xml);
    if (!newState.isValid())
        return false;

    model.replaceState (newState);

    // JUCE reports only the parameters whose value changed; the stages follow all of them.
    applyAllParameters();

    const auto loadedPreset = newState.getProperty (qmrk_gui::PresetManager::loadedPresetProperty).toString();
    if (loadedPreset.isNotEmpty())
        presetManager.restorePresetInfo (
            loadedPreset,
            static_cast<bool> (newState.getProperty (qmrk_gui::PresetManager::loadedPresetModifiedProperty, false)));

    publishSnapshot();
    return true;
}
