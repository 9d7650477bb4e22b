#pragma once

#include <juce_core/juce_core.h>

#include <lilv/lilv.h>
#include <lv2/urid/urid.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace pedal
{
// The LV2 plug-in running under lilv, its controls set through their input control ports, saved
// as lilv saves a running instance's state: an LV2 preset of port values. Throws RenderError
// (plugin) when lilv cannot find or run it.
class Lv2PresetState
{
public:
    Lv2PresetState (const juce::File& bundle, const juce::String& pluginUri);
    ~Lv2PresetState();

    Lv2PresetState (const Lv2PresetState&) = delete;
    Lv2PresetState& operator= (const Lv2PresetState&) = delete;

    // Throws RenderError (plugin) when the plug-in has no such port.
    void set (const juce::String& symbol, float value);

    struct Description
    {
        juce::String uri, label, comment, bankUri;
    };

    // Runs the plug-in for a moment with the ports as set, then saves the values of the ports set
    // through set() as the preset `description` names, into `fileName` in `folder`, and adds it
    // to the folder's manifest. Throws RenderError (output) when lilv cannot write it.
    void save (const Description& description, const juce::File& folder, const juce::String& fileName);

private:
    static LV2_URID map (LV2_URID_Map_Handle, const char* uri);
    static const char* unmap (LV2_URID_Unmap_Handle, LV2_URID urid);
    static const void* valueOf (const char* symbol, void* handle, uint32_t* size, uint32_t* type);

    LilvWorld* world = nullptr;
    const LilvPlugin* plugin = nullptr;
    LilvInstance* instance = nullptr;

    std::map<std::string, LV2_URID> uridOf;
    std::vector<const std::string*> uriOf;   // by URID - 1, pointing into uridOf, whose keys stay put
    LV2_URID_Map mapFeature {};
    LV2_URID_Unmap unmapFeature {};
    std::vector<LV2_Feature> features;
    std::vector<const LV2_Feature*> featureList;

    std::vector<float> portValues;
    std::map<std::string, uint32_t> setPorts;
    std::vector<std::vector<float>> audioBuffers;
};
} // namespace pedal
