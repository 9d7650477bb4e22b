#include "PedalStateBlock.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace pedal
{
namespace PedalStateBlock
{
namespace
{
// The block starts with JUCE's magic number and the text length, both 32-bit little-endian.
constexpr int stateHeaderSize = 8;
constexpr juce::uint32 magicNumber = 0x21324356;

// Strict UTF-8: every lead byte is followed by exactly the continuation bytes it announces. JUCE's
// own check lets a lead byte take any byte as its continuation, and its decoder then steps past
// the end of the text.
bool isStrictUtf8 (const char* text, int length)
{
    for (int index = 0; index < length;)
    {
        const auto lead = static_cast<unsigned char> (text[index++]);

        const int continuationBytes = lead < 0x80 ? 0
                                    : (lead >= 0xc2 && lead <= 0xdf) ? 1
                                    : (lead >= 0xe0 && lead <= 0xef) ? 2
                                    : (lead >= 0xf0 && lead <= 0xf4) ? 3
                                    : -1;

        if (continuationBytes < 0 || continuationBytes > length - index)
            return false;

        for (int extra = 0; extra < continuationBytes; ++extra)
            if ((static_cast<unsigned char> (text[index++]) & 0xc0) != 0x80)
                return false;
    }

    return true;
}

bool hasNoProcessingInstructionAfterTheStart (const char* text, int length)
{
    for (int index = 1; index + 1 < length; ++index)
        if (text[index] == '<' && text[index + 1] == '?')
            return false;

    return true;
}

// JUCE's reader, not strtod: the value must parse the way the parameter state will read it,
// whatever decimal mark the host has set for the C library's locale.
bool isFiniteNumber (const juce::String& text)
{
    const auto start = text.getCharPointer().findEndOfWhitespace();
    auto end = start;
    const auto value = juce::CharacterFunctions::readDoubleValue (end);
    return end != start && end.findEndOfWhitespace().isEmpty() && std::isfinite (value);
}

// A text cut short can still parse: cut inside the root's opening tag, JUCE's reader returns the
// root without a word.
bool endsWithTheEndOfItsRoot (const juce::String& text, const juce::XmlElement& root)
{
    const auto trimmed = text.trimEnd();

    if (root.getNumChildElements() == 0 && trimmed.endsWith ("/>"))
        return true;

    return trimmed.endsWith ("</" + root.getTagName() + ">");
}

// The stored value of each parameter the tree names, by the parameters' order; a parameter it
// does not name stays empty. Nothing when a parameter is named twice or without a finite number.
std::optional<std::vector<std::optional<juce::String>>> storedValues (const juce::XmlElement& root,
                                                                     const std::vector<StoredParameter>& parameters)
{
    std::vector<std::optional<juce::String>> values (parameters.size());

    for (const auto* param : root.getChildWithTagNameIterator ("PARAM"))
    {
        const auto id = param->getStringAttribute ("id");
        const auto known = std::find_if (parameters.begin(), parameters.end(),
                                         [&] (const StoredParameter& parameter) { return parameter.id == id; });

        if (known == parameters.end())
            continue;

        auto& value = values[(size_t) std::distance (parameters.begin(), known)];
        const auto text = param->getStringAttribute ("value");

        if (value.has_value() || ! isFiniteNumber (text))
            return std::nullopt;

        value = text;
    }

    return values;
}
} // namespace

std::optional<std::vector<juce::var>> read (const void* data, int sizeInBytes, const juce::Identifier& stateType,
                                            const std::vector<StoredParameter>& parameters)
{
    if (data == nullptr || sizeInBytes < stateHeaderSize)
        return std::nullopt;

    const auto* bytes = static_cast<const char*> (data);
    const auto textLength = static_cast<int> (juce::ByteOrder::littleEndianInt (bytes + 4));

    if (juce::ByteOrder::littleEndianInt (bytes) != magicNumber || textLength <= 0
        || textLength > sizeInBytes - stateHeaderSize
        || ! isStrictUtf8 (bytes + stateHeaderSize, textLength)
        || ! hasNoProcessingInstructionAfterTheStart (bytes + stateHeaderSize, textLength))
        return std::nullopt;

    // The text ends at its length or at a zero byte, as JUCE's own reader takes it.
    const auto text = juce::String::fromUTF8 (bytes + stateHeaderSize, textLength);
    const auto root = juce::parseXML (text);

    if (root == nullptr || ! root->hasTagName (stateType.toString()) || ! endsWithTheEndOfItsRoot (text, *root))
        return std::nullopt;

    const auto values = storedValues (*root, parameters);

    if (! values.has_value())
        return std::nullopt;

    std::vector<juce::var> result;
    result.reserve (parameters.size());

    for (size_t index = 0; index < parameters.size(); ++index)
    {
        const auto& stored = (*values)[index];
        result.push_back (stored.has_value() ? juce::var (*stored) : juce::var (parameters[index].defaultValue));
    }

    return result;
}
} // namespace PedalStateBlock
} // namespace pedal
