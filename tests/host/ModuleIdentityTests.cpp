#include "../common/BundleUnderTest.h"

#include <juce_audio_processors/format_types/VST3_SDK/pluginterfaces/base/ibstream.h>
#include <juce_audio_processors/format_types/VST3_SDK/pluginterfaces/base/iplugincompatibility.h>
#include <juce_audio_processors/format_types/VST3_SDK/pluginterfaces/base/ipluginbase.h>
#include <juce_audio_processors/format_types/VST3_SDK/pluginterfaces/vst/ivstaudioprocessor.h>

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <dlfcn.h>
#include <string>

// What a host reads from the module before it creates any instance, read here the way a host
// does: straight through the module's exported factory, without JUCE in between.
namespace
{
using namespace Steinberg;

const std::string modulePath = vst3UnderTest().toStdString() + "/Contents/x86_64-linux/Vornhale.so";

// A VST3 class ID is four 32-bit words; a four-character code's first character is its most
// significant byte.
std::array<uint32, 4> classIdWords (const TUID id)
{
    std::array<uint32, 4> words {};
    for (size_t word = 0; word < 4; ++word)
        for (size_t byte = 0; byte < 4; ++byte)
            words[word] = (words[word] << 8) | static_cast<unsigned char> (id[word * 4 + byte]);
    return words;
}

constexpr uint32 fourCharacterCode (const char (&code)[5])
{
    return (uint32 (uint8 (code[0])) << 24) | (uint32 (uint8 (code[1])) << 16) | (uint32 (uint8 (code[2])) << 8)
           | uint32 (uint8 (code[3]));
}

bool sameIid (const TUID a, const TUID b) { return std::memcmp (a, b, sizeof (TUID)) == 0; }

// The smallest stream a plug-in can write its compatibility description into.
class StringStream : public IBStream
{
public:
    std::string text;

    tresult PLUGIN_API queryInterface (const TUID iid, void** object) override
    {
        if (sameIid (iid, FUnknown_iid) || sameIid (iid, IBStream_iid))
        {
            *object = this;
            return kResultOk;
        }
        *object = nullptr;
        return kNoInterface;
    }
    uint32 PLUGIN_API addRef() override { return 1; }
    uint32 PLUGIN_API release() override { return 1; }

    tresult PLUGIN_API read (void*, int32, int32* numBytesRead) override
    {
        if (numBytesRead != nullptr)
            *numBytesRead = 0;
        return kResultFalse;
    }
    tresult PLUGIN_API write (void* buffer, int32 numBytes, int32* numBytesWritten) override
    {
        text.append (static_cast<const char*> (buffer), static_cast<size_t> (numBytes));
        if (numBytesWritten != nullptr)
            *numBytesWritten = numBytes;
        return kResultOk;
    }
    tresult PLUGIN_API seek (int64, int32, int64* result) override
    {
        if (result != nullptr)
            *result = static_cast<int64> (text.size());
        return kResultOk;
    }
    tresult PLUGIN_API tell (int64* position) override
    {
        *position = static_cast<int64> (text.size());
        return kResultOk;
    }
};

class BuiltModule : public testing::Test
{
protected:
    void SetUp() override
    {
        handle = dlopen (modulePath.c_str(), RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE (handle, nullptr) << dlerror();

        using ModuleEntry = bool (*) (void*);
        auto entry = reinterpret_cast<ModuleEntry> (dlsym (handle, "ModuleEntry"));
        ASSERT_NE (entry, nullptr);
        ASSERT_TRUE (entry (handle));

        using GetFactory = IPluginFactory* (*) ();
        auto getFactory = reinterpret_cast<GetFactory> (dlsym (handle, "GetPluginFactory"));
        ASSERT_NE (getFactory, nullptr);
        factory = getFactory();
        ASSERT_NE (factory, nullptr);
    }

    void TearDown() override
    {
        if (factory != nullptr)
            factory->release();

        if (handle != nullptr)
        {
            using ModuleExit = bool (*) ();
            if (auto exitModule = reinterpret_cast<ModuleExit> (dlsym (handle, "ModuleExit")))
                exitModule();
            dlclose (handle);
        }
    }

    void* handle = nullptr;
    IPluginFactory* factory = nullptr;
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

        const std::array<uint32, 4> expectedWords { 0xABCDEF01, expected[index].secondWord, fourCharacterCode ("Brkw"),
                                                    fourCharacterCode ("Vorn") };
        EXPECT_EQ (classIdWords (info.cid), expectedWords);
    }
    factory2->release();
}

TEST_F (BuiltModule, CompatibilityClassNamesNoEarlierPlugin)
{
    PClassInfo info {};
    ASSERT_EQ (factory->getClassInfo (2, &info), kResultOk);

    IPluginCompatibility* compatibility = nullptr;
    ASSERT_EQ (factory->createInstance (info.cid, IPluginCompatibility_iid, reinterpret_cast<void**> (&compatibility)),
               kResultOk);
    ASSERT_NE (compatibility, nullptr);

    StringStream stream;
    EXPECT_EQ (compatibility->getCompatibilityJSON (&stream), kResultOk);
    EXPECT_EQ (stream.text, "[]");
    compatibility->release();
}
} // namespace
