#pragma once

#include <array>

// The factory presets: starting points that show what the pedal does, each with what to listen for.
// This table is their only source: the build makes one VST3 preset file of each from it, through
// the plug-in itself, and the renderer takes them by name.
struct VornhaleFactoryPreset
{
    const char* name;
    const char* category;
    float field;
    float arc;
    float frequency;
    float resonance;
    float mix;
    const char* mode;   // the lever's position, by its name
    const char* listenFor;
};

inline constexpr std::array<VornhaleFactoryPreset, 16> vornhaleFactoryPresets { {
    { .name = "Dielectric Whisper", .category = "Clean", .field = 0.45f, .arc = 0.0f, .frequency = 0.4f, .resonance = 0.25f, .mix = 0.35f,
      .mode = "Coil", .listenFor = "no sparks at all: a slow, gentle sway between the speakers that widens a clean part" },
    { .name = "Clean Corona", .category = "Clean", .field = 0.35f, .arc = 0.3f, .frequency = 0.55f, .resonance = 0.35f, .mix = 0.45f,
      .mode = "Coil", .listenFor = "a clean chord that crackles only where it is strummed hardest" },
    { .name = "Bench Coil", .category = "Clean", .field = 0.5f, .arc = 0.45f, .frequency = 0.55f, .resonance = 0.45f, .mix = 0.65f,
      .mode = "Coil", .listenFor = "the two-coil resonance around 800 Hz and short bursts of crackle on hard attacks" },
    { .name = "Slow Field Swirl", .category = "Modulation", .field = 0.9f, .arc = 0.1f, .frequency = 0.15f, .resonance = 0.3f, .mix = 0.7f,
      .mode = "Coil", .listenFor = "slow rotors sweeping a clean chord from speaker to speaker" },
    { .name = "Fast Rotor Shimmer", .category = "Modulation", .field = 0.85f, .arc = 0.2f, .frequency = 0.85f, .resonance = 0.35f, .mix = 0.6f,
      .mode = "Tower", .listenFor = "quick rotors that make a chord shimmer and flutter" },
    { .name = "Tower Grit", .category = "Drive", .field = 0.55f, .arc = 0.6f, .frequency = 0.5f, .resonance = 0.65f, .mix = 0.7f,
      .mode = "Tower", .listenFor = "broadband grit on the attacks and a shimmer as the faster rotors sweep the tail" },
    { .name = "Flashover Fuzz", .category = "Drive", .field = 0.3f, .arc = 0.7f, .frequency = 0.35f, .resonance = 0.3f, .mix = 0.7f,
      .mode = "Coil", .listenFor = "every note fires the gap: a thick spark fuzz around 500 Hz over a slow sway" },
    { .name = "Three-Coil Lead", .category = "Lead", .field = 0.45f, .arc = 0.65f, .frequency = 0.6f, .resonance = 0.7f, .mix = 0.75f,
      .mode = "Tower", .listenFor = "a driven lead tone whose every pick attack sparks" },
    { .name = "Low Coil Growl", .category = "Bass", .field = 0.25f, .arc = 0.55f, .frequency = 0.2f, .resonance = 0.6f, .mix = 0.5f,
      .mode = "Coil", .listenFor = "a coil tuned low that growls under each bass note" },
    { .name = "Telluric Rumble", .category = "Bass", .field = 0.5f, .arc = 0.65f, .frequency = 0.0f, .resonance = 0.25f, .mix = 0.65f,
      .mode = "Wardenclyffe", .listenFor = "a faint rumble below 40 Hz from sparks on each note; the Schumann resonators ring after" },
    { .name = "Spark Bus", .category = "Drums", .field = 0.3f, .arc = 1.0f, .frequency = 0.7f, .resonance = 0.55f, .mix = 0.35f,
      .mode = "Tower", .listenFor = "a bright spark buzz on every hit, hats included; the kit itself stays mostly dry" },
    { .name = "Ground Strike", .category = "Drums", .field = 1.0f, .arc = 0.65f, .frequency = 0.3f, .resonance = 0.4f, .mix = 0.55f,
      .mode = "Wardenclyffe", .listenFor = "sparks on kick and snare; the Schumann resonators ring on between the hits" },
    { .name = "Ionosphere", .category = "Ambient", .field = 0.7f, .arc = 0.5f, .frequency = 0.4f, .resonance = 0.4f, .mix = 0.75f,
      .mode = "Wardenclyffe", .listenFor = "Schumann resonators under the notes, crackle in the decays and a quick flutter" },
    { .name = "Earth Current", .category = "Ambient", .field = 1.0f, .arc = 0.3f, .frequency = 0.1f, .resonance = 0.6f, .mix = 0.85f,
      .mode = "Coil", .listenFor = "a deep coil hum wakes on the strum while the sound drifts slowly side to side" },
    { .name = "Static Rain", .category = "Sound design", .field = 0.4f, .arc = 0.9f, .frequency = 0.9f, .resonance = 0.2f, .mix = 1.0f,
      .mode = "Coil", .listenFor = "fully wet high crackle, like rain on a hot transformer" },
    { .name = "Arc Storm", .category = "Sound design", .field = 0.6f, .arc = 1.0f, .frequency = 0.5f, .resonance = 0.9f, .mix = 1.0f,
      .mode = "Tower", .listenFor = "fully wet spark noise that follows the input's loudness" },
} };
