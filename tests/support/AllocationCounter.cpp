#include "AllocationCounter.h"

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <new>

#include <pthread.h>
#include <unistd.h>

// ASan and TSan intercept the C allocation functions themselves; replacing them there would bypass
// the sanitizer's own bookkeeping. Under a sanitizer only operator new is counted.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    #define TORVANE_TEST_SANITIZED 1
#elif defined(__has_feature)
    #if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
        #define TORVANE_TEST_SANITIZED 1
    #endif
#endif

#if defined(__GLIBC__) && ! defined(TORVANE_TEST_SANITIZED)
    #define TORVANE_TEST_COUNT_C_ALLOCATIONS 1
#else
    #define TORVANE_TEST_COUNT_C_ALLOCATIONS 0
#endif

#if TORVANE_TEST_COUNT_C_ALLOCATIONS
// glibc's own entry points, exported for allocators that wrap it.
extern "C"
{
    void* __libc_malloc (std::size_t) noexcept;
    void* __libc_calloc (std::size_t, std::size_t) noexcept;
    void* __libc_realloc (void*, std::size_t) noexcept;
    void __libc_free (void*) noexcept;
    void* __libc_memalign (std::size_t, std::size_t) noexcept;
    ssize_t __write (int, const void*, std::size_t);
}

// glibc's own mutex lock, under a name of its own so that the counting one below can forward to it.
extern "C" int torvaneTestRealMutexLock (pthread_mutex_t*) noexcept;
__asm__(".symver torvaneTestRealMutexLock, __pthread_mutex_lock@GLIBC_2.2.5");
#endif

namespace
{
// A constant-initialised POD in the executable's static TLS block: reading or bumping it is a plain
// %fs-relative access that never calls into the allocator, so the malloc replacements below can use
// it without re-entering themselves, even on a thread's first allocation.
static thread_local std::size_t allocationsOnThisThread __attribute__ ((tls_model ("initial-exec"))) = 0;
static thread_local std::size_t writesOnThisThread __attribute__ ((tls_model ("initial-exec"))) = 0;
static thread_local std::size_t locksOnThisThread __attribute__ ((tls_model ("initial-exec"))) = 0;

#if TORVANE_TEST_COUNT_C_ALLOCATIONS
// operator new counts itself and goes straight to glibc, so one new is one count, not two.
void* rawAllocate (std::size_t size) noexcept
{
    return __libc_malloc (size);
}
void* rawAllocateAligned (std::size_t alignment, std::size_t size) noexcept
{
    return __libc_memalign (alignment, size);
}
void rawFree (void* p) noexcept
{
    __libc_free (p);
}
#else
void* rawAllocate (std::size_t size) noexcept
{
    return std::malloc (size);
}
void* rawAllocateAligned (std::size_t alignment, std::size_t size) noexcept
{
    const auto rounded = (size + alignment - 1) / alignment * alignment;
    return std::aligned_alloc (alignment, rounded == 0 ? alignment : rounded);
}
void rawFree (void* p) noexcept
{
    std::free (p);
}
#endif

void* allocate (std::size_t size)
{
    ++allocationsOnThisThread;
    if (void* p = rawAllocate (size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}

void* allocateAligned (std::size_t size, std::align_val_t alignment)
{
    ++allocationsOnThisThread;
    if (void* p = rawAllocateAligned (static_cast<std::size_t> (alignment), size))
        return p;
    throw std::bad_alloc();
}
} // namespace

namespace torvane::test
{
ScopedAllocationCounter::ScopedAllocationCounter() noexcept
    : startCount (allocationsOnThisThread),
      startWrites (writesOnThisThread),
      startLocks (locksOnThisThread)
{
}
ScopedAllocationCounter::~ScopedAllocationCounter() = default;

std::size_t ScopedAllocationCounter::getCount() const noexcept
{
    return allocationsOnThisThread - startCount;
}

std::size_t ScopedAllocationCounter::getWriteCount() const noexcept
{
    return writesOnThisThread - startWrites;
}

std::size_t ScopedAllocationCounter::getLockCount() const noexcept
{
    return locksOnThisThread - startLocks;
}

bool ScopedAllocationCounter::countsCAllocations() noexcept
{
    return TORVANE_TEST_COUNT_C_ALLOCATIONS != 0;
}
} // namespace torvane::test

void* operator new (std::size_t size)
{
    return allocate (size);
}
void* operator new[] (std::size_t size)
{
    return allocate (size);
}
void* operator new (std::size_t size, const std::nothrow_t&) noexcept
{
    try
    {
        return allocate (size);
    }
    catch (...)
    {
        return nullptr;
    }
}
void* operator new[] (std::size_t size, const std::nothrow_t&) noexcept
{
    try
    {
        return allocate (size);
    }
    catch (...)
    {
        return nullptr;
    }
}
void* operator new (std::size_t size, std::align_val_t alignment)
{
    return allocateAligned (size, alignment);
}
void* operator new[] (std::size_t size, std::align_val_t alignment)
{
    return allocateAligned (size, alignment);
}

void operator delete (void* p) noexcept
{
    rawFree (p);
}
void operator delete[] (void* p) noexcept
{
    rawFree (p);
}
void operator delete (void* p, std::size_t) noexcept
{
    rawFree (p);
}
void operator delete[] (void* p, std::size_t) noexcept
{
    rawFree (p);
}
void operator delete (void* p, std::align_val_t) noexcept
{
    rawFree (p);
}
void operator delete[] (void* p, std::align_val_t) noexcept
{
    rawFree (p);
}
void operator delete (void* p, std::size_t, std::align_val_t) noexcept
{
    rawFree (p);
}
void operator delete[] (void* p, std::size_t, std::align_val_t) noexcept
{
    rawFree (p);
}

#if TORVANE_TEST_COUNT_C_ALLOCATIONS
// Definitions in the executable take precedence over libc's for every caller in the process, JUCE's
// containers included. Each counts on the calling thread and forwards to glibc; free only forwards.
extern "C"
{
    void* malloc (std::size_t size) noexcept
    {
        ++allocationsOnThisThread;
        return __libc_malloc (size);
    }

    void* calloc (std::size_t count, std::size_t size) noexcept
    {
        ++allocationsOnThisThread;
        return __libc_calloc (count, size);
    }

    // Counted even when it shrinks in place: the audio thread has no business calling it either way.
    void* realloc (void* p, std::size_t size) noexcept
    {
        ++allocationsOnThisThread;
        return __libc_realloc (p, size);
    }

    void free (void* p) noexcept
    {
        __libc_free (p);
    }

    void* memalign (std::size_t alignment, std::size_t size) noexcept
    {
        ++allocationsOnThisThread;
        return __libc_memalign (alignment, size);
    }

    void* aligned_alloc (std::size_t alignment, std::size_t size) noexcept
    {
        ++allocationsOnThisThread;
        return __libc_memalign (alignment, size);
    }

    int posix_memalign (void** result, std::size_t alignment, std::size_t size) noexcept
    {
        ++allocationsOnThisThread;
        const bool powerOfTwo = alignment != 0 && (alignment & (alignment - 1)) == 0;
        if (! powerOfTwo || alignment % sizeof (void*) != 0)
            return EINVAL;
        void* p = __libc_memalign (alignment, size);
        if (p == nullptr)
            return ENOMEM;
        *result = p;
        return 0;
    }

    // A message posted to the message thread wakes it with a write; a lock is a mutex lock.
    ssize_t write (int fd, const void* data, std::size_t size)
    {
        ++writesOnThisThread;
        return __write (fd, data, size);
    }

    int pthread_mutex_lock (pthread_mutex_t* mutex) noexcept
    {
        ++locksOnThisThread;
        return torvaneTestRealMutexLock (mutex);
    }
}
#endif
