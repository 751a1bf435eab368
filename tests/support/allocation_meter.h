// The most bytes the process held at once, beyond what it held when a meter started, seen through the
// sanitizer's allocation hooks: every allocation passes them, those made inside giflib and libjpeg
// included. Without the sanitizer there are no such hooks; IsAvailable() is false there and the tests that
// measure skip.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

#if defined(__SANITIZE_ADDRESS__)
// From the sanitizer's allocator interface (g++ ships the run-time without its header).
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*p_malloc)(const volatile void *, size_t),
                                                         void (*p_free)(const volatile void *));
extern "C" size_t __sanitizer_get_allocated_size(const volatile void *p_pointer);
#endif

namespace test_support
{
class AllocationMeter
{
  public:
    static bool IsAvailable()
    {
#if defined(__SANITIZE_ADDRESS__)
        static const bool s_installed = __sanitizer_install_malloc_and_free_hooks(Allocated, Freed) != 0;
        return s_installed;
#else
        return false;
#endif
    }

    AllocationMeter()
    {
        s_held = 0;
        s_peak = 0;
        s_running = IsAvailable();
    }
    ~AllocationMeter() { s_running = false; }
    AllocationMeter(const AllocationMeter &) = delete;
    AllocationMeter &operator=(const AllocationMeter &) = delete;

    // Bytes: a block freed while the meter runs counts against the held bytes even when it was made
    // before, so the peak is what the work added at its worst.
    int64_t Peak() const { return s_peak; }

  private:
#if defined(__SANITIZE_ADDRESS__)
    static void Allocated(const volatile void *, size_t p_size)
    {
        if (!s_running)
            return;
        int64_t t_held = s_held += int64_t(p_size);
        int64_t t_peak = s_peak;
        while (t_held > t_peak && !s_peak.compare_exchange_weak(t_peak, t_held))
        {
        }
    }
    static void Freed(const volatile void *p_pointer)
    {
        if (s_running && p_pointer != nullptr)
            s_held -= int64_t(__sanitizer_get_allocated_size(p_pointer));
    }
#endif

    static inline std::atomic<bool> s_running{false};
    static inline std::atomic<int64_t> s_held{0};
    static inline std::atomic<int64_t> s_peak{0};
};
} // namespace test_support
