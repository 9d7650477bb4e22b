#pragma once

#include "pedal/editor/PedalPluginEditor.h"
#include "pedal/plugin/PedalPluginProcessor.h"
#include "pedal/editor/PedalSkinComponent.h"
#include "products/vornhale/VornhaleDefinition.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace juce::detail
{
// JUCE's own: runs one message or event waiting on Linux (juce_Messaging_linux.cpp).
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce::detail

// Helpers shared by the editor's tests: what the host hears, synthetic mouse events, rendering and
// pixel comparison, and pictures made in the test to stand in for a product's artwork.
namespace editor_test
{
// Parameter indices of the product, in host order.
enum ProductParameter
{
    fieldIndex = 0,
    modeIndex = 5,
    activeIndex = 6
};

struct HostEvent
{
    enum Kind
    {
        gestureBegin,
        valueChange,
        gestureEnd
    };

    Kind kind;
    int parameterIndex;
    float normalisedValue = 0.0f;

    bool operator== (const HostEvent& other) const
    {
        return kind == other.kind && parameterIndex == other.parameterIndex
            && std::abs (normalisedValue - other.normalisedValue) < 1.0e-6f;
    }
};

inline void PrintTo (const HostEvent& event, std::ostream* stream)
{
    static const char* const kinds[] = { "begin", "change", "end" };
    *stream << kinds[event.kind] << " " << event.parameterIndex << " " << event.normalisedValue;
}

// Everything the host is told about parameters, in the order it is told.
class HostEventLog : private juce::AudioProcessorListener
{
public:
    explicit HostEventLog (juce::AudioProcessor& processorToWatch) : processor (processorToWatch)
    {
        processor.addListener (this);
    }

    ~HostEventLog() override { processor.removeListener (this); }

    std::vector<HostEvent> events;

private:
    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float value) override
    {
        events.push_back ({ HostEvent::valueChange, index, value });
    }

    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}

    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index) override
    {
        events.push_back ({ HostEvent::gestureBegin, index });
    }

    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index) override
    {
        events.push_back ({ HostEvent::gestureEnd, index });
    }

    juce::AudioProcessor& processor;
};

inline std::vector<HostEvent> oneGesture (int parameterIndex, float normalisedValue)
{
    return { { HostEvent::gestureBegin, parameterIndex },
             { HostEvent::valueChange, parameterIndex, normalisedValue },
             { HostEvent::gestureEnd, parameterIndex } };
}

// A left-button event as the framework would deliver it to the component, pressed at downPosition.
inline juce::MouseEvent mouseEvent (juce::Component& component, juce::Point<float> position,
                                    juce::Point<float> downPosition, int clicks = 1,
                                    juce::ModifierKeys modifiers = juce::ModifierKeys::leftButtonModifier)
{
    const auto now = juce::Time::getCurrentTime();
    return { juce::Desktop::getInstance().getMainMouseSource(),
             position,
             modifiers,
             juce::MouseInputSource::defaultPressure,
             juce::MouseInputSource::defaultOrientation,
             juce::MouseInputSource::defaultRotation,
             juce::MouseInputSource::defaultTiltX,
             juce::MouseInputSource::defaultTiltY,
             &component,
             &component,
             now,
             downPosition,
             now,
             clicks,
             position != downPosition };
}

inline juce::MouseEvent mouseEvent (juce::Component& component, juce::Point<float> position, int clicks = 1)
{
    return mouseEvent (component, position, position, clicks);
}

// A press and release at one point: what the user calls a click.
inline void click (juce::Component& component, juce::Point<float> position, int clicks = 1)
{
    component.mouseDown (mouseEvent (component, position, clicks));
    component.mouseUp (mouseEvent (component, position, clicks));
}

// A component answers contains(), and so accepts a click, only where it is really on the screen: in
// a window on the test display.
inline void putOnScreen (juce::Component& component)
{
    component.addToDesktop (0);
    component.setVisible (true);
}

inline juce::Point<float> centreOf (const juce::Component& component)
{
    return component.getLocalBounds().getCentre().toFloat();
}

// This build permits no modal loops, so a test that waits for the window runs JUCE's message queue
// itself, as the plug-in wrappers' message thread does on Linux. True once `done` holds, false
// when the deadline passes first.
template <typename Condition>
bool runMessagesUntil (Condition done, int deadlineMilliseconds = 5000)
{
    const auto deadline = juce::Time::getMillisecondCounterHiRes() + deadlineMilliseconds;

    while (! done())
    {
        if (juce::Time::getMillisecondCounterHiRes() > deadline)
            return false;
        if (! juce::detail::dispatchNextMessageOnSystemQueue (true))
            juce::Thread::sleep (1);
    }

    return true;
}

// For what must not happen: that can only be watched over a span.
inline void runMessagesFor (int milliseconds)
{
    runMessagesUntil ([] { return false; }, milliseconds);
}

// Records the repaints a component asks for (its own and its children's), as its window receives
// them, and passes them on: the component still paints as it would without the recorder. What the
// X server has a window repaint of its own accord (an exposure) is not a request and is not here.
class RepaintRecorder : public juce::CachedComponentImage
{
public:
    explicit RepaintRecorder (juce::Component& owner) : component (owner) {}

    void paint (juce::Graphics& g) override { component.paintEntireComponent (g, false); }
    bool invalidateAll() override { return invalidate (juce::Rectangle<int> (0, 0, 1 << 20, 1 << 20)); }
    bool invalidate (const juce::Rectangle<int>& area) override
    {
        requested.add (area);
        return true;
    }
    void releaseResources() override {}

    juce::RectangleList<int> requested;

private:
    juce::Component& component;
};

// Lies over a whole component, transparent to the mouse, and counts the window's paints of it: the
// window paints whatever lies beneath a repainted area first and this probe last, with the same
// clip, whether the component or one of its children asked for the repaint.
class PaintProbe : public juce::Component
{
public:
    explicit PaintProbe (juce::Component& over)
    {
        setInterceptsMouseClicks (false, false);
        over.addAndMakeVisible (this);
        setBounds (over.getLocalBounds());
    }

    void paint (juce::Graphics& g) override
    {
        ++paints;
        painted = painted.getUnion (g.getClipBounds());
    }

    void forget()
    {
        paints = 0;
        painted = {};
    }

    int paints = 0;
    juce::Rectangle<int> painted;   // the bounds of every area painted since the last forget()
};

// The smallest rectangle that holds every pixel in which two renders of the same size differ.
inline juce::Rectangle<int> differingArea (const juce::Image& a, const juce::Image& b)
{
    juce::Rectangle<int> area;

    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                area = area.isEmpty() ? juce::Rectangle<int> (x, y, 1, 1) : area.getUnion ({ x, y, 1, 1 });

    return area;
}

inline juce::Image render (juce::Component& component)
{
    return component.createComponentSnapshot (component.getLocalBounds());
}

// The largest difference of any colour channel, alpha included.
inline int channelDistance (juce::Colour a, juce::Colour b)
{
    return juce::jmax (std::abs (a.getRed() - b.getRed()), std::abs (a.getGreen() - b.getGreen()),
                       std::abs (a.getBlue() - b.getBlue()), std::abs (a.getAlpha() - b.getAlpha()));
}

// Pixels of area that differ between two renders of the same size.
inline int countDifferences (const juce::Image& a, const juce::Image& b, juce::Rectangle<int> area)
{
    int differences = 0;

    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                ++differences;

    return differences;
}

// Bytes of a picture as a product would embed them. The image cache knows a picture by the address
// of its bytes, so each one must live, unchanged, until the program ends: keep it in a static.
struct EmbeddedPicture
{
    explicit EmbeddedPicture (const juce::Image& image)
    {
        juce::MemoryOutputStream stream (bytes, false);
        juce::PNGImageFormat().writeImageToStream (image, stream);
    }

    const char* data() const { return static_cast<const char*> (bytes.getData()); }
    std::int32_t size() const { return (std::int32_t) bytes.getSize(); }

    juce::MemoryBlock bytes;
};

inline void setPlainValue (pedal::PedalPluginProcessor& processor, const juce::String& id, float plainValue)
{
    auto* parameter = processor.getParameterState().getParameter (id);
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (plainValue));
}

inline float plainValue (pedal::PedalPluginProcessor& processor, const juce::String& id)
{
    return processor.getParameterState().getRawParameterValue (id)->load();
}

// The product's processor with a skin built on some definition, at a given width. The skin is
// made visible as the editor would make it, so that its repaints are requested like a window's.
class SkinFixture : public testing::Test
{
protected:
    pedal::PedalPluginProcessor processor { vornhale::makeVornhaleDefinition() };
    HostEventLog hostEvents { processor };

    std::unique_ptr<pedal::PedalSkinComponent> makeSkin (const pedal::PedalDefinition& definition, int width)
    {
        auto skin = std::make_unique<pedal::PedalSkinComponent> (definition, processor.getParameterState(), juce::String());
        const auto& area = definition.skin.area;
        skin->setSize (width, juce::roundToInt ((double) width * area.height / area.width));
        skin->setVisible (true);
        return skin;
    }
};
} // namespace editor_test
