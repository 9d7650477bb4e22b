#include "FormatsTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include <map>

// The LV2 bundle as LV2 hosts read it, checked with the LV2 project's own tools: it is found, it
// reports its latency, it describes the seven controls as the VST3 shows them, and it follows the
// LV2 schemas but where hosts rely on the departure.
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

TEST (Lv2Bundle, DescribesTheSevenControlsAsTheVst3Does)
{
    const auto statements = statementsOf (bundle.getChildFile ("dsp.ttl"));
    const auto subjectOf = [] (const juce::String& id) { return "<" + pluginUri + ":" + id + ">"; };

    struct Control { const char* id; const char* label; const char* minimum; const char* maximum; const char* defaultValue; };
    const Control controls[] { { "field", "Field", "0", "1", "0.5" },         { "arc", "Arc", "0", "1", "0.5" },
                               { "frequency", "Frequency", "0", "1", "0.5" }, { "resonance", "Resonance", "0", "1", "0.5" },
                               { "mix", "Mix", "0", "1", "0.5" },             { "mode", "Mode", "0", "2", "0" },
                               { "active", "Active", "0", "1", "1" } };

    for (const auto& control : controls)
    {
        SCOPED_TRACE (control.id);
        const auto subject = subjectOf (control.id);
        EXPECT_EQ (valueOf (statements, subject, "rdf-schema#label"), control.label);
        EXPECT_EQ (valueOf (statements, subject, "lv2core#minimum"), control.minimum);
        EXPECT_EQ (valueOf (statements, subject, "lv2core#maximum"), control.maximum);
        EXPECT_EQ (valueOf (statements, subject, "lv2core#default"), control.defaultValue);
    }

    // The lever's positions and the footswitch's two states as scale points, with the properties
    // hosts read them by.
    std::map<juce::String, juce::StringArray> scaleLabels, properties;
    std::map<juce::String, juce::String> labelOfNode;
    for (const auto& statement : statements)
        if (statement.predicate.endsWith ("rdf-schema#label>"))
            labelOfNode[statement.subject] = literal (statement.object);

    for (const auto& statement : statements)
    {
        if (statement.predicate.endsWith ("lv2core#scalePoint>"))
            scaleLabels[statement.subject].add (labelOfNode[statement.object]);
        if (statement.predicate.endsWith ("lv2core#portProperty>"))
            properties[statement.subject].add (statement.object);
    }

    EXPECT_EQ (scaleLabels[subjectOf ("mode")], juce::StringArray ({ "Coil", "Tower", "Wardenclyffe" }));
    EXPECT_TRUE (properties[subjectOf ("mode")].contains ("<http://lv2plug.in/ns/lv2core#enumeration>"));
    EXPECT_TRUE (properties[subjectOf ("active")].contains ("<http://lv2plug.in/ns/lv2core#toggled>"));
    EXPECT_TRUE (scaleLabels[subjectOf ("field")].isEmpty());
}

// The only complaints left are the port properties on the two stepped controls: LV2 defines
// lv2:portProperty for ports, and JUCE describes its controls as parameters, not ports, yet hosts
// (JUCE's own LV2 host among them) read enumeration and toggled from there.
TEST (Lv2Bundle, FollowsTheLv2SchemasButForThePortPropertiesHostsRead)
{
    int exitCode = 0;
    const auto report = outputOf ({ "lv2_validate", bundle.getChildFile ("manifest.ttl").getFullPathName(),
                                    bundle.getChildFile ("dsp.ttl").getFullPathName(),
                                    bundle.getChildFile ("ui.ttl").getFullPathName() }, &exitCode);

    const auto lines = juce::StringArray::fromLines (report);
    int errors = 0;
    for (int index = 0; index < lines.size(); ++index)
    {
        if (! lines[index].startsWith ("error:"))
            continue;

        ++errors;
        const auto subject = lines[index + 1].trim();
        const auto predicate = lines[index + 2].trim();
        const auto object = lines[index + 3].trim();
        const auto allowed = lines[index].contains ("Subject not in domain <http://lv2plug.in/ns/lv2core#Port>")
                             && (subject == pluginUri + ":mode" || subject == pluginUri + ":active")
                             && predicate == "http://lv2plug.in/ns/lv2core#portProperty"
                             && (object.endsWith ("#enumeration") || object.endsWith ("#toggled"));
        EXPECT_TRUE (allowed) << lines[index] << " / " << subject << " / " << predicate << " / " << object;
    }

    EXPECT_EQ (errors, 3) << report;
    EXPECT_TRUE (report.contains ("Found 3 errors")) << report;
}
} // namespace
