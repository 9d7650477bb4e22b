#include "PedalProduct.h"

#include "pedal/plugin/PedalPresetFile.h"
#include "pedal/plugin/PedalPresetLocations.h"

#include <clap/clap.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

// Hosts that build their preset browser from CLAP's preset discovery (Bitwig Studio among them)
// learn of a pedal's presets here, without making an instance. The factory presets live in the
// plug-in itself: one location of the plug-in kind holds them all, each under its name, which is
// also the key the preset-load extension hands back to the processor
// (PedalPluginProcessor::presetLoadFromLocation). The user's presets are the VST3 preset files in
// the folder VST3 hosts and the app save them in: a location of the file kind, whose files the host
// crawls and hands back by path (the factory presets' copies there are left out, as the app does).
// Compiled into each pedal's CLAP, where CLAP_ID and the JucePlugin_ settings name the pedal.
namespace pedal
{
namespace
{
struct DiscoveredPreset
{
    std::string name;
    std::string category;
    std::string listenFor;
};

// The product's presets as plain strings, made once: the strings must outlive every call, and a
// host may index from any thread.
class FactoryPresetCatalogue
{
public:
    FactoryPresetCatalogue()
        : factoryPresets (makeProductDefinition().factoryPresets)
    {
        for (const auto& preset : factoryPresets)
            presets.push_back ({ preset.name.toStdString(), preset.category.toStdString(), preset.listenFor.toStdString() });
    }

    FactoryPresetCatalogue (const FactoryPresetCatalogue&) = delete;
    FactoryPresetCatalogue& operator= (const FactoryPresetCatalogue&) = delete;

    const std::string providerId { std::string (CLAP_ID) + ".factory-presets" };
    const clap_preset_discovery_provider_descriptor descriptor { CLAP_VERSION, providerId.c_str(), JucePlugin_Name " factory presets",
                                                                 JucePlugin_Manufacturer };
    const std::string factoryLocationName { JucePlugin_Name " factory presets" };
    const std::string userLocationName { JucePlugin_Name " user presets" };
    const std::vector<PresetSpec> factoryPresets;
    std::vector<DiscoveredPreset> presets;
};

// What a provider keeps from its creation to its destruction: the host's indexer, and the user's
// folder as it was then (the strings handed to the host stay valid while it indexes).
struct ProviderState
{
    const clap_preset_discovery_indexer* indexer;
    std::string userFolder = PedalPresetLocations::userFolder().getFullPathName().toStdString();
};

const FactoryPresetCatalogue& catalogue()
{
    static const FactoryPresetCatalogue instance;
    return instance;
}

const ProviderState& stateOf (const clap_preset_discovery_provider* provider)
{
    return *static_cast<const ProviderState*> (provider->provider_data);
}

bool declareLocations (const clap_preset_discovery_provider* provider)
{
    const auto& state = stateOf (provider);
    const auto* indexer = state.indexer;
    const clap_preset_discovery_location factory { CLAP_PRESET_DISCOVERY_IS_FACTORY_CONTENT, catalogue().factoryLocationName.c_str(),
                                                   CLAP_PRESET_DISCOVERY_LOCATION_PLUGIN, nullptr };
    const clap_preset_discovery_filetype vst3Preset { "VST3 preset", "a preset file VST3 hosts read and write", "vstpreset" };
    const clap_preset_discovery_location user { CLAP_PRESET_DISCOVERY_IS_USER_CONTENT, catalogue().userLocationName.c_str(),
                                                CLAP_PRESET_DISCOVERY_LOCATION_FILE, state.userFolder.c_str() };
    return indexer->declare_location (indexer, &factory) && indexer->declare_filetype (indexer, &vst3Preset)
           && indexer->declare_location (indexer, &user);
}

// Made in create(), given back in destroy(): the host owns the provider in between.
void destroyProvider (const clap_preset_discovery_provider* provider)
{
    std::unique_ptr<const ProviderState> state (&stateOf (provider));
    std::unique_ptr<const clap_preset_discovery_provider> owned (provider);
}

// One user preset file: named as hosts show it, after the file. Files that are not this
// plug-in's presets, and the factory presets' copies, are passed over; a damaged one is reported.
bool describeUserPreset (const char* path, const clap_preset_discovery_metadata_receiver* receiver)
{
    const juce::File file (juce::String::fromUTF8 (path));
    if (! PedalPresetFile::isUserPreset (file, catalogue().factoryPresets))
        return true;

    const auto contents = PedalPresetFile::load (file);
    if (! contents.has_value())
    {
        receiver->on_error (receiver, 0, (file.getFileName() + " cannot be read as a VST3 preset").toRawUTF8());
        return false;
    }
    if (! contents->classId.equalsIgnoreCase (PedalPresetLocations::vst3ClassId()))
        return true;

    const clap_universal_plugin_id pluginId { "clap", CLAP_ID };
    if (receiver->begin_preset (receiver, file.getFileNameWithoutExtension().toRawUTF8(), nullptr))
    {
        receiver->add_plugin_id (receiver, &pluginId);
        receiver->set_flags (receiver, CLAP_PRESET_DISCOVERY_IS_USER_CONTENT);
        if (const auto category = contents->attributes["MusicalCategory"]; category.isNotEmpty())
            receiver->add_feature (receiver, category.toRawUTF8());
    }
    return true;
}

bool describePresets (const clap_preset_discovery_provider*, uint32_t locationKind, const char* location,
                      const clap_preset_discovery_metadata_receiver* receiver)
{
    if (locationKind == CLAP_PRESET_DISCOVERY_LOCATION_FILE && location != nullptr)
        return describeUserPreset (location, receiver);

    if (locationKind != CLAP_PRESET_DISCOVERY_LOCATION_PLUGIN || location != nullptr)
        return false;

    const clap_universal_plugin_id pluginId { "clap", CLAP_ID };

    for (const auto& preset : catalogue().presets)
    {
        // A host that has heard enough says so here; nothing more may be sent then.
        if (! receiver->begin_preset (receiver, preset.name.c_str(), preset.name.c_str()))
            break;

        receiver->add_plugin_id (receiver, &pluginId);
        receiver->set_flags (receiver, CLAP_PRESET_DISCOVERY_IS_FACTORY_CONTENT);
        receiver->add_creator (receiver, JucePlugin_Manufacturer);
        receiver->add_feature (receiver, preset.category.c_str());
        receiver->set_description (receiver, preset.listenFor.c_str());
    }

    return true;
}

const void* noExtension (const clap_preset_discovery_provider*, const char*)
{
    return nullptr;
}

uint32_t countProviders (const clap_preset_discovery_factory*)
{
    return 1;
}

const clap_preset_discovery_provider_descriptor* describeProvider (const clap_preset_discovery_factory* factory, uint32_t index)
{
    return index < countProviders (factory) ? &catalogue().descriptor : nullptr;
}

const clap_preset_discovery_provider* createProvider (const clap_preset_discovery_factory*,
                                                      const clap_preset_discovery_indexer* indexer, const char* providerId)
{
    if (indexer == nullptr || providerId == nullptr
        || std::strcmp (providerId, catalogue().providerId.c_str()) != 0)
        return nullptr;

    auto state = std::make_unique<ProviderState> (ProviderState { indexer });
    auto provider = std::make_unique<clap_preset_discovery_provider> (clap_preset_discovery_provider {
        &catalogue().descriptor, state.release(), declareLocations, destroyProvider, describePresets, noExtension });
    return provider.release();
}

const clap_preset_discovery_factory presetDiscoveryFactory { countProviders, describeProvider, createProvider };
} // namespace
} // namespace pedal

// clap-juce-extensions asks here for every factory but the plug-in factory it makes itself.
const void* JUCE_CALLTYPE clapJuceExtensionCustomFactory (const char* factoryId)
{
    if (std::strcmp (factoryId, CLAP_PRESET_DISCOVERY_FACTORY_ID) == 0
        || std::strcmp (factoryId, CLAP_PRESET_DISCOVERY_FACTORY_ID_COMPAT) == 0)
        return &pedal::presetDiscoveryFactory;

    return nullptr;
}
