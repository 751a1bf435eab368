// The bytes asked of the allocator while a meter lives, seen through the sanitizer's malloc hook: every
// allocation of the process passes it, those made inside giflib and libjpeg included. Without the sanitizer
// there is no such hook; IsAvailable() is false there and the tests that measure skip.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

#if defined(__SANITIZE_ADDRESS__)
// From the sanitizer's allocator interface (g++ ships the run-time without its header).
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*p_malloc)(const volatile void *, size_t),
                                                         void (*p_free)(const volatile void *));
#endif

namespace test_support
{
class AllocationMeter
{
  public:
    static bool IsAvailable()
    {
#if defined(__SANITIZE_ADDRESS__)
        static const bool s_installed = __sanitizer_install_malloc_and_free_hooks(Count, Ignore) != 0;
        return s_installed;
#else
        return false;
#endif
    }

    AllocationMeter()
    {
        s_requested = 0;
        s_largest = 0;
        s_running = IsAvailable();
    }
    ~AllocationMeter() { s_running = false; }
    AllocationMeter(const AllocationMeter &) = delete;
    AllocationMeter &operator=(const AllocationMeter &) = delete;

    // The sum of every request, and the largest single one, since the meter was made.
    uint64_t Requested() const { return s_requested; }
    uint64_t Largest() const { return s_largest; }

  private:
    static void Count(const volatile void *, size_t p_size)
    {
        if (!s_running)
            return;
        s_requested += p_size;
        uint64_t t_largest = s_largest;
        while (p_size > t_largest && !s_largest.compare_exchange_weak(t_largest, p_size))
        {
        }
    }
    static void Ignore(const volatile void *) {}

    static inline std::atomic<bool> s_running{false};
    static inline std::atomic<uint64_t> s_requested{0};
    static inline std::atomic<uint64_t> s_largest{0};
};
} // namespace test_support
