/*
 * Keeps the factory presets as a compile-time table and turns it into the preset list the
 * definition carries. Each table row names its settings, while a finished preset holds them as a
 * plain list of floats indexed by parameter slot. The one function here makes that translation row
 * by row, adds the active switch, which the table leaves out, and keeps the table's order.
 */
#include "VornhaleFactoryPresets.h"

#include "VornhaleParameters.h"

namespace vornhale
{
namespace
{
// One preset as written in the table. The rows use designated initialisers, which must follow the
// order of these members, so moving a member means reordering every row. A numeric member left out
// of a row silently becomes 0.
struct Row
{
    // The texts point at string literals, which live as long as the program.
    const char* name;
    const char* category;
    // The five knob settings, each from 0 to 1 like the parameters they set.
    float field;
    float arc;
    float frequency;
    float resonance;
    float mix;
    // Held as the enum rather than a number, so a row follows its mode by name even if the
    // positions are reordered.
    VornhaleMode::Position mode;
    const char* listenFor;
    // False unless a row says otherwise; Bench Coil, Tower Grit and Ionosphere set it, for coil,
    // tower and wardenclyffe in turn.
    bool inDemo = false;
};

// Designed by measurement on guitar, bass and drum phrases: every one peaks below -1 dBFS on all
// three (the tests hold each below -0.3 dBFS). The demo renders one per mode.
constexpr Row rows[] = {

    { .name = "Dielectric Whisper", .category = "Clean", .field = 0.45f, .arc = 0.0f, .frequency = 0.4f, .resonance = 0.25f, .mix = 0.35f,
      .mode = VornhaleMode::coil, .listenFor = "no sparks at all: a slow, gentle sway between the speakers that widens a clean part" },
    { .name = "Clean Corona", .category = "Clean", .field = 0.35f, .arc = 0.3f, .frequency = 0.55f, .resonance = 0.35f, .mix = 0.45f,
      .mode = VornhaleMode::coil, .listenFor = "a clean chord that crackles only where it is strummed hardest" },
    { .name = "Bench Coil", .category = "Clean", .field = 0.5f, .arc = 0.45f, .frequency = 0.55f, .resonance = 0.45f, .mix = 0.65f,
      .mode = VornhaleMode::coil, .listenFor = "the two-coil resonance around 800 Hz and short bursts of crackle on hard attacks", .inDemo = true },
    { .name = "Slow Field Swirl", .category = "Modulation", .field = 0.9f, .arc = 0.1f, .frequency = 0.15f, .resonance = 0.3f, .mix = 0.7f,
      .mode = VornhaleMode::coil, .listenFor = "slow rotors sweeping a clean chord from speaker to speaker" },
    { .name = "Fast Rotor Shimmer", .category = "Modulation", .field = 0.85f, .arc = 0.2f, .frequency = 0.85f, .resonance = 0.35f, .mix = 0.6f,
      .mode = VornhaleMode::tower, .listenFor = "quick rotors that make a chord shimmer and flutter" },
    { .name = "Tower Grit", .category = "Drive", .field = 0.55f, .arc = 0.6f, .frequency = 0.5f, .resonance = 0.65f, .mix = 0.7f,
      .mode = VornhaleMode::tower, .listenFor = "broadband grit on the attacks and a shimmer as the faster rotors sweep the tail", .inDemo = true },
    { .name = "Flashover Fuzz", .category = "Drive", .field = 0.3f, .arc = 0.7f, .frequency = 0.35f, .resonance = 0.3f, .mix = 0.7f,
      .mode = VornhaleMode::coil, .listenFor = "every note fires the gap: a thick spark fuzz around 500 Hz over a slow sway" },
    { .name = "Three-Coil Lead", .category = "Lead", .field = 0.45f, .arc = 0.65f, .frequency = 0.6f, .resonance = 0.7f, .mix = 0.75f,
      .mode = VornhaleMode::tower, .listenFor = "a driven lead tone whose every pick attack sparks" },
    { .name = "Low Coil Growl", .category = "Bass", .field = 0.25f, .arc = 0.55f, .frequency = 0.2f, .resonance = 0.6f, .mix = 0.5f,
      .mode = VornhaleMode::coil, .listenFor = "a coil tuned low that growls under each bass note" },
    { .name = "Telluric Rumble", .category = "Bass", .field = 0.5f, .arc = 0.65f, .frequency = 0.0f, .resonance = 0.25f, .mix = 0.65f,
      .mode = VornhaleMode::wardenclyffe, .listenFor = "a faint rumble below 40 Hz from sparks on each note; the Schumann resonators ring after" },
    { .name = "Spark Bus", .category = "Drums", .field = 0.3f, .arc = 1.0f, .frequency = 0.7f, .resonance = 0.55f, .mix = 0.35f,
      .mode = VornhaleMode::tower, .listenFor = "a bright spark buzz on every hit, hats included; the kit itself stays mostly dry" },
    { .name = "Ground Strike", .category = "Drums", .field = 1.0f, .arc = 0.65f, .frequency = 0.3f, .resonance = 0.4f, .mix = 0.55f,
      .mode = VornhaleMode::wardenclyffe, .listenFor = "sparks on kick and snare; the Schumann resonators ring on between the hits" },
    { .name = "Ionosphere", .category = "Ambient", .field = 0.7f, .arc = 0.5f, .frequency = 0.4f, .resonance = 0.4f, .mix = 0.75f,
      .mode = VornhaleMode::wardenclyffe, .listenFor = "Schumann resonators under the notes, crackle in the decays and a quick flutter", .inDemo = true },
    { .name = "Earth Current", .category = "Ambient", .field = 1.0f, .arc = 0.3f, .frequency = 0.1f, .resonance = 0.6f, .mix = 0.85f,
      .mode = VornhaleMode::coil, .listenFor = "a deep coil hum wakes on the strum while the sound drifts slowly side to side" },
    { .name = "Static Rain", .category = "Sound design", .field = 0.4f, .arc = 0.9f, .frequency = 0.9f, .resonance = 0.2f, .mix = 1.0f,
      .mode = VornhaleMode::coil, .listenFor = "fully wet high crackle, like rain on a hot transformer" },
    { .name = "Arc Storm", .category = "Sound design", .field = 0.6f, .arc = 1.0f, .frequency = 0.5f, .resonance = 0.9f, .mix = 1.0f,
      .mode = VornhaleMode::tower, .listenFor = "fully wet spark noise that follows the input's loudness" },
};
} // namespace

// Each call builds a new list, so the caller owns the result and can change it without touching
// the table. A new row needs no change here, but a new parameter needs both a member in Row and an
// assignment in the loop.
std::vector<pedal::PresetSpec> makeVornhaleFactoryPresets()
{
    std::vector<pedal::PresetSpec> presets;

    for (const auto& row : rows)
    {
        // Sized to the slot count and filled with zeros, so a slot that is not assigned below
        // would go out as 0. Writing by slot name keeps the values right if the slots are
        // reordered. Ground Strike, for example, becomes 1.0, 0.65, 0.3, 0.4, 0.55, 2, 1.
        std::vector<float> values (VornhaleParameter::count);
        values[VornhaleParameter::field] = row.field;
        values[VornhaleParameter::arc] = row.arc;
        values[VornhaleParameter::frequency] = row.frequency;
        values[VornhaleParameter::resonance] = row.resonance;
        values[VornhaleParameter::mix] = row.mix;
        // The position's index as a float, in the form the choice parameter takes: coil is 0,
        // tower 1 and wardenclyffe 2.
        values[VornhaleParameter::mode] = (float) row.mode;
        // Not in the table because it is the same for every preset: choosing one also switches the
        // pedal on.
        values[VornhaleParameter::active] = 1.0f;
        // The values are moved, not copied, which is fine because the vector is made afresh for
        // each row and not read again.
        presets.push_back ({ .name = row.name, .category = row.category, .values = std::move (values),
                             .listenFor = row.listenFor, .inDemo = row.inDemo });
    }

    return presets;
}
} // namespace vornhale
