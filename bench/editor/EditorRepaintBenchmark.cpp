#include "pedal/editor/PedalPluginEditor.h"
#include "pedal/plugin/PedalPluginProcessor.h"
#include "products/vornhale/VornhaleDefinition.h"

#include <benchmark/benchmark.h>

using namespace pedal;
using namespace vornhale;

// Milliseconds per full repaint of the editor (photograph, LED overlay, lever frame and the five
// knobs) at the opening width and at the largest: what opening, uncovering or resizing the window
// costs. (A change of one control repaints only that control's area, and an untouched pedal none.)
// The aim is well under 4 ms at the largest size.
namespace
{
// Every part of the picture is drawn: the LED overlay only appears while the pedal is off, and
// turned knobs are resampled, not copied.
void setEverythingDrawn (PedalPluginProcessor& processor)
{
    auto& state = processor.getParameterState();
    const std::pair<const char*, float> values[] { { "field", 0.1f }, { "arc", 0.3f }, { "frequency", 0.6f },
                                                   { "resonance", 0.8f }, { "mix", 1.0f }, { "mode", 2.0f },
                                                   { "active", 0.0f } };

    for (const auto& [id, plainValue] : values)
    {
        auto* parameter = state.getParameter (id);
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (plainValue));
    }
}

struct OpenEditor
{
    explicit OpenEditor (int width)
    {
        setEverythingDrawn (processor);
        editor.setBoundsConstrained (editor.getBounds().withWidth (width));
        window = juce::Image (juce::Image::RGB, editor.getWidth(), editor.getHeight(), true);
    }

    PedalPluginProcessor processor { makeVornhaleDefinition() };
    PedalPluginEditor editor { processor };
    juce::Image window;   // what the window's peer would hand the editor to paint into

    void repaint()
    {
        juce::Graphics g (window);
        editor.paintEntireComponent (g, true);
    }
};

void fullRepaint (benchmark::State& benchState)
{
    OpenEditor open ((int) benchState.range (0));
    open.repaint();   // the first paint after a resize prepares the scaled photograph
    benchState.counters["width"] = (double) open.window.getWidth();

    for (auto _ : benchState)
    {
        open.repaint();
        benchmark::DoNotOptimize (open.window.getPixelAt (0, 0));
    }
}

// What a resize costs: the photograph is resampled once for the new size, then painted.
void repaintAfterResize (benchmark::State& benchState)
{
    const auto width = (int) benchState.range (0);
    OpenEditor open (width);
    auto toggle = false;

    for (auto _ : benchState)
    {
        toggle = ! toggle;
        open.editor.setSize (width - (toggle ? 1 : 0), open.editor.getHeight());
        open.repaint();
    }
}
} // namespace

BENCHMARK (fullRepaint)->Arg (640)->Arg (1280)->Unit (benchmark::kMillisecond);
BENCHMARK (repaintAfterResize)->Arg (640)->Arg (1280)->Unit (benchmark::kMillisecond);

// JUCE's graphics need its message manager and fonts set up, as in any GUI program.
int main (int argc, char** argv)
{
    const juce::ScopedJuceInitialiser_GUI juceInitialiser;
    benchmark::Initialize (&argc, argv);

    if (benchmark::ReportUnrecognizedArguments (argc, argv))
        return 1;

    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
