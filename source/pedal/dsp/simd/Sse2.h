#pragma once

// PEDAL_HAS_SSE2 is 1 where SSE2 can be used without a runtime check: every x86-64 processor has
// it, and 32-bit x86 builds may ask for it. Code built on it keeps a scalar path for the rest.
#if defined(__SSE2__) || defined(_M_X64) || (defined(_M_IX86_FP) && _M_IX86_FP >= 2)
    #include <emmintrin.h>
    #define PEDAL_HAS_SSE2 1
#else
    #define PEDAL_HAS_SSE2 0
#endif
