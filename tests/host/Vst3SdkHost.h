#pragma once

#include "pedal/plugin/Vst3BundleLayout.h"

#include <juce_core/juce_core.h>

#include <pluginterfaces/base/ibstream.h>
#include <pluginterfaces/base/ipluginbase.h>

#include <dlfcn.h>

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

// Parts of a VST3 host of the tests' own, written against the SDK's interfaces alone, without
// JUCE in between: what a host does is then what the test says, not what JUCE's hosting chooses.
namespace sdk_host
{
// Within this namespace only: the test files are compiled in batches.
using namespace Steinberg;

// Reference counting is the host's: these objects live on the test's stack, longer than any use.
template <typename Interface>
struct StackObject : Interface
{
    uint32 PLUGIN_API addRef() override { return 1; }
    uint32 PLUGIN_API release() override { return 1; }
};

struct MemoryStream final : StackObject<IBStream>
{
    std::vector<char> bytes;
    int64 position = 0;

    tresult PLUGIN_API queryInterface (const TUID iid, void** object) override
    {
        if (FUnknownPrivate::iidEqual (iid, IBStream::iid) || FUnknownPrivate::iidEqual (iid, FUnknown::iid))
        {
            *object = static_cast<IBStream*> (this);
            return kResultOk;
        }
        *object = nullptr;
        return kNoInterface;
    }

    tresult PLUGIN_API read (void* buffer, int32 numBytes, int32* numBytesRead) override
    {
        const auto count = std::max<int64> (0, std::min<int64> (numBytes, static_cast<int64> (bytes.size()) - position));
        std::memcpy (buffer, bytes.data() + position, static_cast<size_t> (count));
        position += count;
        if (numBytesRead != nullptr)
            *numBytesRead = static_cast<int32> (count);
        return kResultOk;
    }

    tresult PLUGIN_API write (void* buffer, int32 numBytes, int32* numBytesWritten) override
    {
        const auto* data = static_cast<const char*> (buffer);
        bytes.resize (std::max (bytes.size(), static_cast<size_t> (position + numBytes)));
        std::memcpy (bytes.data() + position, data, static_cast<size_t> (numBytes));
        position += numBytes;
        if (numBytesWritten != nullptr)
            *numBytesWritten = numBytes;
        return kResultOk;
    }

    tresult PLUGIN_API seek (int64 pos, int32 mode, int64* result) override
    {
        position = mode == kIBSeekSet ? pos : mode == kIBSeekCur ? position + pos : static_cast<int64> (bytes.size()) + pos;
        if (result != nullptr)
            *result = position;
        return kResultOk;
    }

    tresult PLUGIN_API tell (int64* pos) override
    {
        *pos = position;
        return kResultOk;
    }
};

// A built VST3 module opened as a host opens it, through its exported entry points. It throws when the module cannot be used: a test that needs it fails there.
class Vst3Module
{
public:
    explicit Vst3Module (const juce::String& bundle)
    {
        const auto binary = juce::File (bundle).getChildFile ("Contents").getChildFile (pedal::vst3ArchitectureFolder).getChildFile (juce::File (bundle).getFileNameWithoutExtension() + ".so");
        handle = dlopen (binary.getFullPathName().toRawUTF8(), RTLD_NOW | RTLD_LOCAL);
        if (handle == nullptr)
            throw std::runtime_error (std::string ("cannot load ") + dlerror());

        using Entry = bool (*) (void*);
        using GetFactory = IPluginFactory* (*)();
        const auto enter = reinterpret_cast<Entry> (dlsym (handle, "ModuleEntry"));
        const auto getFactory = reinterpret_cast<GetFactory> (dlsym (handle, "GetPluginFactory"));
        if (enter == nullptr || getFactory == nullptr || ! enter (handle) || (factory = getFactory()) == nullptr)
            throw std::runtime_error ("the module has no usable entry points");
    }

    ~Vst3Module()
    {
        factory->release();
        if (const auto exit = reinterpret_cast<bool (*)()> (dlsym (handle, "ModuleExit")))
            exit();
        dlclose (handle);
    }

    Vst3Module (const Vst3Module&) = delete;
    Vst3Module& operator= (const Vst3Module&) = delete;

    IPluginFactory& pluginFactory() { return *factory; }

private:
    void* handle = nullptr;
    IPluginFactory* factory = nullptr;
};
} // namespace sdk_host
