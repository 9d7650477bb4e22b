#include "FormatsTestSupport.h"
#include "../common/AudioFiles.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include <map>

// The LV2 bundle as LV2 hosts read it, checked with the LV2 project's own tools: it is found, it
// reports its latency, it describes the seven controls as input control ports, its version says
// that they are ports since the 0.3 release, lv2apply renders it
// with controls set by symbol, and it follows the LV2 schemas.
namespace
{
const juce::String pluginUri { VORNHALE_LV2_URI };
const juce::File bundle { VORNHALE_UNDER_TEST (LV2) };

// The statements of a Turtle file, as subject, predicate and object, read by sordi.
struct Statement
{
    juce::String subject, predicate, object;
};

std::vector<Statement> statementsOf (const juce::File& turtle)
{
    std::vector<Statement> statements;
    const auto text = outputOf ({ "sordi", "-o", "ntriples", turtle.getFullPathName() });

    for (const auto& line : juce::StringArray::fromLines (text))
    {
        juce::StringArray parts;
        parts.addTokens (line.upToLastOccurrenceOf (" .", false, false), " ", "\"");
        if (parts.size() >= 3)
            statements.push_back ({ parts[0], parts[1], parts.joinIntoString (" ", 2) });
    }
    return statements;
}

// A literal's text, without its quotes and its datatype.
juce::String literal (const juce::String& object)
{
    return object.upToFirstOccurrenceOf ("^^", false, false).unquoted();
}

juce::String valueOf (const std::vector<Statement>& statements, const juce::String& subject, const juce::String& predicate)
{
    for (const auto& statement : statements)
        if (statement.subject == subject && statement.predicate.endsWith (predicate + ">"))
            return literal (statement.object);
    return {};
}

TEST (Lv2Bundle, HostsFindItAsADistortionWithItsLatencyPort)
{
    EXPECT_TRUE (outputOf ({ "lv2ls" }).contains (pluginUri));

    const auto info = outputOf ({ "lv2info", pluginUri });
    EXPECT_TRUE (info.contains ("Name:              Vornhale")) << info;
    // The class hosts file it under: lilv's choice among the types the description gives, which
    // it knows from the LV2 core schema (Debian's lv2-dev puts it in /usr/lib/lv2).
    const auto searchPath = juce::String (std::getenv ("LV2_PATH")) + ":/usr/lib/lv2";
    const auto classInfo = outputOf ({ "env", "LV2_PATH=" + searchPath, "lv2info", pluginUri });
    EXPECT_TRUE (classInfo.contains ("Class:             Distortion Plugin")) << classInfo;
    const auto latencyPort = info.fromFirstOccurrenceOf ("Has latency:       yes, reported by port ", false, false).getIntValue();
    ASSERT_GT (latencyPort, 0) << info;
    const auto portSection = info.fromFirstOccurrenceOf ("Port " + juce::String (latencyPort) + ":", false, false);
    EXPECT_TRUE (portSection.upToFirstOccurrenceOf ("Port ", false, false).contains ("lv2core#latency")) << portSection;
}

// The port (a blank node) whose lv2:symbol is this.
juce::String portWithSymbol (const std::vector<Statement>& statements, const juce::String& symbol)
{
    for (const auto& statement : statements)
        if (statement.predicate.endsWith ("lv2core#symbol>") && literal (statement.object) == symbol)
            return statement.subject;
    return {};
}

juce::StringArray objectsOf (const std::vector<Statement>& statements, const juce::String& subject, const juce::String& predicate)
{
    juce::StringArray objects;
    for (const auto& statement : statements)
        if (statement.subject == subject && statement.predicate.endsWith (predicate + ">"))
            objects.add (statement.object);
    return objects;
}

// Every control an input control port, as every LV2 host reads them: its symbol the parameter's
// id, its range the parameter's own, the lever a whole-numbered enumeration of its positions, the
// footswitch a toggle designated as the plug-in's on/off switch, and nothing of them a second
// time as a patch property.
TEST (Lv2Bundle, DescribesTheSevenControlsAsInputControlPorts)
{
    const auto statements = statementsOf (bundle.getChildFile ("dsp.ttl"));
    const juce::String core = "<http://lv2plug.in/ns/lv2core#";

    struct Control { const char* symbol; const char* name; const char* minimum; const char* maximum; const char* defaultValue; };
    const Control controls[] { { "field", "Field", "0", "1", "0.5" },         { "arc", "Arc", "0", "1", "0.5" },
                               { "frequency", "Frequency", "0", "1", "0.5" }, { "resonance", "Resonance", "0", "1", "0.5" },
                               { "mix", "Mix", "0", "1", "0.5" },             { "mode", "Mode", "0", "2", "0" },
                               { "active", "Active", "0", "1", "1" } };

    juce::StringArray indices;
    for (const auto& control : controls)
    {
        SCOPED_TRACE (control.symbol);
        const auto port = portWithSymbol (statements, control.symbol);
        ASSERT_TRUE (port.isNotEmpty());
        const auto types = objectsOf (statements, port, "22-rdf-syntax-ns#type");
        EXPECT_TRUE (types.contains (core + "InputPort>") && types.contains (core + "ControlPort>")) << types.joinIntoString (" ");
        EXPECT_EQ (valueOf (statements, port, "lv2core#name"), control.name);
        EXPECT_EQ (valueOf (statements, port, "lv2core#minimum"), control.minimum);
        EXPECT_EQ (valueOf (statements, port, "lv2core#maximum"), control.maximum);
        EXPECT_EQ (valueOf (statements, port, "lv2core#default"), control.defaultValue);
        indices.addIfNotAlreadyThere (valueOf (statements, port, "lv2core#index"));

        const auto properties = objectsOf (statements, port, "lv2core#portProperty");
        const auto scalePoints = objectsOf (statements, port, "lv2core#scalePoint");
        juce::StringArray scaleLabels;
        for (const auto& point : scalePoints)
            scaleLabels.add (valueOf (statements, point, "rdf-schema#label"));

        if (juce::String (control.symbol) == "mode")
        {
            EXPECT_TRUE (properties.contains (core + "integer>") && properties.contains (core + "enumeration>")) << properties.joinIntoString (" ");
            EXPECT_EQ (scaleLabels, juce::StringArray ({ "Coil", "Tower", "Wardenclyffe" }));
        }
        else if (juce::String (control.symbol) == "active")
        {
            EXPECT_EQ (properties, juce::StringArray ({ core + "toggled>" }));
            EXPECT_EQ (objectsOf (statements, port, "lv2core#designation"), juce::StringArray ({ core + "enabled>" }));
        }
        else
        {
            EXPECT_TRUE (properties.isEmpty()) << properties.joinIntoString (" ");
            EXPECT_TRUE (scaleLabels.isEmpty());
        }
    }
    EXPECT_EQ (indices.size(), (int) std::size (controls)) << "each its own index";

    // One way in for each value: no second on/off port, no patch properties, no parameters.
    EXPECT_EQ (portWithSymbol (statements, "enabled"), juce::String());
    for (const auto& statement : statements)
    {
        EXPECT_FALSE (statement.predicate.contains ("ns/ext/patch#")) << statement.predicate;
        EXPECT_NE (statement.object, core + "Parameter>") << statement.subject;
    }
}

// The controls became ports in a release whose product version stayed 0.3.0: the LV2's own version
// says so, 0.4 (an even minor version, a release, which hosts take over the 0.3 they know), while
// the product's version stays where the other forms publish it.
TEST (Lv2Bundle, ItsVersionSaysThePortsChangedAfterThe03Release)
{
    const auto statements = statementsOf (bundle.getChildFile ("dsp.ttl"));
    const auto plugin = "<" + pluginUri + ">";

    EXPECT_EQ (valueOf (statements, plugin, "lv2core#minorVersion"), "4");
    EXPECT_EQ (valueOf (statements, plugin, "lv2core#microVersion"), "0");

    juce::StringArray revisions;
    for (const auto& release : objectsOf (statements, plugin, "doap#release"))
        revisions.add (valueOf (statements, release, "doap#revision"));
    EXPECT_EQ (revisions, juce::StringArray ({ "0.3.0" }));
}

// lilv's own renderer, which offers a plug-in no feature and knows only audio and control ports,
// runs it with controls set by their symbols: each heard.
TEST (Lv2Bundle, Lv2applyRendersItWithControlsSetBySymbol)
{
    const juce::TemporaryFile folder;
    folder.getFile().createDirectory();
    const auto in = folder.getFile().getChildFile ("in.wav");
    writeAudioFile (in, pluckedTone (2, 24000, 48000.0), 48000.0, 24);

    const auto render = [&] (const juce::String& field, const juce::String& mode)
    {
        const auto out = folder.getFile().getChildFile ("out-" + field + "-" + mode + ".wav");
        int exitCode = -1;
        const auto output = outputOf ({ "lv2apply", "-i", in.getFullPathName(), "-o", out.getFullPathName(),
                                        "-c", "field", field, "-c", "mode", mode, pluginUri }, &exitCode);
        EXPECT_EQ (exitCode, 0) << output;
        return readAudioFile (out).samples;
    };

    const auto played = render ("0.9", "1");
    ASSERT_EQ (played.getNumSamples(), 24000);
    EXPECT_TRUE (everySampleIsFinite (played));
    EXPECT_GT (played.getMagnitude (0, played.getNumSamples()), 0.01f);
    EXPECT_FALSE (sameSamples (played, render ("0.1", "1"))) << "field is heard";
    EXPECT_FALSE (sameSamples (played, render ("0.9", "2"))) << "mode is heard";
}

// lv2_validate checks the bundle against the LV2 schemas: nothing to complain of.
TEST (Lv2Bundle, FollowsTheLv2Schemas)
{
    int exitCode = 0;
    const auto report = outputOf ({ "lv2_validate", bundle.getChildFile ("manifest.ttl").getFullPathName(),
                                    bundle.getChildFile ("dsp.ttl").getFullPathName(),
                                    bundle.getChildFile ("ui.ttl").getFullPathName() }, &exitCode);

    EXPECT_EQ (exitCode, 0) << report;
    EXPECT_TRUE (report.contains ("Found 0 errors")) << report;
    EXPECT_FALSE (report.contains ("warning")) << report;
}
} // namespace
