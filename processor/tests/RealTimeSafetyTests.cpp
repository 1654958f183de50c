/*
 * Checks that audio processing neither allocates memory nor locks a mutex once the first float
 * block and the first double block have run. The program replaces malloc, calloc, realloc,
 * memalign, aligned_alloc, posix_memalign and the two pthread mutex lock calls with versions that
 * count the calls made by the watching thread and then forward them to glibc's own
 * implementations. A Watch object resets both counters and turns watching on for its scope. The
 * first test shows that the counters really see a vector, a lock_guard and a JUCE buffer; the
 * second runs the processor under a watch.
 */
#include "ProcessorTestSupport.h"

#include <pthread.h>

#include <atomic>
#include <cstdlib>

// Counts heap allocations and mutex locks made by the thread under watch, by
// interposing the C library's entry points in this test program.
namespace
{
    // Because this flag is thread_local, calls from other threads, such as the processor's worker,
    // are never counted.
    thread_local bool watching = false;
    std::atomic<int> allocations { 0 };
    std::atomic<int> locks { 0 };

    void noteAllocation() noexcept
    {
        if (watching)
            allocations.fetch_add (1, std::memory_order_relaxed);
    }

    struct Watch
    {
        Watch()  { allocations = 0; locks = 0; watching = true; }
        ~Watch() { watching = false; }
    };
}

extern "C"
{
    void* __libc_malloc (size_t);
    void* __libc_calloc (size_t, size_t);
    void* __libc_realloc (void*, size_t);
    void* __libc_memalign (size_t, size_t);

    int realPthreadMutexLock (pthread_mutex_t*);
    int realPthreadMutexTrylock (pthread_mutex_t*);
    // These directives bind the names to glibc's own lock functions, so the replacements below can
    // forward to them without calling themselves.
    __asm__ (".symver realPthreadMutexLock, __pthread_mutex_lock@GLIBC_2.2.5");
    __asm__ (".symver realPthreadMutexTrylock, __pthread_mutex_trylock@GLIBC_2.2.5");

    // Each replacement counts the call first and then forwards it to glibc's internal allocator;
    // aligned_alloc shares the memalign path.
    void* malloc (size_t size)                 { noteAllocation(); return __libc_malloc (size); }
    void* calloc (size_t n, size_t size)       { noteAllocation(); return __libc_calloc (n, size); }
    void* realloc (void* p, size_t size)       { noteAllocation(); return __libc_realloc (p, size); }
    void* memalign (size_t a, size_t size)     { noteAllocation(); return __libc_memalign (a, size); }
    void* aligned_alloc (size_t a, size_t size) { noteAllocation(); return __libc_memalign (a, size); }

    int posix_memalign (void** out, size_t a, size_t size)
    {
        noteAllocation();
        *out = __libc_memalign (a, size);
        return *out != nullptr ? 0 : 12;
    }

    int pthread_mutex_lock (pthread_mutex_t* m)
    {
        if (watching)
            locks.fetch_add (1, std::memory_order_relaxed);

        return realPthreadMutexLock (m);
    }

    int pthread_mutex_trylock (pthread_mutex_t* m)
    {
        if (watching)
            locks.fetch_add (1, std::memory_order_relaxed);

        return realPthreadMutexTrylock (m);
    }
}

using namespace ProcessorTest;

TEST (RealTimeSafety, TheWatchSeesAllocationsAndLocks)
{
    std::mutex m;
    {
        Watch watch;
        std::vector<int> v (1000, 1);
        // The empty asm statement with a memory clobber stops the compiler from removing the
        // vector's allocation as unused.
        asm volatile ("" : : "g" (v.data()) : "memory");
        const std::lock_guard<std::mutex> lock (m);
        juce::AudioBuffer<float> b (2, 64);
        asm volatile ("" : : "g" (b.getReadPointer (0)) : "memory");
    }

    // The vector and the buffer each allocate, and the lock_guard locks at least once.
    EXPECT_GE (allocations.load(), 2);
    EXPECT_GE (locks.load(), 1);
}

TEST (RealTimeSafety, BlocksNeitherAllocateNorLockAfterTheFirst)
{
    TarnwickAudioProcessor p;
    juce::MidiBuffer midi;
    // The first block of each precision runs before the watch starts, so any one-time setup it
    // does is not counted; the side chain is switched on so that the four-channel path with
    // side-chain input is the one measured.
    p.setRateAndBufferSizeDetails (sampleRate, blockSize);
    p.prepareToPlay (sampleRate, blockSize);
    p.sideChainParam->setValueNotifyingHost (1.0f);

    juce::AudioBuffer<float> f (4, blockSize);
    juce::AudioBuffer<double> d (4, blockSize);
    fillSignal (f, 0.9);
    fillSignal (d, 0.9);
    p.processBlock (f, midi);
    p.processBlock (d, midi);

    {
        Watch watch;

        for (int i = 0; i < 50; ++i)
        {
            p.processBlock (f, midi);
            p.processBlock (d, midi);
        }

        // This buffer refers to f's channel memory for 100 samples, and its construction is
        // counted too, so it must not allocate; a block shorter than the prepared size must also
        // run without allocating or locking.
        juce::AudioBuffer<float> shorter (f.getArrayOfWritePointers(), 4, 100);   // a smaller block
        p.processBlock (shorter, midi);
    }

    EXPECT_EQ (allocations.load(), 0);
    EXPECT_EQ (locks.load(), 0);
}
