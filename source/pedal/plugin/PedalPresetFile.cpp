#include "PedalPresetFile.h"

#include <algorithm>
#include <optional>
#include <stdexcept>
#include <vector>

namespace pedal
{
namespace PedalPresetFile
{
namespace
{
// The file's layout: "VST3", a format version, the plug-in's class id in 32 ASCII hex digits and
// the offset of the chunk list; then the chunks; then the list: "List", a count, and for each chunk
// its four-character id, offset and size. Numbers are little-endian.
constexpr size_t headerSize = 4 + 4 + 32 + 8;
constexpr size_t listOffsetPosition = 4 + 4 + 32;
constexpr size_t entrySize = 4 + 8 + 8;
const juce::String metaInfoId = "Info";
const juce::String stateId = "Comp";
const juce::String controllerStateId = "Cont";
constexpr juce::uint64 formatVersion = 1;

struct Chunk
{
    juce::String id;
    juce::uint64 offset = 0;
    juce::uint64 size = 0;
};

struct Layout
{
    juce::uint64 listOffset = 0;
    std::vector<Chunk> chunks;
};

juce::uint64 readNumber (const juce::MemoryBlock& bytes, size_t position, size_t width)
{
    juce::uint64 value = 0;
    for (size_t byte = 0; byte < width; ++byte)
        value |= static_cast<juce::uint64> (static_cast<juce::uint8> (bytes[position + byte])) << (8 * byte);
    return value;
}

void appendNumber (juce::MemoryOutputStream& out, juce::uint64 value, size_t width)
{
    for (size_t byte = 0; byte < width; ++byte)
        out.writeByte (static_cast<char> ((value >> (8 * byte)) & 0xff));
}

// A four-character id; empty when its bytes are not printable ASCII (a damaged file), so that it
// matches no id and is never written back as anything but four characters.
juce::String idAt (const juce::MemoryBlock& bytes, size_t position)
{
    const auto* id = static_cast<const char*> (bytes.getData()) + position;
    if (! std::all_of (id, id + 4, [] (char c) { return c >= 0x20 && c < 0x7f; }))
        return {};
    return juce::String (id, 4);
}

// The chunk list that ends a preset file.
void appendList (juce::MemoryOutputStream& out, const std::vector<Chunk>& chunks)
{
    out.write ("List", 4);
    appendNumber (out, chunks.size(), 4);
    for (const auto& chunk : chunks)
    {
        out.write (chunk.id.toRawUTF8(), 4);
        appendNumber (out, chunk.offset, 8);
        appendNumber (out, chunk.size, 8);
    }
}

// Every offset and size is checked against the file, so that a damaged file reads as no file.
std::optional<Layout> layoutOf (const juce::MemoryBlock& bytes)
{
    const auto size = bytes.getSize();
    if (size < headerSize || idAt (bytes, 0) != "VST3")
        return std::nullopt;

    Layout layout;
    layout.listOffset = readNumber (bytes, listOffsetPosition, 8);
    if (layout.listOffset < headerSize || layout.listOffset > size - 8 || idAt (bytes, static_cast<size_t> (layout.listOffset)) != "List")
        return std::nullopt;

    const auto count = readNumber (bytes, static_cast<size_t> (layout.listOffset) + 4, 4);
    const auto entries = layout.listOffset + 8;
    if (count > (size - entries) / entrySize)
        return std::nullopt;

    for (juce::uint64 index = 0; index < count; ++index)
    {
        const auto position = static_cast<size_t> (entries + index * entrySize);
        Chunk chunk { idAt (bytes, position), readNumber (bytes, position + 4, 8), readNumber (bytes, position + 12, 8) };
        if (chunk.id.isEmpty() || chunk.offset > layout.listOffset || chunk.size > layout.listOffset - chunk.offset)
            return std::nullopt;
        layout.chunks.push_back (chunk);
    }

    return layout;
}

juce::String metaInfoXml (const juce::StringPairArray& attributes)
{
    juce::XmlElement metaInfo ("MetaInfo");
    for (const auto& key : attributes.getAllKeys())
    {
        auto* attribute = metaInfo.createNewChildElement ("Attr");
        attribute->setAttribute ("id", key);
        attribute->setAttribute ("value", attributes[key]);
        attribute->setAttribute ("type", "string");
        attribute->setAttribute ("flags", "writeProtected");
    }
    return metaInfo.toString();
}
} // namespace

juce::MemoryBlock withAttributes (const juce::MemoryBlock& presetFile, const juce::StringPairArray& attributes)
{
    const auto layout = layoutOf (presetFile);
    if (! layout.has_value())
        throw std::invalid_argument ("not a VST3 preset file");

    // The chunks other than an earlier meta-information keep their bytes and places; the new
    // meta-information follows them, and the list follows it.
    juce::MemoryOutputStream out;
    out.write (presetFile.getData(), static_cast<size_t> (layout->listOffset));
    const auto xml = metaInfoXml (attributes);
    const auto metaInfo = Chunk { metaInfoId, layout->listOffset, xml.getNumBytesAsUTF8() };
    out.write (xml.toRawUTF8(), static_cast<size_t> (metaInfo.size));

    std::vector<Chunk> chunks;
    for (const auto& chunk : layout->chunks)
        if (chunk.id != metaInfoId)
            chunks.push_back (chunk);
    chunks.push_back (metaInfo);

    const auto listOffset = static_cast<juce::uint64> (out.getPosition());
    appendList (out, chunks);

    auto result = out.getMemoryBlock();
    for (size_t byte = 0; byte < 8; ++byte)
        result[listOffsetPosition + byte] = static_cast<char> ((listOffset >> (8 * byte)) & 0xff);
    return result;
}

std::optional<Contents> read (const juce::MemoryBlock& presetFile)
{
    const auto layout = layoutOf (presetFile);
    if (! layout.has_value())
        return std::nullopt;

    const auto* bytes = static_cast<const char*> (presetFile.getData());
    const auto isHexDigit = [] (char c) { return juce::CharacterFunctions::getHexDigitValue (static_cast<juce::uint8> (c)) >= 0; };
    if (! std::all_of (bytes + 8, bytes + 8 + 32, isHexDigit))
        return std::nullopt;

    std::optional<Contents> contents;
    for (const auto& chunk : layout->chunks)
        if (chunk.id == stateId)
            contents = Contents { juce::String (bytes + 8, 32), juce::MemoryBlock (bytes + chunk.offset, static_cast<size_t> (chunk.size)), {} };

    if (! contents.has_value())
        return std::nullopt;

    for (const auto& chunk : layout->chunks)
        if (chunk.id == metaInfoId)
        {
            const auto text = juce::String::fromUTF8 (bytes + chunk.offset, static_cast<int> (chunk.size));
            if (const auto xml = juce::parseXML (text); xml != nullptr && xml->hasTagName ("MetaInfo"))
                for (const auto* attribute : xml->getChildWithTagNameIterator ("Attr"))
                    contents->attributes.set (attribute->getStringAttribute ("id"), attribute->getStringAttribute ("value"));
        }

    return contents;
}

juce::MemoryBlock write (const juce::String& classId, const juce::MemoryBlock& state, const juce::StringPairArray& attributes)
{
    jassert (classId.length() == 32);
    juce::MemoryOutputStream out;
    out.write ("VST3", 4);
    appendNumber (out, formatVersion, 4);
    out.write (classId.paddedRight ('0', 32).substring (0, 32).toRawUTF8(), 32);
    const auto listOffset = static_cast<juce::uint64> (headerSize + state.getSize());
    appendNumber (out, listOffset, 8);
    out.write (state.getData(), state.getSize());

    // The controller's state is empty, as the plug-in's controller keeps none of its own; the
    // meta-information is added as for any other file, after it.
    appendList (out, { Chunk { stateId, headerSize, state.getSize() }, Chunk { controllerStateId, listOffset, 0 } });

    return withAttributes (out.getMemoryBlock(), attributes);
}

bool isUserPreset (const juce::File& file, const std::vector<PresetSpec>& factoryPresets)
{
    const auto name = file.getFileNameWithoutExtension();
    return file.hasFileExtension (fileExtension) && ! file.isHidden()
        && std::none_of (factoryPresets.begin(), factoryPresets.end(), [&name] (const auto& preset) { return preset.name.equalsIgnoreCase (name); });
}

std::optional<Contents> load (const juce::File& file, const juce::String& classId)
{
    // A preset file is a few kilobytes; anything much larger is not one, and is not read into memory.
    constexpr juce::int64 largestFile = 1 << 20;

    juce::MemoryBlock bytes;
    if (file.getSize() > largestFile || ! file.loadFileAsData (bytes))
        return std::nullopt;

    auto contents = read (bytes);
    if (! contents.has_value() || (classId.isNotEmpty() && ! contents->classId.equalsIgnoreCase (classId)))
        return std::nullopt;

    return contents;
}
} // namespace PedalPresetFile
} // namespace pedal
