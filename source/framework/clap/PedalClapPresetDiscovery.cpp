#include "PedalProduct.h"

#include <clap/clap.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

// Hosts that build their preset browser from CLAP's preset discovery (Bitwig Studio among them)
// learn of a pedal's factory presets here, without making an instance. The presets live in the
// plug-in itself, not in files: one location of the plug-in kind holds them all, each under its
// name, which is also the key the preset-load extension hands back to the processor
// (PedalPluginProcessor::presetLoadFromLocation). Compiled into each pedal's CLAP, where CLAP_ID
// and the JucePlugin_ settings name the pedal.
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
    {
        const auto definition = makeProductDefinition();
        locationName = (definition.displayName + " factory presets").toStdString();

        for (const auto& preset : definition.factoryPresets)
            presets.push_back ({ preset.name.toStdString(), preset.category.toStdString(), preset.listenFor.toStdString() });
    }

    FactoryPresetCatalogue (const FactoryPresetCatalogue&) = delete;
    FactoryPresetCatalogue& operator= (const FactoryPresetCatalogue&) = delete;

    const std::string providerId { std::string (CLAP_ID) + ".factory-presets" };
    const clap_preset_discovery_provider_descriptor descriptor { CLAP_VERSION, providerId.c_str(), JucePlugin_Name " factory presets",
                                                                 JucePlugin_Manufacturer };
    std::string locationName;
    std::vector<DiscoveredPreset> presets;
};

const FactoryPresetCatalogue& catalogue()
{
    static const FactoryPresetCatalogue instance;
    return instance;
}

bool declareLocation (const clap_preset_discovery_provider* provider)
{
    const auto* indexer = static_cast<const clap_preset_discovery_indexer*> (provider->provider_data);
    const clap_preset_discovery_location location { CLAP_PRESET_DISCOVERY_IS_FACTORY_CONTENT, catalogue().locationName.c_str(),
                                                    CLAP_PRESET_DISCOVERY_LOCATION_PLUGIN, nullptr };
    return indexer->declare_location (indexer, &location);
}

// Made in create(), given back in destroy(): the host owns the provider in between.
void destroyProvider (const clap_preset_discovery_provider* provider)
{
    std::unique_ptr<const clap_preset_discovery_provider> owned (provider);
}

bool describePresets (const clap_preset_discovery_provider*, uint32_t locationKind, const char* location,
                      const clap_preset_discovery_metadata_receiver* receiver)
{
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
    return catalogue().presets.empty() ? 0 : 1;
}

const clap_preset_discovery_provider_descriptor* describeProvider (const clap_preset_discovery_factory* factory, uint32_t index)
{
    return index < countProviders (factory) ? &catalogue().descriptor : nullptr;
}

const clap_preset_discovery_provider* createProvider (const clap_preset_discovery_factory* factory,
                                                      const clap_preset_discovery_indexer* indexer, const char* providerId)
{
    if (countProviders (factory) == 0 || indexer == nullptr || providerId == nullptr
        || std::strcmp (providerId, catalogue().providerId.c_str()) != 0)
        return nullptr;

    auto provider = std::make_unique<clap_preset_discovery_provider> (clap_preset_discovery_provider {
        &catalogue().descriptor, const_cast<clap_preset_discovery_indexer*> (indexer), declareLocation, destroyProvider,
        describePresets, noExtension });
    return provider.release();
}

const clap_preset_discovery_factory presetDiscoveryFactory { countProviders, describeProvider, createProvider };
} // namespace

// clap-juce-extensions asks here for every factory but the plug-in factory it makes itself.
const void* JUCE_CALLTYPE clapJuceExtensionCustomFactory (const char* factoryId)
{
    if (std::strcmp (factoryId, CLAP_PRESET_DISCOVERY_FACTORY_ID) == 0
        || std::strcmp (factoryId, CLAP_PRESET_DISCOVERY_FACTORY_ID_COMPAT) == 0)
        return &presetDiscoveryFactory;

    return nullptr;
}
