/*
 * Checks the processor's host state format and how it treats blobs from outside. The format is a
 * four-byte magic, a little-endian byte count, a single-line XML document and a trailing zero
 * byte. blobOf and rawBlobOf build such blobs from a juce::String or from raw bytes, documentWith
 * and documentCarrying build the XML, and parameterValues snapshots every parameter so that a
 * refused blob can be shown to change nothing. The tests cover round trips into fresh instances,
 * refusal of malformed headers, XML and UTF-8, tolerance of root case and overstated lengths, and
 * per-value fallback to defaults, through both setState and loadState.
 */
#include "ProcessorFixtures.h"
#include "ProcessorInspector.h"

#include <Utf8Cases.h>

using namespace tw::test;

namespace
{
// Writes the header with the UTF-8 byte count of the text, then the text and a zero byte. The
// count leaves out the zero, so a 20-byte text makes a 29-byte blob.
juce::MemoryBlock blobOf (const juce::String& xmlText)
{
    juce::MemoryBlock blob;
    juce::MemoryOutputStream out (blob, false);
    out.writeInt (0x21324356);
    out.writeInt (static_cast<int> (xmlText.getNumBytesAsUTF8()));
    out << xmlText;
    out.writeByte (0);
    return blob;
}

juce::String documentWith (const juce::String& root, const juce::String& children)
{
    // Prefixes an XML declaration and wraps the children in a root with the given tag name;
    // neither argument is escaped.
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?> <" + root + ">" + children + "</" + root + ">";
}

std::vector<float> parameterValues (PluginProcessor& p)
{
    // Normalised values in getParameters() order, compared as a whole to detect any change.
    std::vector<float> values;
    for (auto* param : p.getParameters())
        values.push_back (param->getValue());
    return values;
}

class HostStateTest : public ::testing::Test
{
protected:
    // Built before processor and destroyed after it.
    IsolatedHome home;
    PluginProcessor processor;
};
} // namespace

TEST_F (HostStateTest, BlobHasTheHeaderLengthAndSingleLineDocument)
{
    juce::MemoryBlock blob;
    processor.getStateInformation (blob);
    ASSERT_GT (blob.getSize(), 9u);

    const auto* bytes = static_cast<const char*> (blob.getData());
    EXPECT_EQ (juce::String (bytes, 4), "VC2!");
    // The blob is 4 magic bytes, 4 length bytes, the text and one zero byte, so the length must
    // equal size − 9.
    const auto length = juce::ByteOrder::littleEndianInt (bytes + 4);
    EXPECT_EQ (length, blob.getSize() - 9);
    EXPECT_EQ (bytes[blob.getSize() - 1], 0);

    const juce::String text (juce::CharPointer_UTF8 (bytes + 8), juce::CharPointer_UTF8 (bytes + 8 + length));
    EXPECT_TRUE (text.startsWith ("<?xml"));
    // No carriage return or line feed may appear, because the document is written on one line.
    EXPECT_FALSE (text.containsAnyOf ("\r\n"));

    auto xml = juce::parseXML (text);
    ASSERT_NE (xml, nullptr);
    EXPECT_TRUE (xml->hasTagName ("Tw10"));
    EXPECT_EQ (xml->getStringAttribute ("CompanyName"), "Quillmark");
    EXPECT_EQ (xml->getStringAttribute ("ProductNameWithoutVersion"), "Tanglewave");
    EXPECT_EQ (xml->getStringAttribute ("ProductVersion"), "1.0.1");
    // One child element per parameter.
    EXPECT_EQ (xml->getNumChildElements(), ModelTree::numParameters);
}

TEST_F (HostStateTest, PresetAttributesAreWrittenOnlyWithPresetInformation)
{
    juce::MemoryBlock withInfo, withoutInfo;
    // The second argument decides whether the loaded preset's name and modified flag are written
    // as root attributes.
    processor.getState (withInfo, true);
    processor.getState (withoutInfo, false);

    auto with = juce::AudioProcessor::getXmlFromBinary (withInfo.getData(), static_cast<int> (withInfo.getSize()));
    auto without =
        juce::AudioProcessor::getXmlFromBinary (withoutInfo.getData(), static_cast<int> (withoutInfo.getSize()));
    ASSERT_NE (with, nullptr);
    ASSERT_NE (without, nullptr);
    EXPECT_TRUE (with->hasAttribute ("LoadedPreset"));
    EXPECT_TRUE (with->hasAttribute ("LoadedPresetModified"));
    EXPECT_FALSE (without->hasAttribute ("LoadedPreset"));
    EXPECT_FALSE (without->hasAttribute ("LoadedPresetModified"));
}

TEST_F (HostStateTest, RoundTripRestoresEveryParameterInAFreshInstance)
{
    // A fixed seed gives the same random values on every run.
    juce::Random random (7);
    for (auto* param : processor.getParameters())
        param->setValueNotifyingHost (random.nextFloat());

    juce::MemoryBlock blob;
    processor.getStateInformation (blob);

    PluginProcessor fresh;
    // An undoable change is made on the fresh instance before the restore; canUndo must be false
    // afterwards, so restoring clears that history.
    fresh.getModel().getUndoManager().beginNewTransaction();
    fresh.getParameters()[0]->setValueNotifyingHost (0.123f);
    fresh.setStateInformation (blob.getData(), static_cast<int> (blob.getSize()));

    for (int i = 0; i < processor.getParameters().size(); ++i)
        EXPECT_EQ (fresh.getParameters()[i]->getCurrentValueAsText(),
                   processor.getParameters()[i]->getCurrentValueAsText())
            << "parameter " << i;
    EXPECT_FALSE (fresh.getModel().getUndoManager().canUndo());
}

// JUCE reports only changed values; a parameter that ends where it started must still drive its stage.
TEST_F (HostStateTest, RestoredStateSoundsIdenticalToTheSavedInstance)
{
    setParameter (processor, "DriverDelay", 0.5f);
    setParameter (processor, "DriverDelay", 0.7f);
    setParameter (processor, "DriverDelay", 0.5f);

    juce::MemoryBlock blob;
    processor.getStateInformation (blob);

    PluginProcessor fresh;
    ASSERT_TRUE (fresh.setState (blob.getData(), static_cast<int> (blob.getSize())));
    // 5 + 95·0.5 = 52.5 ms is the delay the restored instance must hold.
    EXPECT_FLOAT_EQ (ProcessorInspector::driver (fresh).delay.getValue (false), 52.5f);

    // Both instances are prepared the same way and fed copies of the same half second, so every
    // sample must match exactly.
    for (auto* p : { &processor, &fresh })
        p->prepareToPlay (44100.0, 512);
    auto a = makeTestSignal (2, 22050, 44100.0);
    auto b = a;
    processInBlocks (processor, a, 512);
    processInBlocks (fresh, b, 512);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < a.getNumSamples(); ++i)
            ASSERT_EQ (a.getSample (ch, i), b.getSample (ch, i)) << ch << ":" << i;
}

TEST_F (HostStateTest, UnusableBlobsAreRefusedAndChangeNothing)
{
    setParameter (processor, "Mix", 0.3f);
    // A new transaction makes the 0.31 change undoable; each refusal must leave that history in
    // place as well as the values.
    processor.getModel().getUndoManager().beginNewTransaction();
    setParameter (processor, "Mix", 0.31f);
    const auto before = parameterValues (processor);

    juce::MemoryBlock valid;
    processor.getStateInformation (valid);

    // Copies the blob and overwrites its length field with the raw bytes of length.
    auto withLength = [] (juce::MemoryBlock blob, juce::uint32 length)
    {
        juce::ByteOrder::littleEndianInt (static_cast<char*> (blob.getData()) + 4);
        std::memcpy (static_cast<char*> (blob.getData()) + 4, &length, 4);
        return blob;
    };
    // 100000 nested open tags for the deep nesting case.
    auto nested = juce::String();
    for (int i = 0; i < 100000; ++i)
        nested << "<a>";

    struct Case
    {
        const char* what;
        juce::MemoryBlock blob;
    };
    // "eight bytes" has a header but no text, 0x80000000 read as a signed count is negative,
    // "invalid utf-8" goes through juce::String, and "raw invalid utf-8" bypasses it.
    const Case cases[] = {
        { "empty", {} },
        { "eight bytes", juce::MemoryBlock (valid.getData(), 8) },
        { "wrong magic",
          [&]
          {
              auto b = valid;
              static_cast<char*> (b.getData())[0] = 'X';
              return b;
          }() },
        { "zero length", withLength (valid, 0) },
        { "negative length", withLength (valid, 0x80000000u) },
        { "not xml", blobOf ("this is not xml at all") },
        { "other root", blobOf (documentWith ("Other", "<PARAM id=\"Mix\" value=\"1\"/>")) },
        { "invalid utf-8", blobOf (juce::String (juce::CharPointer_UTF8 ("<Tw10 a=\"\xff\xfe\"/>"))) },
        { "raw invalid utf-8",
          []
          {
              juce::MemoryBlock b = blobOf ("<Tw10 a=\"xx\"/>");
              // Offset 18 is the second x: the 8 header bytes come first, then '<Tw10 a="' takes
              // offsets 8 to 16.
              static_cast<char*> (b.getData())[18] = '\xff';
              return b;
          }() },
        { "deep nesting", blobOf ("<Tw10>" + nested) },
        { "entity expansion", blobOf ("<!DOCTYPE Tw10 [<!ENTITY a \"aaaa\">]><Tw10 x=\"&a;\"/>") },
        // JUCE's parser never returns from a processing instruction followed by text in an element.
        { "processing instruction in the document",
          blobOf ("<?xml version=\"1.0\"?><Tw10><?p?>T<PARAM id=\"Mix\" value=\"1\"/></Tw10>") },
    };

    for (const auto& c : cases)
    {
        EXPECT_FALSE (processor.setState (c.blob.getData(), static_cast<int> (c.blob.getSize()))) << c.what;
        EXPECT_EQ (parameterValues (processor), before) << c.what;
        EXPECT_TRUE (processor.getModel().getUndoManager().canUndo()) << c.what;
    }
    // A null pointer with a non-zero size is refused as well.
    EXPECT_FALSE (processor.setState (nullptr, 100));
}

TEST_F (HostStateTest, AcceptsTheRootTagInAnyCaseAndLengthsThatOverstate)
{
    // A lower-case tw10 root is accepted.
    auto blob = blobOf (documentWith ("tw10", "<PARAM id=\"Mix\" value=\"0.25\"/>"));
    EXPECT_TRUE (processor.setState (blob.getData(), static_cast<int> (blob.getSize())));
    EXPECT_FLOAT_EQ (processor.getModel().getRawParameterValue ("Mix")->load(), 0.25f);

    auto overstated = blobOf (documentWith ("Tw10", "<PARAM id=\"Mix\" value=\"0.75\"/>"));
    // 0x7fffffff is far beyond the blob's size, yet the document is still read.
    const juce::uint32 hugeLength = 0x7fffffff;
    std::memcpy (static_cast<char*> (overstated.getData()) + 4, &hugeLength, 4);
    EXPECT_TRUE (processor.setState (overstated.getData(), static_cast<int> (overstated.getSize())));
    EXPECT_FLOAT_EQ (processor.getModel().getRawParameterValue ("Mix")->load(), 0.75f);
}

TEST_F (HostStateTest, MissingBadOrDuplicateParamsFallBackSafely)
{
    setParameter (processor, "DriverFeedback", 0.9f);
    // One child per fallback case: NaN, infinity, an out-of-range layer count, a duplicated id, an
    // unknown id and an unknown tag. DriverFeedback, set to 0.9 above, has no child at all.
    auto blob =
        blobOf (documentWith ("Tw10", "<PARAM id=\"Mix\" value=\"nan\"/>"
                                      "<PARAM id=\"OutputGain\" value=\"inf\"/>"
                                      "<PARAM id=\"PLayers\" value=\"400\"/>"
                                      "<PARAM id=\"CDepth_a\" value=\"0.1\"/><PARAM id=\"CDepth_a\" value=\"0.2\"/>"
                                      "<PARAM id=\"NoSuchThing\" value=\"1\"/><OTHER/>"));
    ASSERT_TRUE (processor.setState (blob.getData(), static_cast<int> (blob.getSize())));

    auto raw = [this] (const char* id) { return processor.getModel().getRawParameterValue (id)->load(); };
    EXPECT_FLOAT_EQ (raw ("DriverFeedback"), 0.5f); // no child: default
    EXPECT_FLOAT_EQ (raw ("Mix"), 0.5f);            // not a number: default
    EXPECT_FLOAT_EQ (raw ("OutputGain"), 0.5f);
    EXPECT_FLOAT_EQ (raw ("PLayers"), 12.0f); // clamped
    EXPECT_TRUE (std::isfinite (ProcessorInspector::mixer (processor).mix.getValue (false)));
    EXPECT_TRUE (std::isfinite (ProcessorInspector::output (processor).gain.getValue (false)));
    const auto depth = raw ("CDepth_a");
    // With a duplicated id either value may win; the test only requires one of the two.
    EXPECT_TRUE (std::abs (depth - 0.1f) < 1.0e-6f || std::abs (depth - 0.2f) < 1.0e-6f) << depth;
}

// JUCE's number parser overflows an int on a ten-digit exponent (found by the fuzzer); values
// are read strictly instead, and anything but a whole finite number falls back to the default.
TEST_F (HostStateTest, ParameterValuesAreReadAsWholeFiniteNumbers)
{
    const struct
    {
        const char* text;
        float expected;
    } cases[] = {
        { "0.25", 0.25f },
        { " 0.25 ", 0.25f },
        { "+0.25", 0.25f },
        { "2.5e-1", 0.25f },
        { "25E-2", 0.25f },
        { "0.39999e99761581421", 0.5f },
        { "1e-99761581421", 0.5f },
        { "1e400", 0.5f },
        { "0.25abc", 0.5f },
        { "abc", 0.5f },
        { "", 0.5f },
        { "-nan", 0.5f },
        { "infinity", 0.5f },
    };

    // JUCE takes the value from any child whose id names the parameter, whatever its tag.
    for (const auto* tag : { "PARAM", "Other" })
        for (const auto& c : cases)
        {
            // Mix is moved to 0.8 first, so a fallback shows as the 0.5 default and not as a
            // leftover value.
            setParameter (processor, "Mix", 0.8f);
            const auto blob = blobOf (documentWith ("Tw10", "<" + juce::String (tag) + " id=\"Mix\" value=\"" +
                                                                juce::String (c.text) + "\"/>"));
            ASSERT_TRUE (processor.setState (blob.getData(), static_cast<int> (blob.getSize()))) << tag << c.text;
            EXPECT_FLOAT_EQ (processor.getModel().getRawParameterValue ("Mix")->load(), c.expected) << tag << c.text;
        }
}

namespace
{
/** A state blob built from raw bytes, so that malformed text never passes through a juce::String. */
juce::MemoryBlock rawBlobOf (const std::string& document)
{
    juce::MemoryBlock blob;
    juce::MemoryOutputStream out (blob, false);
    out.writeInt (0x21324356);
    // The count is the string's byte size, and the bytes are written unchanged.
    out.writeInt (static_cast<int> (document.size()));
    out.write (document.data(), document.size());
    out.writeByte (0);
    return blob;
}

/** A document that would set Mix to 0.9, with the bytes in the root's attribute and in a text
    node after the XML declaration. */
std::string documentCarrying (const std::string& bytes)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Tw10 Note=\"" + bytes + "\"><PARAM id=\"Mix\" value=\"0.9\"/>" +
           bytes + "</Tw10>";
}
} // namespace

// Overlong forms and the like once passed JUCE's check and were copied past the end of String
// buffers; none of them may reach a String now, whether from the host or from a preset file.
TEST_F (HostStateTest, TextThatIsNotWellFormedUtf8IsRefusedFromTheHostAndFromPresetFiles)
{
    setParameter (processor, "Mix", 0.3f);
    processor.getModel().getUndoManager().beginNewTransaction();
    setParameter (processor, "Mix", 0.31f);
    const auto before = parameterValues (processor);

    for (const auto& c : utf8Cases())
    {
        if (c.wellFormed)
            continue;

        // Each malformed case is tried through setState, then as preset data through loadState,
        // both undoable and not.
        const auto blob = rawBlobOf (documentCarrying (c.bytes));
        EXPECT_FALSE (processor.setState (blob.getData(), static_cast<int> (blob.getSize()))) << c.what;
        EXPECT_EQ (parameterValues (processor), before) << c.what;

        // The preset data for loadState is made from the same blob with scramblePresetData and
        // PluginProcessor::presetShift.
        const auto preset = qmrk_gui::scramblePresetData (blob, PluginProcessor::presetShift);
        for (const auto undoable : { false, true })
        {
            EXPECT_FALSE (processor.loadState (preset, undoable)) << c.what;
            EXPECT_EQ (parameterValues (processor), before) << c.what;
        }
        // No refusal may clear the undo history that was set up before the loop.
        EXPECT_TRUE (processor.getModel().getUndoManager().canUndo()) << c.what;
    }
}

TEST_F (HostStateTest, WellFormedTextOfEveryLengthIsTakenFromTheHostAndFromPresetFiles)
{
    auto mix = [this] { return processor.getModel().getRawParameterValue ("Mix")->load(); };

    for (const auto& c : utf8Cases())
    {
        if (!c.wellFormed)
            continue;

        const auto blob = rawBlobOf (documentCarrying (c.bytes));
        // Mix is reset to 0.2 before each load, so 0.9 can only come from the document.
        setParameter (processor, "Mix", 0.2f);
        ASSERT_TRUE (processor.setState (blob.getData(), static_cast<int> (blob.getSize()))) << c.what;
        EXPECT_FLOAT_EQ (mix(), 0.9f) << c.what;
        // The Note attribute must come back as exactly the decoded bytes, whatever their length.
        EXPECT_EQ (processor.getModel().state.getProperty ("Note").toString(),
                   juce::String::fromUTF8 (c.bytes.data(), static_cast<int> (c.bytes.size())))
            << c.what;

        setParameter (processor, "Mix", 0.2f);
        ASSERT_TRUE (processor.loadState (qmrk_gui::scramblePresetData (blob, PluginProcessor::presetShift), true))
            << c.what;
        EXPECT_FLOAT_EQ (mix(), 0.9f) << c.what;
    }
}

// The text ends at the first zero byte, as it always did: what follows it is never decoded.
TEST_F (HostStateTest, BytesAfterTheFirstZeroAreIgnored)
{
    const std::string document = "<Tw10><PARAM id=\"Mix\" value=\"0.75\"/></Tw10>";
    // The length field also counts the five bytes after the zero, malformed ones included, and
    // setState must still succeed.
    const auto blob = rawBlobOf (document + std::string ("\0\xe0\x89\x9e\xff", 5));
    ASSERT_TRUE (processor.setState (blob.getData(), static_cast<int> (blob.getSize())));
    EXPECT_FLOAT_EQ (processor.getModel().getRawParameterValue ("Mix")->load(), 0.75f);
}
