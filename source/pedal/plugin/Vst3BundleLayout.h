#pragma once

namespace pedal
{
// The folder of a VST3 bundle, under Contents, that holds the module for the processor this code
// is compiled for, as the VST3 bundle layout names it on Linux: a build looks for its own
// architecture's module, and a bundle may hold several.
#if defined(__aarch64__)
inline constexpr const char* vst3ArchitectureFolder = "aarch64-linux";
#elif defined(__i386__)
inline constexpr const char* vst3ArchitectureFolder = "i386-linux";
#else
inline constexpr const char* vst3ArchitectureFolder = "x86_64-linux";
#endif
} // namespace pedal
