#include "LockCounter.h"

#include <dlfcn.h>
#include <pthread.h>

// The program's own definitions of the POSIX lock calls come before the library's, so every lock
// taken in the process passes here on its way to the real call.
namespace
{
thread_local long long locks = 0;

template <typename Function>
Function real (const char* name)
{
    return reinterpret_cast<Function> (dlsym (RTLD_NEXT, name));
}
} // namespace

long long lockCount() { return locks; }

extern "C"
{
int pthread_mutex_lock (pthread_mutex_t* mutex)
{
    static const auto call = real<int (*) (pthread_mutex_t*)> ("pthread_mutex_lock");
    ++locks;
    return call (mutex);
}

int pthread_mutex_trylock (pthread_mutex_t* mutex)
{
    static const auto call = real<int (*) (pthread_mutex_t*)> ("pthread_mutex_trylock");
    ++locks;
    return call (mutex);
}

int pthread_rwlock_rdlock (pthread_rwlock_t* lock)
{
    static const auto call = real<int (*) (pthread_rwlock_t*)> ("pthread_rwlock_rdlock");
    ++locks;
    return call (lock);
}

int pthread_rwlock_wrlock (pthread_rwlock_t* lock)
{
    static const auto call = real<int (*) (pthread_rwlock_t*)> ("pthread_rwlock_wrlock");
    ++locks;
    return call (lock);
}
}
