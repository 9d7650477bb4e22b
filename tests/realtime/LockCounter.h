#pragma once

// How many times the calling thread has taken (or tried to take) a mutex or a read-write lock
// through the POSIX threads library, which std::mutex, JUCE's CriticalSection and JUCE's
// ReadWriteLock all go through, since the program started.
long long lockCount();
