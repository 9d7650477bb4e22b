/*
 * Runs an LV2 plug-in through lilv just far enough to save its state as presets. The constructor
 * loads the bundle, instantiates the plug-in and connects its control and audio ports to memory
 * this object owns. After that, set() changes the control values in that memory, and save() runs
 * one short block, takes the state and writes it out, so a preset's values have to be set before
 * it is saved. The URID table filled by map() serves the plug-in, lilv and this class alike, so a
 * number means the same URI to all of them.
 */
#include "Lv2PresetState.h"

#include "RenderError.h"

#include <lv2/atom/atom.h>
#include <lv2/core/lv2.h>
#include <lv2/presets/presets.h>
#include <lv2/state/state.h>

#include <cmath>

namespace pedal
{
namespace
{
// The block the plug-in runs before its state is saved: long enough for any plug-in to take its
// ports' values, short enough to cost nothing.
constexpr uint32_t settlingSamples = 64;

// lilv nodes have to be released by lilv_node_free, not by delete, hence a deleter for the owning
// pointer.
struct NodeFree
{
    void operator() (LilvNode* node) const { lilv_node_free (node); }
};
using Node = std::unique_ptr<LilvNode, NodeFree>;
} // namespace

Lv2PresetState::Lv2PresetState (const juce::File& bundle, const juce::String& pluginUri)
    : world (lilv_world_new())
{
    // The slash at the end marks the URI as a folder, which lilv needs to find the bundle's
    // manifest inside it.
    const Node bundleUri (lilv_new_file_uri (world, nullptr, (bundle.getFullPathName() + "/").toRawUTF8()));
    lilv_world_load_bundle (world, bundleUri.get());
    const Node uri (lilv_new_uri (world, pluginUri.toRawUTF8()));
    plugin = lilv_plugins_get_by_uri (lilv_world_get_all_plugins (world), uri.get());

    // The features hold the addresses of this object and its members, so it must not move while
    // the plug-in runs. The null entry ends the list, as LV2 requires.
    mapFeature = { this, &Lv2PresetState::map };
    unmapFeature = { this, &Lv2PresetState::unmap };
    features = { { LV2_URID__map, &mapFeature }, { LV2_URID__unmap, &unmapFeature } };
    featureList = { &features[0], &features[1], nullptr };

    if (plugin != nullptr)
        instance = lilv_plugin_instantiate (plugin, 48000.0, featureList.data());

    if (instance == nullptr)
    {
        lilv_world_free (world);
        throw RenderError (ExitCode::plugin, "lilv cannot run the LV2 plug-in " + pluginUri + " from " + quoted (bundle));
    }

    const Node audioPort (lilv_new_uri (world, LV2_CORE__AudioPort));
    const Node controlPort (lilv_new_uri (world, LV2_CORE__ControlPort));
    const auto numPorts = lilv_plugin_get_num_ports (plugin);
    portValues.resize (numPorts);
    std::vector<float> minimums (numPorts), maximums (numPorts);
    // Fills portValues with the ports' defaults, so a control that is never set still runs with a
    // sensible value.
    lilv_plugin_get_port_ranges_float (plugin, minimums.data(), maximums.data(), portValues.data());

    for (uint32_t index = 0; index < numPorts; ++index)
    {
        const auto* port = lilv_plugin_get_port_by_index (plugin, index);
        if (lilv_port_is_a (plugin, port, controlPort.get()))
        {
            // lilv reports NaN for a port that declares no default.
            if (std::isnan (portValues[index]))
                portValues[index] = 0.0f;
            // The plug-in keeps this address, so portValues must not be resized from here on.
            lilv_instance_connect_port (instance, index, &portValues[index]);
        }
        else if (lilv_port_is_a (plugin, port, audioPort.get()))
        {
            // Each buffer's samples stay where they are as the list grows.
            lilv_instance_connect_port (instance, index, audioBuffers.emplace_back (settlingSamples, 0.0f).data());
        }
    }

    lilv_instance_activate (instance);
}

Lv2PresetState::~Lv2PresetState()
{
    // The instance is deactivated before it is freed, and the world goes last because the
    // plug-in's description belongs to it.
    lilv_instance_deactivate (instance);
    lilv_instance_free (instance);
    lilv_world_free (world);
}

// Writes straight into the connected port's memory, which the plug-in reads when save() next runs
// it. Noting the port in setPorts is what gets it into the preset. Values stay until set again, so
// a later preset inherits whatever it leaves out.
void Lv2PresetState::set (const juce::String& symbol, float value)
{
    const Node symbolNode (lilv_new_string (world, symbol.toRawUTF8()));
    const auto* port = lilv_plugin_get_port_by_symbol (plugin, symbolNode.get());
    if (port == nullptr)
        throw RenderError (ExitCode::plugin, "the LV2 plug-in has no port " + symbol);

    const auto index = lilv_port_get_index (plugin, port);
    portValues[index] = value;
    setPorts[symbol.toStdString()] = index;
}

void Lv2PresetState::save (const Description& description, const juce::File& folder, const juce::String& fileName)
{
    // The plug-in takes up its control values while it runs; without this block its own state
    // could still reflect the previous preset.
    lilv_instance_run (instance, settlingSamples);

    auto* state = lilv_state_new_from_instance (plugin, instance, &mapFeature, nullptr, nullptr, nullptr, nullptr,
                                                &Lv2PresetState::valueOf, this,
                                                LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE, featureList.data());
    if (state == nullptr)
        throw RenderError (ExitCode::plugin, "lilv saved no state for the preset " + description.label);

    const auto flags = LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE;
    lilv_state_set_label (state, description.label.toRawUTF8());
    // The size counts the terminating zero, as an atom string's does: "warm" is stored with size
    // 5.
    lilv_state_set_metadata (state, map (this, LILV_NS_RDFS "comment"), description.comment.toRawUTF8(),
                             description.comment.getNumBytesAsUTF8() + 1, map (this, LV2_ATOM__String), flags);
    // The bank is stored as a URID, which lilv turns back into its URI through the unmap feature
    // when it writes the file.
    const auto bank = map (this, description.bankUri.toRawUTF8());
    lilv_state_set_metadata (state, map (this, LV2_PRESETS__bank), &bank, sizeof (bank), map (this, LV2_ATOM__URID), flags);

    const auto failed = lilv_state_save (world, &mapFeature, &unmapFeature, state, description.uri.toRawUTF8(),
                                         folder.getFullPathName().toRawUTF8(), fileName.toRawUTF8());
    // Freed before the result is checked, so the throw below cannot leak it.
    lilv_state_free (state);

    if (failed != 0)
        throw RenderError (ExitCode::output, "lilv cannot save the preset " + description.label + " in " + quoted (folder));
}

// Numbers start at 1 because LV2 reserves 0: the first URI gets 1, the second 2. A URI already in
// the table keeps its number, as emplace leaves an existing entry alone.
LV2_URID Lv2PresetState::map (LV2_URID_Map_Handle handle, const char* uri)
{
    auto& self = *static_cast<Lv2PresetState*> (handle);
    const auto [entry, added] = self.uridOf.emplace (uri, (LV2_URID) self.uridOf.size() + 1);
    // uriOf points at the table's own keys, so uridOf has to be a container whose entries stay in
    // place as it grows.
    if (added)
        self.uriOf.push_back (&entry->first);
    return entry->second;
}

// URID 1 sits at index 0; 0 and numbers not yet handed out give null. The text belongs to the
// table and lives as long as this object.
const char* Lv2PresetState::unmap (LV2_URID_Unmap_Handle handle, LV2_URID urid)
{
    const auto& uris = static_cast<Lv2PresetState*> (handle)->uriOf;
    return urid >= 1 && urid <= uris.size() ? uris[urid - 1]->c_str() : nullptr;
}

// A preset holds the controls it sets, not the ports the host keeps for itself (free-wheeling).
const void* Lv2PresetState::valueOf (const char* symbol, void* handle, uint32_t* size, uint32_t* type)
{
    auto& self = *static_cast<Lv2PresetState*> (handle);
    const auto port = self.setPorts.find (symbol);
    // A null value makes lilv leave the port out of the state.
    if (port == self.setPorts.end())
        return nullptr;

    *size = sizeof (float);
    *type = map (handle, LV2_ATOM__Float);
    return &self.portValues[port->second];
}
} // namespace pedal
