#include "pedal/dsp/StateVariableFilter.h"
#include "../../common/TestSignals.h"

#include <juce_dsp/juce_dsp.h>

#include <gtest/gtest.h>

using namespace pedal;

// The engine's filters must sound exactly like JUCE's state-variable filter they stand in for:
// the same samples, bit for bit, at the rates the engine runs them at (host rates and four times
// those) and its cutoffs, from both outputs.
TEST (StateVariableFilter, GivesJuceTptFiltersSamplesBitForBit)
{
    using JuceType = juce::dsp::StateVariableTPTFilterType;

    for (double sampleRate : { 44100.0, 48000.0, 96000.0, 176400.0, 192000.0, 384000.0 })
        for (float cutoff : { 25.0f, 60.0f, 800.0f, 9000.0f })
            for (bool highPass : { false, true })
            {
                juce::dsp::StateVariableTPTFilter<float> reference;
                reference.prepare ({ sampleRate, 512, 1 });
                reference.setType (highPass ? JuceType::highpass : JuceType::lowpass);
                reference.setCutoffFrequency (cutoff);

                StateVariableFilter filter;
                filter.prepare (sampleRate, cutoff);

                // Loud noise with a full-scale step in it: every part of the arithmetic gets used.
                juce::Random random (1234);
                int mismatches = 0;
                for (int i = 0; i < 8192; ++i)
                {
                    const float x = (i >= 4000 && i < 4100) ? 1.0f : noiseSample (random);
                    const float expected = reference.processSample (0, x);
                    const float actual = highPass ? filter.processHighPass (x) : filter.processLowPass (x);
                    mismatches += actual != expected;
                }

                EXPECT_EQ (mismatches, 0) << sampleRate << " Hz, cutoff " << cutoff << (highPass ? ", high-pass" : ", low-pass");
            }
}
