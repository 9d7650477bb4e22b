/*
 * Loads one LV2 plug-in through lilv, holds the values of its control ports and streams audio
 * through it in blocks. The constructor finds and instantiates the plug-in, connects its control
 * and atom ports to memory this object owns, and activates it; connectAudio() adds the audio ports
 * and must come before run(). set(), setDefaults() and applyPreset() write to portValues, which
 * the plug-in reads through its connected pointers at the next run(). render() goes through the
 * whole sequence for one buffer.
 */
#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_core/juce_core.h>

#include <lilv/lilv.h>
#include <lv2/atom/atom.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/core/lv2.h>
#include <lv2/options/options.h>
#include <lv2/urid/urid.h>

#include <cmath>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

// An LV2 host as the pedalboards are (mod-host, Zynthian's one jalv per plug-in, Elk's Sushi,
// PiPedal), written against lilv: it knows a plug-in's controls only as its input control ports,
// gives an atom input an empty sequence, and offers urid:map, options with the block length and
// the bounded block length. Offered nothing at all, it is as strict as lv2apply.
class Lv2PedalboardHost
{
public:
    // With nothing, the plug-in gets a null feature list, so one that refuses to start without a
    // feature makes the constructor throw.
    enum class Offers { pedalboardFeatures, nothing };

    struct Control
    {
        // The minimum and maximum are as lilv reports them, NaN where the plug-in states none; a
        // missing default becomes 0.
        juce::String symbol, name;
        float minimum = 0.0f, defaultValue = 0.0f, maximum = 0.0f;
    };

    // Loads the plug-in `pluginUri` from `bundle` (and presets from the bundles in
    // `presetBundles`), with the ports at their defaults. Throws std::runtime_error when lilv
    // cannot find or instantiate it.
    Lv2PedalboardHost (const juce::File& bundle, const juce::String& pluginUri, double sampleRate, int maxBlockLength,
                       Offers offers = Offers::pedalboardFeatures, const juce::Array<juce::File>& presetBundles = {})
        : world (lilv_world_new()), blockLength (maxBlockLength)
    {
        auto folders = presetBundles;
        folders.insert (0, bundle);
        for (const auto& folder : folders)
        {
            // lilv takes a bundle as the URI of its folder, and needs the trailing slash to
            // resolve the files inside it.
            auto* folderUri = lilv_new_file_uri (world, nullptr, (folder.getFullPathName() + "/").toRawUTF8());
            lilv_world_load_bundle (world, folderUri);
            lilv_node_free (folderUri);
        }

        auto* uri = lilv_new_uri (world, pluginUri.toRawUTF8());
        // The plug-in belongs to the world, so it is not freed separately and is valid only until
        // lilv_world_free().
        plugin = lilv_plugins_get_by_uri (lilv_world_get_all_plugins (world), uri);
        lilv_node_free (uri);
        if (plugin == nullptr)
            throw std::runtime_error ("lilv finds no " + pluginUri.toStdString() + " in " + bundle.getFullPathName().toStdString());

        mapFeature = { this, &Lv2PedalboardHost::map };
        const auto intType = map (this, LV2_ATOM__Int);
        // Each option points at its value, so the plug-in reads minimumBlockLength and blockLength
        // from the members themselves. The entry of zeros ends the array.
        options = { { LV2_OPTIONS_INSTANCE, 0, map (this, LV2_BUF_SIZE__minBlockLength), sizeof (int32_t), intType, &minimumBlockLength },
                    { LV2_OPTIONS_INSTANCE, 0, map (this, LV2_BUF_SIZE__maxBlockLength), sizeof (int32_t), intType, &blockLength },
                    { LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr } };
        // features stores options.data(), and featureList stores the addresses of the elements of
        // features, so the three are filled in this order and must not be resized afterwards. The
        // null pointer ends the list.
        features = { { LV2_URID__map, &mapFeature }, { LV2_OPTIONS__options, options.data() }, { LV2_BUF_SIZE__boundedBlockLength, nullptr } };
        featureList = { &features[0], &features[1], &features[2], nullptr };

        instance = lilv_plugin_instantiate (plugin, sampleRate, offers == Offers::nothing ? nullptr : featureList.data());
        if (instance == nullptr)
            throw std::runtime_error ("lilv cannot instantiate " + pluginUri.toStdString());

        connectPorts();
        lilv_instance_activate (instance);
    }

    ~Lv2PedalboardHost()
    {
        if (instance != nullptr)
        {
            // The instance depends on the plug-in's data in the world, so it goes first, and LV2
            // wants it deactivated before it is freed.
            lilv_instance_deactivate (instance);
            lilv_instance_free (instance);
        }
        lilv_world_free (world);
    }

    // A copy would leave the plug-in's ports and the URID map's handle pointing into the original
    // object. Declaring these as deleted rules out moves too.
    Lv2PedalboardHost (const Lv2PedalboardHost&) = delete;
    Lv2PedalboardHost& operator= (const Lv2PedalboardHost&) = delete;

    // The input control ports, in the order of their indices.
    const std::vector<Control>& controls() const noexcept { return controlInputs; }

    void set (const juce::String& symbol, float value) { portValues.at (indexOf (symbol)) = value; }
    float valueOf (const juce::String& symbol) const { return portValues.at (indexOf (symbol)); }

    // Every input control port at its default.
    void setDefaults()
    {
        for (const auto& control : controlInputs)
            set (control.symbol, control.defaultValue);
    }

    // What the port designated lv2:latency reported at the last run.
    int latency() const { return latencyPort.has_value() ? juce::roundToInt (portValues[*latencyPort]) : 0; }

    // The labels of the presets lilv finds for the plug-in.
    juce::StringArray presetLabels()
    {
        juce::StringArray labels;
        forEachPreset ([&] (const LilvNode*, const juce::String& label) { labels.add (label); });
        return labels;
    }

    // Sets the ports to the values the preset with this label stores, as lilv restores them.
    void applyPreset (const juce::String& label)
    {
        bool found = false;
        // forEachPreset() cannot be stopped early, so `found` makes the first of several presets
        // with the same label win and the others pass by.
        forEachPreset ([&] (const LilvNode* preset, const juce::String& presetLabel)
        {
            if (presetLabel != label || found)
                return;

            found = true;
            auto* state = lilv_state_new_from_world (world, &mapFeature, preset);
            if (state == nullptr)
                throw std::runtime_error ("lilv reads no state from the preset " + label.toStdString());

            // lilv calls setPortValue() for each port value the preset stores, and offers other
            // stored properties to the instance itself.
            lilv_state_restore (state, instance, &Lv2PedalboardHost::setPortValue, this, 0, featureList.data());
            lilv_state_free (state);
        });

        if (! found)
            throw std::runtime_error ("no preset labelled " + label.toStdString());
    }

    // Plays `input` through the plug-in in blocks of `blockSize`, the ports as they are set.
    juce::AudioBuffer<float> render (const juce::AudioBuffer<float>& input, int blockSize)
    {
        juce::AudioBuffer<float> output (static_cast<int> (audioOutputs.size()), input.getNumSamples());
        connectAudio (blockSize);

        for (int start = 0; start < input.getNumSamples(); start += blockSize)
        {
            // The last block may be short: 1000 samples in blocks of 256 end with one of 232.
            const auto length = std::min (blockSize, input.getNumSamples() - start);
            // Plug-in inputs beyond the channels of `input` get its last channel, so a mono buffer
            // feeds both sides of a stereo plug-in.
            for (int channel = 0; channel < inputBlock.getNumChannels(); ++channel)
                inputBlock.copyFrom (channel, 0, input, std::min (channel, input.getNumChannels() - 1), start, length);

            run (length);

            for (int channel = 0; channel < output.getNumChannels(); ++channel)
                output.copyFrom (channel, start, outputBlock, channel, 0, length);
        }
        return output;
    }

    // Connects the audio ports to buffers of the host's own, `blockSize` long.
    void connectAudio (int blockSize)
    {
        // setSize() may move the samples, so the ports are connected again after it. Keep
        // blockSize within the constructor's maxBlockLength, the limit the plug-in was told.
        inputBlock.setSize (static_cast<int> (audioInputs.size()), blockSize);
        outputBlock.setSize (static_cast<int> (audioOutputs.size()), blockSize);
        for (size_t channel = 0; channel < audioInputs.size(); ++channel)
            lilv_instance_connect_port (instance, audioInputs[channel], inputBlock.getWritePointer ((int) channel));
        for (size_t channel = 0; channel < audioOutputs.size(); ++channel)
            lilv_instance_connect_port (instance, audioOutputs[channel], outputBlock.getWritePointer ((int) channel));
    }

    // One block of `length` samples (at most what connectAudio was given) through the buffers
    // connectAudio made, with the ports as they are set: nothing of the host's allocates here.
    void run (int length)
    {
        for (auto& [port, sequence] : atomInputs)
        {
            // An empty sequence still has a body: its size counts the 8 bytes of unit and padding,
            // and no events.
            sequence.atom = { sizeof (LV2_Atom_Sequence_Body), sequenceType };
            sequence.body = { 0, 0 };
        }
        // Before a run, the size of an output atom tells the plug-in how much room follows the
        // header: 1024 * 16 - 8 = 16376 bytes. The plug-in replaces it with the size of what it
        // wrote, so it is set afresh for each block.
        for (auto& [port, buffer] : atomOutputs)
            buffer.front().atom = { (uint32_t) (buffer.size() * sizeof (LV2_Atom_Sequence) - sizeof (LV2_Atom)), chunkType };

        lilv_instance_run (instance, (uint32_t) length);
    }

private:
    static LV2_URID map (LV2_URID_Map_Handle handle, const char* uri)
    {
        // IDs count up from 1, because LV2 keeps 0 for a failed mapping: sequenceType gets 1,
        // chunkType 2, and the constructor's LV2_ATOM__Int 3. A URI seen before keeps its ID,
        // since emplace() leaves an existing entry alone.
        auto& ids = static_cast<Lv2PedalboardHost*> (handle)->uridOf;
        return ids.emplace (uri, (LV2_URID) ids.size() + 1).first->second;
    }

    static void setPortValue (const char* symbol, void* handle, const void* value, uint32_t size, uint32_t type)
    {
        auto& host = *static_cast<Lv2PedalboardHost*> (handle);
        // The value is read as a float just below, so another size or type has to be turned away
        // first.
        if (size != sizeof (float) || type != map (handle, LV2_ATOM__Float))
            throw std::runtime_error (std::string ("the preset gives the port ") + symbol + " a value that is not a float");

        host.set (symbol, *static_cast<const float*> (value));
    }

    uint32_t indexOf (const juce::String& symbol) const
    {
        const auto* port = lilv_plugin_get_port_by_symbol (plugin, node (lilv_new_string (world, symbol.toRawUTF8())).get());
        if (port == nullptr)
            throw std::runtime_error ("the plug-in has no port " + symbol.toStdString());
        return lilv_port_get_index (plugin, port);
    }

    struct NodeDeleter
    {
        void operator() (LilvNode* n) const { lilv_node_free (n); }
    };
    using Node = std::unique_ptr<LilvNode, NodeDeleter>;
    // Takes ownership, so pass only nodes that lilv leaves to the caller to free.
    static Node node (LilvNode* n) { return Node (n); }
    Node uri (const char* text) const { return node (lilv_new_uri (world, text)); }

    template <typename Callback>
    void forEachPreset (Callback&& callback)
    {
        const auto presetClass = uri ("http://lv2plug.in/ns/ext/presets#Preset");
        const auto label = uri ("http://www.w3.org/2000/01/rdf-schema#label");
        auto* presets = lilv_plugin_get_related (plugin, presetClass.get());

        LILV_FOREACH (nodes, i, presets)
        {
            const auto* preset = lilv_nodes_get (presets, i);
            // A bundle's manifest may only name the preset and point to another file; this loads
            // that file, so that its label and values can be found. Presets without a label are
            // skipped.
            lilv_world_load_resource (world, preset);
            auto* labels = lilv_world_find_nodes (world, preset, label.get(), nullptr);
            if (labels != nullptr && lilv_nodes_size (labels) > 0)
                callback (preset, juce::String::fromUTF8 (lilv_node_as_string (lilv_nodes_get_first (labels))));
            lilv_nodes_free (labels);
        }
        lilv_nodes_free (presets);
    }

    void connectPorts()
    {
        const auto inputClass = uri (LV2_CORE__InputPort), outputClass = uri (LV2_CORE__OutputPort);
        const auto audioClass = uri (LV2_CORE__AudioPort), controlClass = uri (LV2_CORE__ControlPort);
        const auto atomClass = uri (LV2_ATOM__AtomPort), reportsLatency = uri (LV2_CORE__reportsLatency);
        const auto optional = uri (LV2_CORE__connectionOptional);

        const auto numPorts = lilv_plugin_get_num_ports (plugin);
        // Sized once, before the loop: the plug-in keeps the addresses of these elements, and a
        // later resize could move them.
        portValues.assign (numPorts, 0.0f);
        std::vector<float> minimums (numPorts), maximums (numPorts), defaults (numPorts);
        lilv_plugin_get_port_ranges_float (plugin, minimums.data(), maximums.data(), defaults.data());

        for (uint32_t index = 0; index < numPorts; ++index)
        {
            const auto* port = lilv_plugin_get_port_by_index (plugin, index);
            const auto isInput = lilv_port_is_a (plugin, port, inputClass.get());
            const auto isOutput = lilv_port_is_a (plugin, port, outputClass.get());

            if (lilv_port_is_a (plugin, port, audioClass.get()))
            {
                (isInput ? audioInputs : audioOutputs).push_back (index);
            }
            else if (lilv_port_is_a (plugin, port, controlClass.get()))
            {
                // lilv gives NaN for a port that states no default.
                portValues[index] = std::isnan (defaults[index]) ? 0.0f : defaults[index];
                lilv_instance_connect_port (instance, index, &portValues[index]);

                if (isInput)
                {
                    // lilv_port_get_name() returns a node the caller must free, whereas the
                    // symbol's node belongs to the plug-in.
                    const auto name = node (lilv_port_get_name (plugin, port));
                    controlInputs.push_back ({ juce::String::fromUTF8 (lilv_node_as_string (lilv_port_get_symbol (plugin, port))),
                                               juce::String::fromUTF8 (lilv_node_as_string (name.get())),
                                               minimums[index], portValues[index], maximums[index] });
                }
                else if (isOutput && lilv_port_has_property (plugin, port, reportsLatency.get()))
                {
                    // The plug-in writes its latency into portValues at this index, so latency()
                    // reads the starting value until the first run().
                    latencyPort = index;
                }
            }
            else if (lilv_port_is_a (plugin, port, atomClass.get()))
            {
                if (isInput)
                    lilv_instance_connect_port (instance, index, &atomInputs[index]);
                else
                    lilv_instance_connect_port (instance, index, atomOutputs.emplace (index, std::vector<LV2_Atom_Sequence> (1024)).first->second.data());
            }
            else if (! lilv_port_has_property (plugin, port, optional.get()))
            {
                // A plug-in may use each port that is not marked optional without checking it, so
                // loading stops rather than leave one unconnected.
                throw std::runtime_error ("port " + std::to_string (index) + " has a type this host does not know");
            }
        }
    }

    LilvWorld* world = nullptr;
    const LilvPlugin* plugin = nullptr;
    LilvInstance* instance = nullptr;

    // Declared before sequenceType and chunkType, whose initialisers call map() and need this to
    // be constructed already.
    std::map<std::string, LV2_URID> uridOf;
    LV2_URID_Map mapFeature {};
    int32_t minimumBlockLength = 0;
    int32_t blockLength = 0;
    std::vector<LV2_Options_Option> options;
    std::vector<LV2_Feature> features;
    std::vector<const LV2_Feature*> featureList;

    std::vector<float> portValues;
    std::vector<Control> controlInputs;
    std::vector<uint32_t> audioInputs, audioOutputs;
    std::optional<uint32_t> latencyPort;
    // A std::map keeps its elements in place as others are added, so the addresses connected in
    // connectPorts() stay valid.
    std::map<uint32_t, LV2_Atom_Sequence> atomInputs;
    std::map<uint32_t, std::vector<LV2_Atom_Sequence>> atomOutputs;
    LV2_URID sequenceType = map (this, LV2_ATOM__Sequence), chunkType = map (this, LV2_ATOM__Chunk);
    juce::AudioBuffer<float> inputBlock, outputBlock;
};
