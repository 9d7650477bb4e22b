#pragma once

#include <clap/clap.h>

#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <vector>

// A small CLAP host for the tests, written against the CLAP headers alone: it loads a .clap as a
// host does (dlopen, clap_entry, its factories), makes one plug-in instance and drives it through
// the extensions a host uses. Failures throw std::runtime_error with what went wrong.
namespace clap_test
{
class Module
{
public:
    explicit Module (const std::string& path);
    ~Module();

    Module (const Module&) = delete;
    Module& operator= (const Module&) = delete;

    // Null when the module does not offer the factory.
    const void* factory (const char* factoryId) const;
    const clap_plugin_factory& pluginFactory() const;

private:
    void* handle = nullptr;
    const clap_plugin_entry* entry = nullptr;
};

// A parameter change as a host sends it: in the plug-in's own units, at a frame of the block.
struct ParameterChange
{
    clap_id id;
    double value;
    uint32_t frame = 0;
};

// Audio as the tests hold it: a vector of samples per channel.
using Channels = std::vector<std::vector<float>>;

class Instance
{
public:
    Instance (const Module&, const char* pluginId);
    ~Instance();

    Instance (const Instance&) = delete;
    Instance& operator= (const Instance&) = delete;

    const clap_plugin& plugin() const { return *handle; }

    template <typename Extension>
    const Extension* extension (const char* id) const
    {
        return static_cast<const Extension*> (handle->get_extension (handle, id));
    }

    // The parameter of that name (as its info gives it), or throws.
    clap_param_info parameterNamed (const std::string& name) const;
    double valueOf (clap_id) const;

    // Sends the changes through params.flush, as hosts do while the plug-in is not processing.
    void flush (const std::vector<ParameterChange>&);

    void chooseAudioPortsConfig (const std::string& name);
    void activate (double sampleRate, uint32_t maxBlockSize);
    void deactivate();

    // Processes `audio` in place, block by block; each change goes with the block that holds its
    // frame (counted from the start of `audio`).
    void process (Channels& audio, uint32_t blockSize, const std::vector<ParameterChange>& changes = {});

    // From then on, counts what the plug-in allocates inside its process calls on this thread,
    // with the test program's own counter (heard().allocationsWhileProcessing).
    void countAllocationsWith (long long (*counter)()) { allocationCounter = counter; }

    std::vector<uint8_t> saveState() const;
    bool loadState (const std::vector<uint8_t>&);

    bool loadPreset (uint32_t locationKind, const char* location, const char* loadKey);

    // What the plug-in told its host.
    struct Heard
    {
        std::vector<std::string> loadedPresets;
        std::vector<std::string> presetErrors;
        uint32_t parameterRescans = 0;
        int flushRequests = 0;
        std::vector<clap_id> timers;
        std::vector<int> fileDescriptors;
        bool guiClosed = false;
        long long allocationsWhileProcessing = 0;
    };
    const Heard& heard() const;

    // Runs what the plug-in registered with the host's timer and file-descriptor support: its
    // share of the host's main loop.
    void runMainLoopOnce();

    struct HostSide;

private:
    std::unique_ptr<HostSide> hostSide;
    const clap_plugin* handle = nullptr;
    bool active = false;
    int64_t framesProcessed = 0;
    long long (*allocationCounter)() = nullptr;
};

// The presets a preset-discovery factory declares, as an indexer reads them.
struct DiscoveredPreset
{
    std::string name;
    std::string loadKey;
    uint32_t locationKind = 0;
    std::string location;   // empty for a preset inside the plug-in
    uint32_t flags = 0;
    std::vector<std::string> pluginIds;
    std::vector<std::string> features;
    std::string description;
};

// What an indexer learns from a module's preset-discovery factory: the locations its providers
// declare, and the presets in them. A file location is crawled as hosts do, each file with a
// declared extension described on its own; a provider's complaint about one file is kept in
// `problems` (the file name and what it said) and the crawl goes on.
struct Discovery
{
    struct Location
    {
        uint32_t kind = 0;
        uint32_t flags = 0;
        std::string name;
        std::string location;   // empty for the plug-in itself
    };

    std::vector<Location> locations;
    std::vector<DiscoveredPreset> presets;
    std::vector<std::string> problems;
};

Discovery discoverPresets (const Module&);
} // namespace clap_test
