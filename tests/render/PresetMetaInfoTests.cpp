/*
 * Takes a preset saved by a running plug-in session, writes attributes into it and checks both
 * what is read back and that the file still loads with its parameter values. The damage test then
 * edits a good preset in memory, one fault per copy. For each copy, reading must give an empty
 * set, while writing must throw std::invalid_argument.
 */
#include "PluginSession.h"
#include "PresetMetaInfo.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

// The meta-information chunk of VST3 preset files: written into a preset the plug-in saved, read
// back, replaced rather than doubled, and a damaged or foreign file read as having none.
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

// Overwrites width bytes in place, lowest byte first, the same order in which the damage test
// reads the list offset. The block does not grow, so position + width must lie inside it. For
// example, 0x7fffffff with width 4 becomes ff ff ff 7f.
void setNumber (juce::MemoryBlock& bytes, size_t position, juce::uint64 value, size_t width)
{
    for (size_t byte = 0; byte < width; ++byte)
        bytes[position + byte] = static_cast<char> ((value >> (8 * byte)) & 0xff);
}

TEST (PresetMetaInfo, IsWrittenBesideTheStateAndReplacedNotDoubled)
{
    const auto plain = savedPreset();
    EXPECT_EQ (PresetMetaInfo::attributesOf (plain).size(), 0);

    const auto once = PresetMetaInfo::withAttributes (plain, attributes ({ { "Name", "Quote \"&\" <Tag>" }, { "MusicalCategory", "Drive" } }));
    EXPECT_EQ (PresetMetaInfo::attributesOf (once)["Name"], "Quote \"&\" <Tag>");
    EXPECT_EQ (PresetMetaInfo::attributesOf (once)["MusicalCategory"], "Drive");

    // The second write names only "Name". "MusicalCategory" must therefore disappear, which is why
    // one attribute is expected below and not two.
    const auto twice = PresetMetaInfo::withAttributes (once, attributes ({ { "Name", "Renamed" } }));
    const auto reread = PresetMetaInfo::attributesOf (twice);
    EXPECT_EQ (reread.size(), 1);
    EXPECT_EQ (reread["Name"], "Renamed");

    // The plug-in's state is untouched: the file loads with the values it was saved with.
    PluginSession session (PluginSession::resolveBundle ({}));
    const auto file = juce::File::createTempFile (".vstpreset");
    ASSERT_TRUE (file.replaceWithData (twice.getData(), twice.getSize()));
    session.loadPreset (file);
    file.deleteFile();
    // 0.25 has an exact binary form, so the comparison needs no tolerance.
    EXPECT_EQ (session.processor().getParameters()[0]->getValue(), 0.25f);
    EXPECT_EQ (session.processor().getParameters()[5]->getText (session.processor().getParameters()[5]->getValue(), 64), "Wardenclyffe");
}

TEST (PresetMetaInfo, DamagedOrForeignFilesReadAsHavingNone)
{
    const auto good = PresetMetaInfo::withAttributes (savedPreset(), attributes ({ { "Name", "Fine" } }));
    // The chunk list's place, as the header gives it: after "VST3", the version and the class id.
    size_t listOffset = 0;
    // Each byte goes through uint8 first: a char of 0x80 or above may be negative, and widening it
    // would set all the higher bits of the offset.
    for (size_t byte = 0; byte < 8; ++byte)
        listOffset |= static_cast<size_t> (static_cast<juce::uint8> (good[40 + byte])) << (8 * byte);

    struct Damage
    {
        const char* what;
        std::function<void (juce::MemoryBlock&)> apply;
    };
    // From the list's start, 4 bytes of id come before the count and 8 before the first entry. In
    // an entry, 4 bytes of id and 8 of offset come before the size, hence listOffset + 8 + 12.
    const Damage damages[] = {
        { "empty", [] (auto& bytes) { bytes.reset(); } },
        { "cut inside the header", [] (auto& bytes) { bytes.setSize (20); } },
        { "another format's magic", [] (auto& bytes) { bytes[0] = 'R'; } },
        { "list offset past the end", [] (auto& bytes) { setNumber (bytes, 40, bytes.getSize() + 100, 8); } },
        { "list offset at the header", [] (auto& bytes) { setNumber (bytes, 40, 0, 8); } },
        { "a chunk count far too large", [listOffset] (auto& bytes) { setNumber (bytes, listOffset + 4, 0x7fffffff, 4); } },
        { "a chunk running past the list", [listOffset] (auto& bytes) { setNumber (bytes, listOffset + 8 + 12, 1u << 30, 8); } },
        { "cut inside the list", [listOffset] (auto& bytes) { bytes.setSize (listOffset + 20); } },
    };

    // If the undamaged file did not read, the empty results below would prove nothing.
    ASSERT_EQ (PresetMetaInfo::attributesOf (good)["Name"], "Fine");
    for (const auto& damage : damages)
    {
        SCOPED_TRACE (damage.what);
        auto bytes = good;
        damage.apply (bytes);
        EXPECT_EQ (PresetMetaInfo::attributesOf (bytes).size(), 0);
        EXPECT_THROW (PresetMetaInfo::withAttributes (bytes, attributes ({ { "Name", "x" } })), std::invalid_argument);
    }
}
} // namespace
