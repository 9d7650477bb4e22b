#include "../common/Lv2PedalboardHost.h"
#include "../common/Lv2PedalboardPlay.h"

#include "AudioFiles.h"

#include <exception>
#include <iostream>

// Plays the host tests' signal and settings through the LV2 in the pedalboard-style host, once in
// each of the comparisons' block lengths, into 32-bit float WAV files named by the block length:
// the arm64 check runs it on both architectures and compares the files sample for sample.
//
//   vornhale_lv2_pedalboard_render BUNDLE FOLDER
int main (int argc, char** argv)
{
    if (argc != 3)
    {
        std::cerr << "usage: " << argv[0] << " BUNDLE FOLDER\n";
        return 2;
    }

    try
    {
        const juce::File bundle (juce::String::fromUTF8 (argv[1]));
        const juce::File folder (juce::String::fromUTF8 (argv[2]));
        if (! folder.createDirectory())
            throw std::runtime_error ("cannot make " + folder.getFullPathName().toStdString());

        const auto input = lv2_pedalboard::testSignal (48000);
        for (const int blockSize : lv2_pedalboard::blockSizes)
        {
            Lv2PedalboardHost host (bundle, VORNHALE_LV2_URI, lv2_pedalboard::rate, blockSize);
            for (const auto& [symbol, value] : lv2_pedalboard::settings)
                host.set (symbol, value);
            const auto output = host.render (input, blockSize);

            pedal::writeWavFile (folder.getChildFile ("pedalboard-" + juce::String (blockSize) + ".wav"), output,
                                 lv2_pedalboard::rate, pedal::SampleFormat::float32);
        }
    }
    catch (const std::exception& error)
    {
        std::cerr << argv[0] << ": " << error.what() << '\n';
        return 1;
    }
    return 0;
}
