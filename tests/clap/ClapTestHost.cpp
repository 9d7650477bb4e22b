/*
 * Plays the host for a CLAP module under test, on one thread throughout. Calls go out through the
 * plug-in's function tables and come back through the tables of HostSide, whose notes serve the
 * tests through heard() and also drive runMainLoopOnce and the audio-thread answer. An Instance
 * goes through chooseAudioPortsConfig if wanted, activate, process as often as needed, then
 * deactivate. The Module has to outlive its Instances, because the plug-in's code sits in the
 * loaded library. Preset discovery is a separate path that needs just a Module: a provider
 * declares locations to an Indexer, then describes presets to a Receiver.
 */
#include "ClapTestHost.h"

#include <dirent.h>
#include <dlfcn.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <iostream>
#include <stdexcept>
#include <utility>

namespace clap_test
{
namespace
{
// The noreturn mark lets a function such as parameterNamed end in a call to this without a return
// statement after it.
[[noreturn]] void fail (const std::string& what)
{
    throw std::runtime_error (what);
}
} // namespace

Module::Module (const std::string& path)
{
    // RTLD_NOW makes unresolved symbols fail here, with a message from dlerror, and not later in
    // the middle of a test. RTLD_LOCAL keeps the module's symbols from satisfying those of
    // libraries loaded afterwards.
    handle = dlopen (path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr)
        fail ("cannot load " + path + ": " + dlerror());

    entry = static_cast<const clap_plugin_entry*> (dlsym (handle, "clap_entry"));
    // The order of the tests matters: the version is read once the entry is known to exist, and
    // init runs once the version is known to be compatible.
    if (entry == nullptr || ! clap_version_is_compatible (entry->clap_version) || ! entry->init (path.c_str()))
    {
        // A constructor that throws gets no destructor call, so the library is closed by hand.
        // deinit is left out, since init has not succeeded on this path.
        dlclose (handle);
        fail (path + " has no usable clap_entry");
    }
}

Module::~Module()
{
    // deinit is code inside the library, so it has to run before dlclose unmaps it.
    entry->deinit();
    dlclose (handle);
}

const void* Module::factory (const char* factoryId) const
{
    return entry->get_factory (factoryId);
}

const clap_plugin_factory& Module::pluginFactory() const
{
    const auto* plugins = static_cast<const clap_plugin_factory*> (factory (CLAP_PLUGIN_FACTORY_ID));
    if (plugins == nullptr)
        fail ("the module offers no plug-in factory");
    // The factory belongs to the module, so the reference is good for as long as the Module lives.
    return *plugins;
}

//==============================================================================
// The host's side of one instance: the clap_host the plug-in calls, with the extensions it asks
// for, recording what it hears.
struct Instance::HostSide : Heard
{
    // The callbacks are plain function pointers and can't capture an instance; host_data, set to
    // this below, leads back to it. A HostSide therefore has to stay at one address, which the
    // unique_ptr in Instance ensures.
    static HostSide& of (const clap_host* host) { return *static_cast<HostSide*> (host->host_data); }

    // Requests to restart or to process are ignored, as the test decides when those happen. A
    // request for a main-thread callback is noted and answered by the next runMainLoopOnce.
    clap_host host { CLAP_VERSION, this, "Vornhale test host", "Brackwell Audio", "", "1.0", getExtension,
                     [] (const clap_host*) {}, [] (const clap_host*) {},
                     [] (const clap_host* h) { of (h).callbackRequested = true; } };

    // The thread that builds the Instance counts as the main thread from then on.
    std::thread::id mainThread = std::this_thread::get_id();
    // Raised around the calls that belong to the audio thread; the thread check answers from it.
    // With a single thread playing both parts, the main-thread check stays true during processing
    // too.
    bool inProcess = false;
    bool callbackRequested = false;

    // The tables are static, so pointers the plug-in keeps stay good and instances can share them.
    // What differs between instances is reached through the host argument.
    static const void* getExtension (const clap_host*, const char* id)
    {
        static const clap_host_log log { [] (const clap_host*, clap_log_severity severity, const char* message) {
            if (severity >= CLAP_LOG_WARNING)
                std::cerr << "plug-in log: " << message << '\n';
        } };
        static const clap_host_thread_check threadCheck {
            [] (const clap_host* h) { return std::this_thread::get_id() == of (h).mainThread; },
            [] (const clap_host* h) { return of (h).inProcess; } };
        // Rescan flags pile up by OR, so a rescan with 1 and one with 4 leave 5. A flush request
        // is merely counted: the test has to call flush itself.
        static const clap_host_params params {
            [] (const clap_host* h, clap_param_rescan_flags flags) { of (h).parameterRescans |= flags; },
            [] (const clap_host*, clap_id, clap_param_clear_flags) {},
            [] (const clap_host* h) { ++of (h).flushRequests; } };
        static const clap_host_latency latency { [] (const clap_host*) {} };
        static const clap_host_tail tail { [] (const clap_host*) {} };
        static const clap_host_state state { [] (const clap_host*) {} };
        static const clap_host_audio_ports audioPorts { [] (const clap_host*, uint32_t) { return true; },
                                                         [] (const clap_host*, uint32_t) {} };
        // Requests to resize, show or hide are granted without a window behind them; the closed
        // notice is the one that leaves a trace.
        static const clap_host_gui gui { [] (const clap_host*) {}, [] (const clap_host*, uint32_t, uint32_t) { return true; },
                                         [] (const clap_host*) { return true; }, [] (const clap_host*) { return true; },
                                         [] (const clap_host* h, bool) { of (h).guiClosed = true; } };
        static const clap_host_timer_support timers {
            [] (const clap_host* h, uint32_t, clap_id* id) {
                // Ids grow from the last one still registered, which keeps the list ascending and
                // its ids distinct. With 1 and 2 registered, removing 1 makes the next id 3. The
                // period is not kept, since runMainLoopOnce fires timers once per call.
                auto& registered = of (h).timers;
                *id = registered.empty() ? 1 : registered.back() + 1;
                registered.push_back (*id);
                return true;
            },
            [] (const clap_host* h, clap_id id) { return std::erase (of (h).timers, id) > 0; } };
        // The flags are not stored, because runMainLoopOnce polls for reading alone; a change of
        // flags is accepted and has no effect.
        static const clap_host_posix_fd_support fileDescriptors {
            [] (const clap_host* h, int fd, clap_posix_fd_flags_t) { of (h).fileDescriptors.push_back (fd); return true; },
            [] (const clap_host*, int, clap_posix_fd_flags_t) { return true; },
            [] (const clap_host* h, int fd) { return std::erase (of (h).fileDescriptors, fd) > 0; } };
        static const clap_host_preset_load presetLoad {
            [] (const clap_host* h, uint32_t, const char*, const char* key, int32_t, const char* message) {
                // A null pointer can't be made into a std::string, so a missing key or message
                // becomes empty text: no key with the message "bad file" is kept as ": bad file".
                of (h).presetErrors.push_back (std::string (key != nullptr ? key : "") + ": " + (message != nullptr ? message : ""));
            },
            [] (const clap_host* h, uint32_t, const char*, const char* key) { of (h).loadedPresets.emplace_back (key != nullptr ? key : ""); } };

        const std::pair<const char*, const void*> extensions[] = {
            { CLAP_EXT_LOG, &log }, { CLAP_EXT_THREAD_CHECK, &threadCheck }, { CLAP_EXT_PARAMS, &params },
            { CLAP_EXT_LATENCY, &latency }, { CLAP_EXT_TAIL, &tail }, { CLAP_EXT_STATE, &state },
            { CLAP_EXT_AUDIO_PORTS, &audioPorts }, { CLAP_EXT_GUI, &gui }, { CLAP_EXT_TIMER_SUPPORT, &timers },
            { CLAP_EXT_POSIX_FD_SUPPORT, &fileDescriptors }, { CLAP_EXT_PRESET_LOAD, &presetLoad },
            { CLAP_EXT_PRESET_LOAD_COMPAT, &presetLoad } };

        // Ids are compared by their text, as the plug-in's string constants live in another
        // library at other addresses. Preset-load is listed under two ids with the same table, so
        // asking for either one works.
        for (const auto& [name, extension] : extensions)
            if (std::strcmp (id, name) == 0)
                return extension;

        return nullptr;
    }
};

Instance::Instance (const Module& module, const char* pluginId)
    : hostSide (std::make_unique<HostSide>())
{
    const auto& factory = module.pluginFactory();
    // The plug-in gets a pointer to the host and may call it during creation, which is why
    // hostSide is built first.
    handle = factory.create_plugin (&factory, &hostSide->host, pluginId);

    if (handle == nullptr)
        fail (std::string ("the factory makes no plug-in ") + pluginId);

    if (! handle->init (handle))
    {
        // The destructor won't run after a throw here, so the plug-in is destroyed by hand.
        // hostSide is released after that, during unwinding, and can still take calls made from
        // destroy.
        handle->destroy (handle);
        fail (std::string ("plug-in ") + pluginId + " did not initialise");
    }
}

const Instance::Heard& Instance::heard() const
{
    return *hostSide;
}

Instance::~Instance()
{
    // A plug-in has to be deactivated before it is destroyed. The hostSide member goes after this
    // body has finished, so the plug-in has a live host to the end.
    if (active)
        deactivate();
    handle->destroy (handle);
}

clap_param_info Instance::parameterNamed (const std::string& name) const
{
    const auto* params = extension<clap_plugin_params> (CLAP_EXT_PARAMS);
    clap_param_info info {};

    // A plug-in without the params extension skips the loop and ends in the same error as an
    // unknown name. If two parameters share a name, the first is returned.
    for (uint32_t index = 0; params != nullptr && index < params->count (handle); ++index)
        if (params->get_info (handle, index, &info) && name == info.name)
            return info;

    fail ("no parameter named " + name);
}

double Instance::valueOf (clap_id id) const
{
    double value = 0.0;
    if (! extension<clap_plugin_params> (CLAP_EXT_PARAMS)->get_value (handle, id, &value))
        fail ("no value for parameter " + std::to_string (id));
    return value;
}

namespace
{
// The host's events for one block: parameter values, in the order of their frames.
struct InputEvents
{
    std::vector<clap_event_param_value> events;

    InputEvents (const std::vector<ParameterChange>& changes, int64_t blockStart, uint32_t blockLength)
    {
        // Takes the changes from blockStart up to but not including the block's end, and makes
        // their time relative to the block. For a block of 256 frames starting at 256, frame 300
        // gets time 44, while frame 512 is left to the next block. The four -1 values are
        // wildcards, so the change applies to the parameter as a whole and not to one note.
        for (const auto& change : changes)
            if (change.frame >= blockStart && change.frame < blockStart + blockLength)
                events.push_back ({ { sizeof (clap_event_param_value), static_cast<uint32_t> (change.frame - blockStart),
                                      CLAP_CORE_EVENT_SPACE_ID, CLAP_EVENT_PARAM_VALUE, 0 },
                                    change.id, nullptr, -1, -1, -1, -1, change.value });

        // CLAP wants events in time order, but callers may list changes in any order. A stable
        // sort keeps changes at the same frame in the caller's order, so the later one still has
        // the last word.
        std::stable_sort (events.begin(), events.end(), [] (const auto& a, const auto& b) { return a.header.time < b.header.time; });
    }

    // ctx holds this object's own address, so an InputEvents must not be copied or moved while its
    // list is in use.
    clap_input_events list { this, [] (const clap_input_events* list) { return static_cast<uint32_t> (self (list).events.size()); },
                             [] (const clap_input_events* list, uint32_t index) -> const clap_event_header* { return &self (list).events[index].header; } };

    static InputEvents& self (const clap_input_events* list) { return *static_cast<InputEvents*> (list->ctx); }
};

// What the plug-in sends back (its parameters' news for the host) is taken and set aside.
const clap_output_events discardedOutput { nullptr, [] (const clap_output_events*, const clap_event_header*) { return true; } };
} // namespace

void Instance::flush (const std::vector<ParameterChange>& changes)
{
    // One block of the greatest length takes in changes at any frame below UINT32_MAX, so none has
    // to be placed at frame 0 to be sent.
    InputEvents input (changes, 0, UINT32_MAX);
    extension<clap_plugin_params> (CLAP_EXT_PARAMS)->flush (handle, &input.list, &discardedOutput);
}

void Instance::chooseAudioPortsConfig (const std::string& name)
{
    const auto* configs = extension<clap_plugin_audio_ports_config> (CLAP_EXT_AUDIO_PORTS_CONFIG);
    clap_audio_ports_config config {};

    for (uint32_t index = 0; configs != nullptr && index < configs->count (handle); ++index)
        if (configs->get (handle, index, &config) && name == config.name)
        {
            // CLAP permits this while the plug-in is deactivated, so the choice has to come before
            // activate.
            if (! configs->select (handle, config.id))
                fail ("the plug-in refused the audio ports configuration " + name);
            return;
        }

    fail ("no audio ports configuration named " + name);
}

void Instance::activate (double sampleRate, uint32_t maxBlockSize)
{
    // The least block size is 1 because the last block of a process call can be any length down to
    // a single frame. Block sizes given to process later must not exceed maxBlockSize.
    if (! handle->activate (handle, sampleRate, 1, maxBlockSize))
        fail ("the plug-in did not activate");
    active = true;
    // A count of zero makes the next process call start_processing again.
    framesProcessed = 0;
}

void Instance::deactivate()
{
    // Processing starts and stops on the audio thread, which is this one while it runs them.
    if (framesProcessed > 0)
    {
        // A count above zero means process has called start_processing, so stop_processing is owed
        // before deactivate.
        hostSide->inProcess = true;
        handle->stop_processing (handle);
        hostSide->inProcess = false;
    }
    handle->deactivate (handle);
    active = false;
}

void Instance::process (Channels& audio, uint32_t blockSize, const std::vector<ParameterChange>& changes)
{
    hostSide->inProcess = true;
    // Once frames have been counted, further calls carry on without a new start, so a test can
    // send one stream in several pieces.
    const auto started = framesProcessed > 0 || handle->start_processing (handle);
    hostSide->inProcess = false;
    if (! started)
        fail ("the plug-in did not start processing");

    const auto numChannels = static_cast<uint32_t> (audio.size());
    // The first channel sets the length, so the others must be at least as long. Without channels
    // there are no frames and the loop is skipped.
    const auto numFrames = audio.empty() ? 0 : audio.front().size();
    // The plug-in reads from this copy and writes straight into audio. Writing an output sample
    // early therefore can't spoil input it has yet to read.
    Channels input (numChannels, std::vector<float> (blockSize));
    std::vector<float*> inputPointers, outputPointers;

    for (size_t start = 0; start < numFrames; start += blockSize)
    {
        // The last block takes what remains: 1000 frames in blocks of 256 give three full blocks
        // and one of 232. The loop steps by blockSize, which must be above zero.
        const auto length = static_cast<uint32_t> (std::min<size_t> (blockSize, numFrames - start));
        inputPointers.clear();
        outputPointers.clear();

        for (uint32_t channel = 0; channel < numChannels; ++channel)
        {
            std::copy_n (audio[channel].begin() + static_cast<std::ptrdiff_t> (start), length, input[channel].begin());
            inputPointers.push_back (input[channel].data());
            outputPointers.push_back (audio[channel].data() + start);
        }

        // One input port and one output port carry the channels, as 32-bit samples; the 64-bit
        // pointer stays null. The port configuration in use has to match this layout.
        clap_audio_buffer in { inputPointers.data(), nullptr, numChannels, 0, 0 };
        clap_audio_buffer out { outputPointers.data(), nullptr, numChannels, 0, 0 };
        InputEvents events (changes, static_cast<int64_t> (start), length);
        // The steady time runs on from activation across calls, while change frames start again
        // with each audio. After an earlier call of 1000 frames, the next block has steady time
        // 1000, yet a change at frame 0 still lands on its first sample. The null transport means
        // there is no timeline.
        const clap_process process { framesProcessed, length, nullptr, &in, &out, 1, 1, &events.list, &discardedOutput };

        // Read after the buffers and events are built, so the host's own allocations for them stay
        // out of the sum.
        const auto allocationsBefore = allocationCounter != nullptr ? allocationCounter() : 0;
        hostSide->inProcess = true;
        const auto status = handle->process (handle, &process);
        hostSide->inProcess = false;
        if (allocationCounter != nullptr)
            hostSide->allocationsWhileProcessing += allocationCounter() - allocationsBefore;

        // Just the error status matters here; the statuses that ask to sleep or continue are
        // treated alike, and the next block is sent regardless.
        if (status == CLAP_PROCESS_ERROR)
            fail ("the plug-in failed to process");
        framesProcessed += length;
    }
}

std::vector<uint8_t> Instance::saveState() const
{
    std::vector<uint8_t> bytes;
    // Takes whatever size is offered and reports it as fully written, so the plug-in doesn't meet
    // a short write here.
    const clap_ostream stream { &bytes, [] (const clap_ostream* s, const void* data, uint64_t size) -> int64_t {
        auto& target = *static_cast<std::vector<uint8_t>*> (s->ctx);
        target.insert (target.end(), static_cast<const uint8_t*> (data), static_cast<const uint8_t*> (data) + size);
        return static_cast<int64_t> (size);
    } };

    if (! extension<clap_plugin_state> (CLAP_EXT_STATE)->save (handle, &stream))
        fail ("the plug-in did not save its state");
    return bytes;
}

bool Instance::loadState (const std::vector<uint8_t>& bytes)
{
    struct Reader
    {
        const std::vector<uint8_t>& bytes;
        size_t position = 0;
    } reader { bytes };

    const clap_istream stream { &reader, [] (const clap_istream* s, void* buffer, uint64_t size) -> int64_t {
        auto& r = *static_cast<Reader*> (s->ctx);
        // Hands out no more than what is left, and 0 at the end, which tells the plug-in the
        // stream is over. With 10 bytes stored, reads of 8 return 8, then 2, then 0.
        const auto count = std::min<uint64_t> (size, r.bytes.size() - r.position);
        std::memcpy (buffer, r.bytes.data() + r.position, count);
        r.position += count;
        return static_cast<int64_t> (count);
    } };

    // A refusal is returned and not thrown, so a test can feed in bad bytes and check the answer.
    return extension<clap_plugin_state> (CLAP_EXT_STATE)->load (handle, &stream);
}

bool Instance::loadPreset (uint32_t locationKind, const char* location, const char* loadKey)
{
    const auto* presetLoad = extension<clap_plugin_preset_load> (CLAP_EXT_PRESET_LOAD);
    if (presetLoad == nullptr)
        fail ("the plug-in has no preset-load extension");
    // The result is the plug-in's direct answer; what it reported to the host along the way is in
    // loadedPresets and presetErrors.
    return presetLoad->from_location (handle, locationKind, location, loadKey);
}

void Instance::runMainLoopOnce()
{
    // Loops over a copy, because on_timer may register or unregister timers and so change the
    // vector. One added meanwhile waits for the next pass.
    if (const auto* timerSupport = extension<clap_plugin_timer_support> (CLAP_EXT_TIMER_SUPPORT))
        for (const auto id : std::vector<clap_id> (hostSide->timers))
            timerSupport->on_timer (handle, id);

    if (const auto* fdSupport = extension<clap_plugin_posix_fd_support> (CLAP_EXT_POSIX_FD_SUPPORT))
        for (const auto fd : std::vector<int> (hostSide->fileDescriptors))
        {
            pollfd ready { fd, POLLIN, 0 };
            // A timeout of 0 makes poll return at once, so a descriptor with nothing to read
            // doesn't hold up the test.
            if (poll (&ready, 1, 0) > 0)
                fdSupport->on_fd (handle, fd, CLAP_POSIX_FD_READ);
        }

    // The flag is cleared before the call, so a new request made inside on_main_thread survives
    // for the next pass.
    if (std::exchange (hostSide->callbackRequested, false))
        handle->on_main_thread (handle);
}

//==============================================================================
namespace
{
// Collects what a provider declares while its init runs. The text is copied, so nothing here
// depends on the provider's pointers afterwards; sound packs are accepted but not kept.
struct Indexer
{
    std::vector<Discovery::Location> locations;
    std::vector<std::string> extensions;

    clap_preset_discovery_indexer indexer {
        CLAP_VERSION, "Vornhale test indexer", "Brackwell Audio", "", "1.0", this,
        [] (const clap_preset_discovery_indexer* i, const clap_preset_discovery_filetype* filetype) {
            static_cast<Indexer*> (i->indexer_data)->extensions.emplace_back (filetype->file_extension != nullptr ? filetype->file_extension : "");
            return true;
        },
        [] (const clap_preset_discovery_indexer* i, const clap_preset_discovery_location* location) {
            static_cast<Indexer*> (i->indexer_data)->locations.push_back ({ location->kind, location->flags, location->name != nullptr ? location->name : "",
                                                                            location->location != nullptr ? location->location : "" });
            return true;
        },
        [] (const clap_preset_discovery_indexer*, const clap_preset_discovery_soundpack*) { return true; },
        [] (const clap_preset_discovery_indexer*, const char*) -> const void* { return nullptr; } };
};

struct Receiver
{
    // Refers to the list in Discovery itself, so presets go straight into the result. Those begun
    // before a provider complains about a file stay there.
    std::vector<DiscoveredPreset>& presets;
    uint32_t locationKind;
    std::string location;
    std::vector<std::string> errors;   // a provider's complaints; an exception must not cross its frames

    static Receiver& of (const clap_preset_discovery_metadata_receiver* r) { return *static_cast<Receiver*> (r->receiver_data); }

    // Metadata before any begin_preset is a provider's fault: kept aside, and reported as one.
    static DiscoveredPreset& current (const clap_preset_discovery_metadata_receiver* r)
    {
        static DiscoveredPreset stray;
        if (of (r).presets.empty())
        {
            of (r).errors.emplace_back ("preset metadata sent before begin_preset");
            return stray;
        }
        // The setters carry no preset of their own: they apply to the one begun last.
        return of (r).presets.back();
    }

    clap_preset_discovery_metadata_receiver receiver {
        this,
        [] (const clap_preset_discovery_metadata_receiver* r, int32_t, const char* message) { of (r).errors.emplace_back (message); },
        [] (const clap_preset_discovery_metadata_receiver* r, const char* name, const char* key) {
            // Location and kind come from the receiver, as the callback isn't given them. Flags
            // start at 0 and change through the flags callback; those of the location are kept
            // apart, in Discovery::locations.
            of (r).presets.push_back ({ .name = name, .loadKey = key != nullptr ? key : "", .locationKind = of (r).locationKind,
                                        .location = of (r).location, .flags = 0, .pluginIds = {}, .features = {}, .description = {} });
            return true;
        },
        [] (const clap_preset_discovery_metadata_receiver* r, const clap_universal_plugin_id* id) {
            // Joined as abi, colon, id: "clap" and "x.y" give "clap:x.y".
            current (r).pluginIds.push_back (std::string (id->abi) + ":" + id->id);
        },
        [] (const clap_preset_discovery_metadata_receiver*, const char*) {},
        [] (const clap_preset_discovery_metadata_receiver* r, uint32_t flags) { current (r).flags = flags; },
        [] (const clap_preset_discovery_metadata_receiver*, const char*) {},
        [] (const clap_preset_discovery_metadata_receiver* r, const char* text) { current (r).description = text; },
        [] (const clap_preset_discovery_metadata_receiver*, clap_timestamp, clap_timestamp) {},
        [] (const clap_preset_discovery_metadata_receiver* r, const char* feature) { current (r).features.emplace_back (feature); },
        [] (const clap_preset_discovery_metadata_receiver*, const char*, const char*) {} };
};

// The files a file location holds that have a declared extension, in name order.
std::vector<std::string> crawl (const std::string& location, const std::vector<std::string>& extensions)
{
    std::vector<std::string> files;
    if (DIR* folder = opendir (location.c_str()))
    {
        while (const auto* entry = readdir (folder))
        {
            // Needs at least one character before the dot, and case counts. With the extension
            // "abc", "x.abc" passes and ".abc" does not. Subfolders are not searched.
            const std::string name = entry->d_name;
            for (const auto& extension : extensions)
                if (name.size() > extension.size() + 1 && name.compare (name.size() - extension.size() - 1, std::string::npos, "." + extension) == 0)
                    files.push_back (location + "/" + name);
        }
        closedir (folder);
    }
    else if (access (location.c_str(), R_OK) == 0)
    {
        // A location that can't be opened as a folder but can be read is taken as a single file,
        // whatever its extension. If neither holds, the result is empty.
        files.push_back (location);
    }
    // readdir promises no order, so sorting keeps the results the same from run to run.
    std::sort (files.begin(), files.end());
    return files;
}
} // namespace

Discovery discoverPresets (const Module& module)
{
    const auto* factory = static_cast<const clap_preset_discovery_factory*> (module.factory (CLAP_PRESET_DISCOVERY_FACTORY_ID));
    if (factory == nullptr)
        fail ("the module offers no preset-discovery factory");

    Discovery discovery;

    for (uint32_t index = 0; index < factory->count (factory); ++index)
    {
        // A fresh one per provider keeps one provider's extensions from being applied to another's
        // folders. It outlives the provider, which holds a pointer to it.
        Indexer indexer;
        const auto* descriptor = factory->get_descriptor (factory, index);
        const auto* provider = factory->create (factory, &indexer.indexer, descriptor->id);

        if (provider == nullptr || ! provider->init (provider))
            fail (std::string ("preset provider ") + descriptor->id + " did not start");

        for (const auto& location : indexer.locations)
        {
            discovery.locations.push_back (location);

            if (location.kind == CLAP_PRESET_DISCOVERY_LOCATION_PLUGIN)
            {
                // Presets inside the plug-in have no path, so location stays empty and
                // get_metadata gets null. A failure here throws, whereas one about a file is noted
                // and passed over.
                Receiver receiver { discovery.presets, location.kind, {}, {} };
                if (! provider->get_metadata (provider, location.kind, nullptr, &receiver.receiver) || ! receiver.errors.empty())
                    fail (std::string ("preset provider ") + descriptor->id + " could not describe its own presets: "
                          + (receiver.errors.empty() ? "" : receiver.errors.front()));
                continue;
            }

            for (const auto& file : crawl (location.location, indexer.extensions))
            {
                // A new Receiver per file ties its errors to that file.
                Receiver receiver { discovery.presets, location.kind, file, {} };
                const auto described = provider->get_metadata (provider, location.kind, file.c_str(), &receiver.receiver);
                // Errors count even when get_metadata returns true, and the first one is quoted. A
                // file "/a/x.abc" refused without a message becomes "x.abc: not described".
                if (! described || ! receiver.errors.empty())
                    discovery.problems.push_back (file.substr (file.find_last_of ('/') + 1) + ": "
                                                  + (receiver.errors.empty() ? "not described" : receiver.errors.front()));
            }
        }

        // Destroyed before the Indexer goes out of scope, so the provider's pointer to it is good
        // until the end.
        provider->destroy (provider);
    }

    return discovery;
}
} // namespace clap_test
