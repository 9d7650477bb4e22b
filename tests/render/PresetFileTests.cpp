#include "PluginSession.h"
#include "pedal/plugin/PedalPresetFile.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

using namespace pedal;

// VST3 preset files read and written without a host: the meta-information written into a preset the
// plug-in saved, read back and replaced rather than doubled; a file written from a state alone
// (as the standalone app saves one) loaded by a VST3 host; and a damaged or foreign file read as
// nothing.
namespace
{
juce::MemoryBlock savedPreset()
{
    PluginSession session (PluginSession::resolveBundle ({}));
    session.apply ({ { "field", "0.25" }, { "mode", "2" } });
    return session.createPreset();
}

juce::StringPairArray attributes (std::initializer_list<std::pair<const char*, const char*>> pairs)
{
    juce::StringPairArray result;
    for (const auto& [key, value] : pairs)
        result.set (key, value);
    return result;
}

void setNumber (juce::MemoryBlock& bytes, size_t position, juce::uint64 value, size_t width)
{
    for (size_t byte = 0; byte < width; ++byte)
        bytes[position + byte] = static_cast<char> ((value >> (8 * byte)) & 0xff);
}

juce::StringPairArray attributesOf (const juce::MemoryBlock& file)
{
    const auto contents = PedalPresetFile::read (file);
    return contents.has_value() ? contents->attributes : juce::StringPairArray();
}

TEST (PresetFile, MetaInfoIsWrittenBesideTheStateAndReplacedNotDoubled)
{
    const auto plain = savedPreset();
    EXPECT_EQ (attributesOf (plain).size(), 0);

    const auto once = PedalPresetFile::withAttributes (plain, attributes ({ { "Name", "Quote \"&\" <Tag>" }, { "MusicalCategory", "Drive" } }));
    EXPECT_EQ (attributesOf (once)["Name"], "Quote \"&\" <Tag>");
    EXPECT_EQ (attributesOf (once)["MusicalCategory"], "Drive");

    const auto twice = PedalPresetFile::withAttributes (once, attributes ({ { "Name", "Renamed" } }));
    const auto reread = attributesOf (twice);
    EXPECT_EQ (reread.size(), 1);
    EXPECT_EQ (reread["Name"], "Renamed");

    // The plug-in's state is untouched: the file loads with the values it was saved with.
    PluginSession session (PluginSession::resolveBundle ({}));
    const auto file = juce::File::createTempFile (".vstpreset");
    ASSERT_TRUE (file.replaceWithData (twice.getData(), twice.getSize()));
    session.loadPreset (file);
    file.deleteFile();
    EXPECT_EQ (session.processor().getParameters()[0]->getValue(), 0.25f);
    EXPECT_EQ (session.processor().getParameters()[5]->getText (session.processor().getParameters()[5]->getValue(), 64), "Wardenclyffe");
}

// The class id a VST3 host writes for the plug-in (Ardour shows it too), which the standalone app
// writes into the presets it saves.
const juce::String classId = "ABCDEF019182FAEB42726B77566F726E";

TEST (PresetFile, AFileWrittenFromTheStateAloneLoadsInAVst3Host)
{
    const auto hostWritten = PedalPresetFile::read (savedPreset());
    ASSERT_TRUE (hostWritten.has_value());
    EXPECT_EQ (hostWritten->classId, classId);

    // The state as the plug-in itself gives it (as the app saves it): the VST3 wrapper stores it
    // followed by private data of its own, after the end of the plug-in's binary XML (a magic
    // number, the text's length, the text, a zero).
    PluginSession source (PluginSession::resolveBundle ({}));
    source.apply ({ { "arc", "0.125" }, { "mode", "0" }, { "active", "off" } });
    auto state = PedalPresetFile::read (source.createPreset())->state;
    const auto pluginStateSize = 8 + static_cast<size_t> (juce::ByteOrder::littleEndianInt (static_cast<const char*> (state.getData()) + 4)) + 1;
    ASSERT_LT (pluginStateSize, state.getSize());
    state.setSize (pluginStateSize);

    const auto bytes = PedalPresetFile::write (classId, state, attributes ({ { "Name", "Mine" } }));
    const auto reread = PedalPresetFile::read (bytes);
    ASSERT_TRUE (reread.has_value());
    EXPECT_EQ (reread->classId, classId);
    EXPECT_EQ (reread->attributes["Name"], "Mine");

    PluginSession host (PluginSession::resolveBundle ({}));
    host.apply ({ { "arc", "0.9" }, { "mode", "2" }, { "active", "on" } });
    const auto file = juce::File::createTempFile (".vstpreset");
    ASSERT_TRUE (file.replaceWithData (bytes.getData(), bytes.getSize()));
    host.loadPreset (file);
    file.deleteFile();
    for (int index = 0; index < source.processor().getParameters().size(); ++index)
        EXPECT_EQ (host.processor().getParameters()[index]->getValue(), source.processor().getParameters()[index]->getValue()) << index;
}

TEST (PresetFile, DamagedOrForeignFilesReadAsNothing)
{
    const auto good = PedalPresetFile::withAttributes (savedPreset(), attributes ({ { "Name", "Fine" } }));
    // The chunk list's place, as the header gives it: after "VST3", the version and the class id.
    size_t listOffset = 0;
    for (size_t byte = 0; byte < 8; ++byte)
        listOffset |= static_cast<size_t> (static_cast<juce::uint8> (good[40 + byte])) << (8 * byte);

    struct Damage
    {
        const char* what;
        std::function<void (juce::MemoryBlock&)> apply;
    };
    const Damage damages[] = {
        { "empty", [] (auto& bytes) { bytes.reset(); } },
        { "cut inside the header", [] (auto& bytes) { bytes.setSize (20); } },
        { "another format's magic", [] (auto& bytes) { bytes[0] = 'R'; } },
        { "list offset past the end", [] (auto& bytes) { setNumber (bytes, 40, bytes.getSize() + 100, 8); } },
        { "list offset at the header", [] (auto& bytes) { setNumber (bytes, 40, 0, 8); } },
        { "a chunk count far too large", [listOffset] (auto& bytes) { setNumber (bytes, listOffset + 4, 0x7fffffff, 4); } },
        { "a chunk running past the list", [listOffset] (auto& bytes) { setNumber (bytes, listOffset + 8 + 12, 1u << 30, 8); } },
        { "cut inside the list", [listOffset] (auto& bytes) { bytes.setSize (listOffset + 20); } },
        { "a chunk id that is not text", [listOffset] (auto& bytes) { bytes[listOffset + 8 + 1] = '\0'; } },
    };

    ASSERT_EQ (attributesOf (good)["Name"], "Fine");
    for (const auto& damage : damages)
    {
        SCOPED_TRACE (damage.what);
        auto bytes = good;
        damage.apply (bytes);
        EXPECT_FALSE (PedalPresetFile::read (bytes).has_value());
        EXPECT_THROW (PedalPresetFile::withAttributes (bytes, attributes ({ { "Name", "x" } })), std::invalid_argument);
    }

    // Whole, but without the plug-in's state among its chunks: nothing to load.
    auto withoutState = good;
    ASSERT_EQ (juce::String (static_cast<const char*> (good.getData()) + listOffset + 8, 4), "Comp");
    withoutState[listOffset + 8] = 'X';
    EXPECT_FALSE (PedalPresetFile::read (withoutState).has_value());
}
} // namespace
