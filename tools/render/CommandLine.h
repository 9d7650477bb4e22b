#pragma once

#include <juce_core/juce_core.h>

#include <optional>
#include <vector>

namespace pedal
{
enum class SampleFormat
{
    int16,
    int24,
    float32
};

// A plug-in parameter as typed on the command line, checked only once the plug-in is loaded.
struct ParameterSetting
{
    juce::String id;
    juce::String value;
};

struct RenderOptions
{
    juce::File input;
    juce::File output;
    juce::File plugin; // the default bundle when this is the empty file
    int blockSize = 512;
    SampleFormat sampleFormat = SampleFormat::int24;
    std::vector<ParameterSetting> parameters;
    juce::File preset;
    juce::String factoryPreset; // a factory preset by name, instead of a preset file
    juce::File savePreset;
    bool widenToStereo = false; // a mono input goes through the plug-in's stereo layout
    bool compensateLatency = true;
    bool keepTail = true; // go on past the input's end while the effect still sounds
    bool quiet = false;
    bool force = false;
};

enum class Command
{
    render,
    demo,
    benchmark,
    listParameters,
    listPresets,
    writeFactoryPresets,
    help,
    version
};

struct CommandLine
{
    Command command = Command::render;
    RenderOptions options;
    juce::File demoFolder;
    juce::File presetFolder; // where --write-factory-presets writes
};

// Throws RenderError (usage) for anything that can be judged without the plug-in.
CommandLine parseCommandLine (const juce::StringArray& arguments);

juce::String usageText();

// The command, its product and the product's version, as help2man and packaging tools read it.
juce::String versionText();
} // namespace pedal
