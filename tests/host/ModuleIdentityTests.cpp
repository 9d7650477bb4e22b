/*
 * Loads the built VST3 module and checks its factory's vendor data, its class list and the answer
 * of its compatibility class against fixed values. The fixture opens the module anew for each test
 * and hands out the factory it exports. Each test asks that factory directly, and the class IDs it
 * returns are turned into 32-bit words so that they compare with readable constants.
 */
#include "../common/BundleUnderTest.h"
#include "Vst3SdkHost.h"

#include <juce_audio_processors/format_types/VST3_SDK/pluginterfaces/base/ibstream.h>
#include <juce_audio_processors/format_types/VST3_SDK/pluginterfaces/base/iplugincompatibility.h>
#include <juce_audio_processors/format_types/VST3_SDK/pluginterfaces/base/ipluginbase.h>
#include <juce_audio_processors/format_types/VST3_SDK/pluginterfaces/vst/ivstaudioprocessor.h>

#include <gtest/gtest.h>

#include <array>
#include <string>

// What a host reads from the module before it creates any instance, read here the way a host
// does: straight through the module's exported factory, without JUCE in between.
namespace
{
using namespace Steinberg;

// A VST3 class ID is four 32-bit words; a four-character code's first character is its most
// significant byte.
std::array<uint32, 4> classIdWords (const TUID id)
{
    // The words must start at zero, since each byte is shifted in from the right: AB, CD, EF, 01
    // become 0xABCDEF01. The cast to unsigned char keeps a byte above 0x7F from being
    // sign-extended and setting all the bits above it.
    std::array<uint32, 4> words {};
    for (size_t word = 0; word < 4; ++word)
        for (size_t byte = 0; byte < 4; ++byte)
            words[word] = (words[word] << 8) | static_cast<unsigned char> (id[word * 4 + byte]);
    return words;
}

// The array reference of five takes exactly four characters and the closing null, so a code of
// another length does not compile. "Vorn" gives 0x566F726E.
constexpr uint32 fourCharacterCode (const char (&code)[5])
{
    return (uint32 (uint8 (code[0])) << 24) | (uint32 (uint8 (code[1])) << 16) | (uint32 (uint8 (code[2])) << 8)
           | uint32 (uint8 (code[3]));
}

class BuiltModule : public testing::Test
{
protected:
    // Declared before the factory pointer, which is initialised from it. The module keeps
    // ownership and releases the factory when it is destroyed, so no test may release it.
    sdk_host::Vst3Module module { VORNHALE_UNDER_TEST (VST3) };
    IPluginFactory* const factory = &module.pluginFactory();
};

TEST_F (BuiltModule, FactoryInfo)
{
    PFactoryInfo info {};
    ASSERT_EQ (factory->getFactoryInfo (&info), kResultOk);
    EXPECT_STREQ (info.vendor, "Brackwell Audio");
    EXPECT_STREQ (info.url, "");
    EXPECT_STREQ (info.email, "");
    EXPECT_EQ (info.flags, PFactoryInfo::kUnicode);
}

TEST_F (BuiltModule, ThreeClassesInOrder)
{
    IPluginFactory2* factory2 = nullptr;
    ASSERT_EQ (factory->queryInterface (IPluginFactory2_iid, reinterpret_cast<void**> (&factory2)), kResultOk);
    ASSERT_NE (factory2, nullptr);
    // An assertion that stops the test, because the loop below reads exactly three entries.
    ASSERT_EQ (factory2->countClasses(), 3);

    struct Expected { const char* category; const char* subCategories; uint32 secondWord; };
    const Expected expected[] { { "Audio Module Class", "Fx|Distortion", 0x9182FAEB },
                                { "Component Controller Class", "Fx|Distortion", 0x1234ABCD },
                                { "Plugin Compatibility Class", "", 0xC0DEF00D } };

    for (int32 index = 0; index < 3; ++index)
    {
        SCOPED_TRACE (index);
        PClassInfo2 info {};
        ASSERT_EQ (factory2->getClassInfo2 (index, &info), kResultOk);
        EXPECT_STREQ (info.category, expected[index].category);
        EXPECT_STREQ (info.subCategories, expected[index].subCategories);
        EXPECT_STREQ (info.name, "Vornhale");
        EXPECT_STREQ (info.vendor, "Brackwell Audio");
        EXPECT_STREQ (info.version, "0.3.0");
        EXPECT_STREQ (info.sdkVersion, "VST 3.7.12");
        EXPECT_EQ (info.classFlags, 0u);
        EXPECT_EQ (info.cardinality, PClassInfo::kManyInstances);

        // The classes share every word but the second. Hosts find a plug-in again by its class ID,
        // so a changed word would leave saved projects without it.
        const std::array<uint32, 4> expectedWords { 0xABCDEF01, expected[index].secondWord, fourCharacterCode ("Brkw"),
                                                    fourCharacterCode ("Vorn") };
        EXPECT_EQ (classIdWords (info.cid), expectedWords);
    }
    factory2->release();
}

TEST_F (BuiltModule, CompatibilityClassNamesNoEarlierPlugin)
{
    PClassInfo info {};
    // Index 2 relies on the class order that ThreeClassesInOrder checks.
    ASSERT_EQ (factory->getClassInfo (2, &info), kResultOk);

    IPluginCompatibility* compatibility = nullptr;
    ASSERT_EQ (factory->createInstance (info.cid, IPluginCompatibility_iid, reinterpret_cast<void**> (&compatibility)),
               kResultOk);
    ASSERT_NE (compatibility, nullptr);

    sdk_host::MemoryStream stream;
    EXPECT_EQ (compatibility->getCompatibilityJSON (&stream), kResultOk);
    // The stream holds bare bytes with no closing null, so the string is built from the range. An
    // empty JSON array is expected to the byte.
    EXPECT_EQ (std::string (stream.bytes.begin(), stream.bytes.end()), "[]");
    compatibility->release();
}
} // namespace
