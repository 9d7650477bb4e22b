#include "PluginSession.h"

#include "ParameterText.h"
#include "Product.h"
#include "RenderError.h"
#include "pedal/plugin/Vst3BundleLayout.h"

#include <algorithm>
#include <cstdio>
#include <functional>

#if JUCE_LINUX
 #include <dlfcn.h>
 #include <fcntl.h>
 #include <unistd.h>
#endif

namespace pedal
{
namespace
{
// VST3 gives hosts numeric parameter ids only; the pedals' own ids are their parameter names in
// lower case, and those are what users type.
juce::String idFromName (const juce::String& name)
{
    return name.trim().toLowerCase().replaceCharacter (' ', '-');
}

// The folder inside a bundle that holds its shared library for this machine, as each format lays
// it out.
juce::File moduleOf (const juce::File& bundle)
{
    if (bundle.hasFileExtension ("lv2"))
    {
        const auto libraries = bundle.findChildFiles (juce::File::findFiles, false, "*.so");
        return libraries.isEmpty() ? bundle.getChildFile ("lib" + bundle.getFileNameWithoutExtension() + ".so")
                                   : libraries.getFirst();
    }

    return bundle.getChildFile ("Contents").getChildFile (pedal::vst3ArchitectureFolder).getChildFile (bundle.getFileNameWithoutExtension() + ".so");
}

// Why the bundle's shared library would not load, or nothing when it loads.
juce::String moduleLoadError ([[maybe_unused]] const juce::File& bundle)
{
#if JUCE_LINUX
    const auto module = moduleOf (bundle);

    if (! module.existsAsFile())
        return "it has no module " + quoted (module);

    if (auto* handle = dlopen (module.getFullPathName().toRawUTF8(), RTLD_LAZY | RTLD_LOCAL))
    {
        dlclose (handle);
        return {};
    }

    return juce::String (dlerror()).upToFirstOccurrenceOf ("\n", false, false);
#else
    return {};
#endif
}

// An LV2 bundle's manifest names the files that describe the plug-in; one that is missing or
// unreadable leaves a plug-in that a host finds but cannot open.
juce::String lv2DescriptionError (const juce::File& bundle)
{
    if (! bundle.hasFileExtension ("lv2"))
        return {};

    const auto manifest = bundle.getChildFile ("manifest.ttl");
    if (! manifest.existsAsFile())
        return "it has no manifest " + quoted (manifest);

    auto text = manifest.loadFileAsString();
    for (auto start = text.indexOfChar ('<'); start >= 0; start = text.indexOfChar (start + 1, '<'))
    {
        const auto name = text.substring (start + 1, text.indexOfChar (start, '>'));
        if (name.endsWith (".ttl") && ! name.containsChar (':'))
            if (const auto file = bundle.getChildFile (name); ! file.existsAsFile() || file.loadFileAsString().isEmpty())
                return "its description " + quoted (file) + " is missing or unreadable";
    }

    return {};
}

// Names the reason a module failed to load, which JUCE's plug-in scan does not report.
juce::String whyModuleWillNotLoad (const juce::File& bundle)
{
    if (const auto error = moduleLoadError (bundle); error.isNotEmpty())
        return error;

    if (const auto error = lv2DescriptionError (bundle); error.isNotEmpty())
        return error;

    // LV2 hosts load the first copy of a plug-in they find, and ~/.lv2 is searched first.
    if (bundle.hasFileExtension ("lv2"))
        return "its module loads but offers no plug-in, or another copy of the same plug-in is installed "
               "(an LV2 host takes the one in ~/.lv2 first)";

    return "its module loads but offers no plug-in";
}

// JUCE's LV2 host first asks lilv for the bundle's path as a plug-in URI, and lilv says on the
// standard error that a path is no URI: a line that would only puzzle. It is kept from the terminal.
class QuietStandardError
{
public:
    QuietStandardError()
    {
       #if JUCE_LINUX
        std::fflush (stderr);
        saved = dup (STDERR_FILENO);
        const auto nowhere = open ("/dev/null", O_WRONLY);
        if (saved >= 0 && nowhere >= 0)
            dup2 (nowhere, STDERR_FILENO);
        if (nowhere >= 0)
            close (nowhere);
       #endif
    }

    ~QuietStandardError()
    {
       #if JUCE_LINUX
        std::fflush (stderr);
        if (saved >= 0)
        {
            dup2 (saved, STDERR_FILENO);
            close (saved);
        }
       #endif
    }

private:
    int saved = -1;
};

void withVST3Client (const juce::AudioPluginInstance& instance,
                     const std::function<void (const juce::ExtensionsVisitor::VST3Client&)>& action)
{
    struct Visitor final : juce::ExtensionsVisitor
    {
        explicit Visitor (const std::function<void (const VST3Client&)>& actionToRun) : run (actionToRun) {}
        void visitVST3Client (const VST3Client& client) override { run (client); }
        const std::function<void (const VST3Client&)>& run;
    };

    Visitor visitor (action);
    instance.getExtensions (visitor);
}
} // namespace

PluginSession::PluginSession (const juce::File& bundle)
{
    const auto fail = [&] (const juce::String& why)
    {
        throw RenderError (ExitCode::plugin, "cannot load the plug-in " + quoted (bundle) + ": " + why);
    };

    if (! bundle.exists())
        fail ("there is no such bundle");

    if (! bundle.isDirectory() || ! (bundle.hasFileExtension ("vst3") || bundle.hasFileExtension ("lv2")))
        fail ("it is not a VST3 or LV2 bundle (a folder whose name ends in .vst3 or .lv2)");

    if (bundle.hasFileExtension ("lv2"))
        format = std::make_unique<juce::LV2PluginFormat>();
    else
        format = std::make_unique<juce::VST3PluginFormat>();

    juce::OwnedArray<juce::PluginDescription> descriptions;
    {
        const QuietStandardError quiet;
        format->findAllTypesForFile (descriptions, bundle.getFullPathName());
    }

    if (descriptions.isEmpty())
        fail (whyModuleWillNotLoad (bundle));

    juce::String error;
    {
        const QuietStandardError quiet;
        instance = format->createInstanceFromDescription (*descriptions.getFirst(), 48000.0, 512, error);
    }

    if (instance == nullptr)
    {
        for (const auto& reason : { moduleLoadError (bundle), lv2DescriptionError (bundle) })
            if (reason.isNotEmpty())
                fail (reason);

        fail (error.isEmpty() ? juce::String ("the module refused to create an instance") : error);
    }

    for (auto* parameter : instance->getParameters())
        if (parameter != instance->getBypassParameter())
            parameters.push_back ({ idFromName (parameter->getName (64)), parameter });

    // The LV2's footswitch is its port designated lv2:enabled, which JUCE's LV2 host offers as its
    // bypass: the footswitch under its own id, the other way round.
    if (isLv2() && instance->getBypassParameter() != nullptr && product().enableParameterId.isNotEmpty())
        parameters.push_back ({ product().enableParameterId, instance->getBypassParameter(), true });
}

// The instance goes before the format that made it.
PluginSession::~PluginSession()
{
    instance = nullptr;
}

bool PluginSession::isLv2() const
{
    return dynamic_cast<juce::LV2PluginFormat*> (format.get()) != nullptr;
}

namespace
{
void processSilence (juce::AudioPluginInstance& plugin, int blockSize)
{
    juce::AudioBuffer<float> silence (std::max (plugin.getTotalNumInputChannels(), plugin.getTotalNumOutputChannels()), blockSize);
    silence.clear();
    juce::MidiBuffer noMidi;
    plugin.processBlock (silence, noMidi);
}
} // namespace

int PluginSession::prepareAndMeasureLatency (double sampleRate, int blockSize)
{
    // JUCE's VST3 host skips a preparation that repeats the last one while the plug-in is active;
    // released first, the plug-in starts over from rest however it was used before.
    instance->releaseResources();
    instance->prepareToPlay (sampleRate, blockSize);
    preparedBlockSize = blockSize;

    if (isLv2())
    {
        processSilence (*instance, blockSize);
        instance->releaseResources();
        instance->prepareToPlay (sampleRate, blockSize);
    }

    return instance->getLatencySamples();
}

juce::MemoryBlock PluginSession::hostState()
{
    if (isLv2())
    {
        if (preparedBlockSize == 0)
            prepareAndMeasureLatency (48000.0, 512);

        processSilence (*instance, preparedBlockSize);
    }

    juce::MemoryBlock state;
    instance->getStateInformation (state);
    return state;
}

namespace
{
// JUCE finds the running program from argv[0], a bare name when the command was found on PATH;
// Linux names the file itself in /proc/self/exe.
juce::File ownExecutable()
{
#if JUCE_LINUX
    return juce::File ("/proc/self/exe").getLinkedTarget();
#else
    return juce::File::getSpecialLocation (juce::File::currentExecutableFile);
#endif
}
} // namespace

juce::File PluginSession::resolveBundle (const juce::File& chosen)
{
    if (chosen != juce::File())
        return chosen;

    const auto bundleName = product().displayName + ".vst3";
    const auto installedBeside = ownExecutable().getParentDirectory().getSiblingFile ("lib/vst3/" + bundleName);

    if (installedBeside.isDirectory())
        return installedBeside;

    const juce::File built (PEDAL_BUILT_BUNDLE);

    if (built.isDirectory())
        return built;

    return juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile (".vst3/" + bundleName);
}

const NamedParameter& PluginSession::find (const juce::String& id) const
{
    const auto match = std::find_if (parameters.begin(), parameters.end(),
                                     [&] (const NamedParameter& named) { return named.id == id.toLowerCase(); });

    if (match == parameters.end())
    {
        juce::StringArray known;
        for (const auto& named : parameters)
            known.add ("--" + named.id);

        throw RenderError (ExitCode::usage, "unknown option or parameter --" + id + " (" + instance->getName()
                                                + " has " + known.joinIntoString (", ") + ")");
    }

    return *match;
}

void PluginSession::apply (const std::vector<ParameterSetting>& settings)
{
    for (const auto& setting : settings)
    {
        const auto& named = find (setting.id);
        const auto normalised = ParameterText::toNormalised (*named.parameter, setting.value);

        if (! normalised)
            throw RenderError (ExitCode::usage, "--" + named.id + " must be " + ParameterText::describeRange (*named.parameter)
                                                    + ", not '" + setting.value + "'");

        named.parameter->setValue (named.normalisedFrom (*normalised));
    }
}

void PluginSession::loadPreset (const juce::File& presetFile)
{
    juce::MemoryBlock bytes;

    if (! presetFile.existsAsFile())
        throw RenderError (ExitCode::input, "cannot find the preset " + quoted (presetFile));

    if (! presetFile.loadFileAsData (bytes))
        throw RenderError (ExitCode::input, "cannot read the preset " + quoted (presetFile));

    if (isLv2())
        throw RenderError (ExitCode::plugin, "preset files are VST3 presets: load them with the VST3 plug-in, not the "
                                                 + format->getName());

    bool loaded = false;
    withVST3Client (*instance, [&] (const auto& client) { loaded = client.setPreset (bytes); });

    if (! loaded)
        throw RenderError (ExitCode::input, quoted (presetFile) + " is not a preset of " + instance->getName());

    // JUCE refreshes its copy of the parameter values only when state arrives through
    // setStateInformation, so the loaded state makes one more trip that way.
    juce::MemoryBlock state;
    instance->getStateInformation (state);
    instance->setStateInformation (state.getData(), (int) state.getSize());
}

juce::MemoryBlock PluginSession::createPreset() const
{
    if (isLv2())
        throw RenderError (ExitCode::plugin, "preset files are VST3 presets: save them with the VST3 plug-in, not the "
                                                 + format->getName());

    juce::MemoryBlock bytes;
    withVST3Client (*instance, [&] (const auto& client) { bytes = client.getPreset(); });

    if (bytes.isEmpty())
        throw RenderError (ExitCode::plugin, instance->getName() + " gave no state to save as a preset");

    return bytes;
}

juce::String PluginSession::describeParameters() const
{
    juce::String text;

    for (const auto& named : parameters)
    {
        const auto value = named.normalisedFrom (named.parameter->getValue());
        text << "--" << named.id.paddedRight (' ', 12) << ParameterText::describeRange (*named.parameter) << "; now "
             << named.parameter->getText (value, 64) << juce::newLine;
    }

    return text;
}
} // namespace pedal
