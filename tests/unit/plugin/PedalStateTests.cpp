/*
 * Checks that the pedal processor's parameters survive being saved to a block of bytes and read
 * back, and that a block which does not hold a proper state changes nothing. Most tests build an
 * XML state, wrap it in JUCE's binary form, hand it to setStateInformation and read the plain
 * parameter values afterwards. The rule they share is that a restore works as a whole: a refused
 * block leaves the current values alone, while an accepted one sets what it names and returns the
 * rest to defaults. The tests of refused blocks first move the processor to values that neither
 * the defaults nor the block would give.
 */
#include "pedal/plugin/PedalPluginProcessor.h"
#include "products/vornhale/VornhaleDefinition.h"

#include <gtest/gtest.h>

#include <clocale>
#include <string>

using namespace pedal;
using namespace vornhale;

namespace
{
// GoogleTest builds a new fixture for each test, so processor starts at its defaults: 0.5 for the
// five knobs, 0 for mode and 1 for active.
class PedalState : public testing::Test
{
protected:
    PedalPluginProcessor processor { makeVornhaleDefinition() };

    float plain (const char* id) { return processor.getParameterState().getRawParameterValue (id)->load(); }

    void setNormalised (const char* id, float normalised)
    {
        processor.getParameterState().getParameter (id)->setValueNotifyingHost (normalised);
    }

    // Takes the value in the parameter's own units, such as 2 for the last mode. The parameter may
    // still round it to its step, so values compared exactly afterwards should lie on one.
    void setPlain (const char* id, float value)
    {
        auto* parameter = processor.getParameterState().getParameter (id);
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
    }

    // A whole state of this processor with field at 0.9, under the given root name.
    juce::MemoryBlock stateBlockWithRoot (const juce::String& rootName)
    {
        // A second processor supplies the state, so building the block leaves the fixture's own
        // parameters untouched.
        PedalPluginProcessor source { makeVornhaleDefinition() };
        source.getParameterState().getParameter ("field")->setValueNotifyingHost (0.9f);
        auto xml = source.getParameterState().copyState().createXml();
        xml->setTagName (rootName);
        juce::MemoryBlock block;
        juce::AudioProcessor::copyXmlToBinary (*xml, block);
        return block;
    }

    // The binary form is a magic number, the text's length in bytes, the text and a closing zero.
    // Going through JUCE keeps that wrapping correct, so a refusal can be put down to the XML
    // inside.
    juce::MemoryBlock stateBlockFromXml (const juce::XmlElement& xml)
    {
        juce::MemoryBlock block;
        juce::AudioProcessor::copyXmlToBinary (xml, block);
        return block;
    }

    // Both values differ from their defaults, 0.5 and 0, and from the 0.9 that some blocks carry
    // for field. A block that is applied, applied in part or answered with a reset to defaults
    // therefore shows up in at least one of the two.
    void expectUnchangedAfterRestoring (const juce::MemoryBlock& block)
    {
        setPlain ("field", 0.3f);
        setPlain ("mode", 2.0f);
        processor.setStateInformation (block.getData(), (int) block.getSize());
        EXPECT_FLOAT_EQ (plain ("field"), 0.3f);
        EXPECT_FLOAT_EQ (plain ("mode"), 2.0f);
    }
};

TEST_F (PedalState, DefaultsRoundTripIntoASecondInstance)
{
    juce::MemoryBlock block;
    processor.getStateInformation (block);

    PedalPluginProcessor second { makeVornhaleDefinition() };
    // Moved off their defaults first, so the expectations below can hold for these two only if the
    // restore really wrote them.
    second.getParameterState().getParameter ("field")->setValueNotifyingHost (0.9f);
    second.getParameterState().getParameter ("active")->setValueNotifyingHost (0.0f);
    second.setStateInformation (block.getData(), (int) block.getSize());

    for (auto* id : { "field", "arc", "frequency", "resonance", "mix" })
        EXPECT_FLOAT_EQ (*second.getParameterState().getRawParameterValue (id), 0.5f) << id;
    EXPECT_FLOAT_EQ (*second.getParameterState().getRawParameterValue ("mode"), 0.0f);
    EXPECT_FLOAT_EQ (*second.getParameterState().getRawParameterValue ("active"), 1.0f);
}

TEST_F (PedalState, ChangedValuesRoundTrip)
{
    setPlain ("field", 0.8f);
    setPlain ("mode", 1.0f);
    setPlain ("active", 0.0f);
    juce::MemoryBlock block;
    processor.getStateInformation (block);

    const auto xml = juce::AudioProcessor::getXmlFromBinary (block.getData(), (int) block.getSize());
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getTagName(), "STATE");
    // One child for each parameter: five knobs, mode and active. A parameter added to the
    // definition changes this count.
    EXPECT_EQ (xml->getNumChildElements(), 7);

    PedalPluginProcessor second { makeVornhaleDefinition() };
    second.setStateInformation (block.getData(), (int) block.getSize());
    EXPECT_FLOAT_EQ (*second.getParameterState().getRawParameterValue ("field"), 0.8f);
    EXPECT_FLOAT_EQ (*second.getParameterState().getRawParameterValue ("mode"), 1.0f);
    EXPECT_FLOAT_EQ (*second.getParameterState().getRawParameterValue ("active"), 0.0f);
}

TEST_F (PedalState, ChangedValuesRoundTripUnderACommaDecimalLocale)
{
    // Some hosts set the C library's locale from the desktop's, and in a German one "0.8" is
    // not a number to strtod. The scripts/bootstrap set-up generates this locale.
    const std::string previous = std::setlocale (LC_NUMERIC, nullptr);
    // Null means the locale is not installed, and the old one then stays in force. Without a comma
    // locale the test would pass while proving nothing.
    ASSERT_NE (std::setlocale (LC_NUMERIC, "de_DE.UTF-8"), nullptr) << "run scripts/bootstrap to generate de_DE.UTF-8";
    ASSERT_EQ (*std::localeconv()->decimal_point, ',');

    setPlain ("field", 0.8f);
    juce::MemoryBlock block;
    // Saving and restoring both run under the comma locale, since either writing or reading the
    // number could go wrong there.
    processor.getStateInformation (block);

    PedalPluginProcessor second { makeVornhaleDefinition() };
    second.setStateInformation (block.getData(), (int) block.getSize());
    // The locale belongs to the whole process, so it is put back for the tests that follow. The
    // old name was copied into a string because a later setlocale call may overwrite the text it
    // returned.
    std::setlocale (LC_NUMERIC, previous.c_str());

    EXPECT_FLOAT_EQ (*second.getParameterState().getRawParameterValue ("field"), 0.8f);
}

TEST_F (PedalState, RootNameIsMatchedWithoutRegardToCase)
{
    const auto block = stateBlockWithRoot ("state");
    processor.setStateInformation (block.getData(), (int) block.getSize());
    EXPECT_FLOAT_EQ (plain ("field"), 0.9f);
}

TEST_F (PedalState, ForeignRootIsIgnored)
{
    // Apart from its root name this block is complete and would set field to 0.9, so the name
    // alone must cause the refusal.
    expectUnchangedAfterRestoring (stateBlockWithRoot ("OTHERPLUGIN"));
}

TEST_F (PedalState, DamagedBlocksAreIgnored)
{
    juce::MemoryBlock valid;
    processor.getStateInformation (valid);

    // Just the header: the magic number and a length, with no text behind them.
    juce::MemoryBlock eightBytes (valid.getData(), 8);
    juce::MemoryBlock noMagic (valid);
    static_cast<char*> (noMagic.getData())[0] ^= 0x5a;
    juce::MemoryBlock garbage (64);
    for (size_t i = 0; i < garbage.getSize(); ++i)
        garbage[i] = (char) (i * 37 + 11);
    // The header still gives the length of the whole text, though about half of it is gone.
    juce::MemoryBlock truncatedXml (valid.getData(), valid.getSize() / 2);

    for (const auto* block : { &eightBytes, &noMagic, &garbage, &truncatedXml })
        expectUnchangedAfterRestoring (*block);

    setPlain ("field", 0.3f);
    processor.setStateInformation (nullptr, 0);
    EXPECT_FLOAT_EQ (plain ("field"), 0.3f);
}

// The block is never trusted beyond what it proves: a restore either applies the stored values or
// keeps the current ones, whatever was cut off or garbled.
TEST_F (PedalState, TruncatedOrGarbledBlocksNeverYieldOtherValues)
{
    setPlain ("field", 0.8f);
    setPlain ("mode", 1.0f);
    juce::MemoryBlock stored;
    processor.getStateInformation (stored);

    const auto expectKeptOrRestored = [this] (const juce::MemoryBlock& block, const juce::String& description)
    {
        // Set again for every block, because the one before may have been accepted and left 0.8
        // and 1 behind.
        setPlain ("field", 0.3f);
        setPlain ("mode", 2.0f);
        processor.setStateInformation (block.getData(), (int) block.getSize());
        // Both parameters must tell the same story. Field at 0.8 with mode still at 2 would be a
        // half-applied state, and matches neither case.
        const bool kept = juce::approximatelyEqual (plain ("field"), 0.3f) && plain ("mode") == 2.0f;
        const bool restored = juce::approximatelyEqual (plain ("field"), 0.8f) && plain ("mode") == 1.0f;
        EXPECT_TRUE (kept || restored) << description << ": field " << plain ("field") << ", mode " << plain ("mode");
    };

    // Starts at an empty block and stops one byte short of the whole. Losing just the closing zero
    // costs no value, which is one reason a full restore is accepted too.
    for (size_t length = 0; length < stored.getSize(); ++length)
        expectKeptOrRestored (juce::MemoryBlock (stored.getData(), length), "truncated to " + juce::String ((int) length));

    for (size_t position = 0; position < stored.getSize(); ++position)
    {
        auto garbled = stored;
        // The exclusive or with a nonzero value changes the byte whatever it was. Each round
        // starts from a fresh copy, so exactly one byte is wrong at a time.
        garbled[position] = (char) (garbled[position] ^ 0xa5);
        expectKeptOrRestored (garbled, "byte " + juce::String ((int) position) + " flipped");
    }
}

TEST_F (PedalState, StatesNamingAParameterTwiceOrWithoutANumberAreIgnored)
{
    const auto whole = processor.getParameterState().copyState().createXml();

    auto twice = std::make_unique<juce::XmlElement> (*whole);
    // The copy has the same value as the first "mix", so it is the repeated name that is refused
    // and not a conflict of values. The parent element takes ownership of the new child.
    twice->addChildElement (new juce::XmlElement (*whole->getChildByAttribute ("id", "mix")));
    expectUnchangedAfterRestoring (stateBlockFromXml (*twice));

    // The last has an exponent past any double: JUCE's reader used to wrap it round to 0.5.
    for (const auto* value : { "0.9x", "", "  ", "-", "inf", "nan", "0,9", "0.5e4294967296" })
    {
        auto notANumber = std::make_unique<juce::XmlElement> (*whole);
        // Only field is spoilt; mode is still stored as 0. A restore that skipped the bad number
        // and applied the rest would move mode from 2 to 0 and fail.
        notANumber->getChildByAttribute ("id", "field")->setAttribute ("value", value);
        SCOPED_TRACE (std::string ("value \"") + value + "\"");
        expectUnchangedAfterRestoring (stateBlockFromXml (*notANumber));
    }
}

// What a project saved by a build with fewer controls holds: the named values are set, and every
// parameter the state does not name returns to its default, whatever it was before.
TEST_F (PedalState, StatesNamingSomeParametersSetThoseAndDefaultTheRest)
{
    for (const auto* rootName : { "STATE", "state" })
    {
        SCOPED_TRACE (rootName);
        // The state below does not name arc and mix, so they must come back from here to 0.5.
        // Active starts at 1 so that its 0 can come from the state alone.
        setPlain ("arc", 0.9f);
        setPlain ("mix", 0.1f);
        setPlain ("active", 1.0f);

        juce::XmlElement older (rootName);
        for (const auto& [id, value] : { std::pair { "field", "0.25" }, { "mode", "2" }, { "active", "0" } })
        {
            auto* param = older.createNewChildElement ("PARAM");
            param->setAttribute ("id", id);
            param->setAttribute ("value", value);
        }

        const auto block = stateBlockFromXml (older);
        processor.setStateInformation (block.getData(), (int) block.getSize());

        EXPECT_FLOAT_EQ (plain ("field"), 0.25f);
        EXPECT_FLOAT_EQ (plain ("mode"), 2.0f);
        EXPECT_FLOAT_EQ (plain ("active"), 0.0f);
        for (const auto* id : { "arc", "frequency", "resonance", "mix" })
            EXPECT_FLOAT_EQ (plain (id), 0.5f) << id;

        // The tree the parameter state now holds is of its own type, so it saves as every other does.
        EXPECT_EQ (processor.getParameterState().state.getType().toString(), "STATE");
    }
}

// A text cut short whose header was made to fit is refused. Cut inside the root's opening tag,
// JUCE's reader gives an empty root without a word, which would read as a state naming nothing.
TEST_F (PedalState, TextsCutShortAreIgnoredEvenWithAMatchingLength)
{
    // The XML declaration is left out so that the text opens with the root element, where the last
    // two cuts fall.
    const auto text = processor.getParameterState().copyState().createXml()->toString (
        juce::XmlElement::TextFormat().singleLine().withoutHeader());

    // In turn: every parameter whole but the root not closed, the last parameter's tag left open,
    // the root opened with nothing in it, and one character less, which leaves the root's own tag
    // unfinished.
    for (const auto cut : { text.lastIndexOf ("</STATE>"), text.lastIndexOf ("/>"), text.indexOf ("<PARAM"),
                            text.indexOf ("<PARAM") - 1 })
    {
        const auto shortened = text.substring (0, cut);
        SCOPED_TRACE (shortened.toStdString());
        juce::MemoryBlock block;
        // Both header words are little-endian on every machine. The length counts UTF-8 bytes,
        // without the closing zero that is appended with the text.
        const juce::uint32 header[] { juce::ByteOrder::swapIfBigEndian ((juce::uint32) 0x21324356),
                                      juce::ByteOrder::swapIfBigEndian ((juce::uint32) shortened.getNumBytesAsUTF8()) };
        block.append (header, sizeof (header));
        block.append (shortened.toRawUTF8(), shortened.getNumBytesAsUTF8() + 1);
        expectUnchangedAfterRestoring (block);
    }
}

// Texts that JUCE's XML reader cannot be trusted with: it reads past the end of the first two
// (a multi-byte character cut short), and loops for ever on the others. None reaches it.
TEST_F (PedalState, TextsThatWouldCrashOrHangTheReaderAreIgnored)
{
    const auto blockWithText = [] (const std::string& text)
    {
        juce::MemoryBlock block;
        const juce::uint32 header[] { juce::ByteOrder::swapIfBigEndian ((juce::uint32) 0x21324356),
                                      juce::ByteOrder::swapIfBigEndian ((juce::uint32) text.size()) };
        block.append (header, sizeof (header));
        block.append (text.data(), text.size() + 1);
        return block;
    };

    juce::String whole = processor.getParameterState().copyState().createXml()->toString (
        juce::XmlElement::TextFormat().singleLine());
    // The defaults are replaced so that a text which did get through would move field from 0.3 to
    // 0.9.
    const auto text = whole.replace ("0.5", "0.9").toStdString();

    // The bytes 0xd4 and 0xc3 each announce a two-byte character. Here an ordinary E follows the
    // first, and in the next line the closing zero follows the second.
    expectUnchangedAfterRestoring (blockWithText (text.substr (0, text.size() - 9) + "\xd4" + "E>"));
    expectUnchangedAfterRestoring (blockWithText (text.substr (0, text.size() - 1) + "\xc3"));
    // A processing instruction with loose text straight after it, placed in an otherwise whole
    // state. The line below is the same pattern in its shortest form.
    expectUnchangedAfterRestoring (blockWithText (juce::String (text).replace ("<PARAM id=\"arc\"", "<?pi?>x<PARAM id=\"arc\"").toStdString()));
    expectUnchangedAfterRestoring (blockWithText ("<STATE><?x?>a</STATE>"));
}

TEST_F (PedalState, UnknownExtraParametersAreTolerated)
{
    auto xml = processor.getParameterState().copyState().createXml();
    xml->getChildByAttribute ("id", "field")->setAttribute ("value", 0.9);
    // The reverse of a state with too few names: an unknown id is passed over, and the known
    // values beside it still apply.
    auto* extra = xml->createNewChildElement ("PARAM");
    extra->setAttribute ("id", "somethingnew");
    extra->setAttribute ("value", 0.2);

    const auto block = stateBlockFromXml (*xml);
    processor.setStateInformation (block.getData(), (int) block.getSize());
    EXPECT_FLOAT_EQ (plain ("field"), 0.9f);
}

TEST_F (PedalState, KnobValuesSnapToTheStep)
{
    setPlain ("field", 0.12345f);
    // The tolerance is far smaller than the 0.00045 that rounding removes, so an unrounded 0.12345
    // would fail.
    EXPECT_NEAR (plain ("field"), 0.123f, 1.0e-6f);
}

TEST_F (PedalState, NormalisedModeSelectsTheNearestChoice)
{
    // Three choices share the range from 0 to 1, so 0.5 times the last index, 2, gives 1. Ending
    // on 0 shows that the parameter also moves back down.
    setNormalised ("mode", 0.5f);
    EXPECT_FLOAT_EQ (plain ("mode"), 1.0f);
    setNormalised ("mode", 1.0f);
    EXPECT_FLOAT_EQ (plain ("mode"), 2.0f);
    setNormalised ("mode", 0.0f);
    EXPECT_FLOAT_EQ (plain ("mode"), 0.0f);
}

TEST_F (PedalState, ProgramStateIsTheWholeState)
{
    setPlain ("arc", 0.7f);
    juce::MemoryBlock program;
    processor.getCurrentProgramStateInformation (program);
    // Moved away in between, so the 0.7 can come only from the saved program.
    setPlain ("arc", 0.1f);
    processor.setCurrentProgramStateInformation (program.getData(), (int) program.getSize());
    EXPECT_FLOAT_EQ (plain ("arc"), 0.7f);
}
} // namespace
