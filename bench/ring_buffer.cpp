// ReadingHistory<double>::append: its cost, and proof that it never allocates.
// This program replaces the global operator new/delete with counting ones.

#include "bench_report.h"

#include "sampling/reading_history.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

// Counts for the whole process, whichever thread allocates. Relaxed order is enough, since no
// other data is published through it.
std::atomic<unsigned long long> allocations{0};

// Asks for one byte when the size is zero, because malloc(0) may return null, which would be taken
// for a failure here.
void* allocate(std::size_t size) {
    allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
    throw std::bad_alloc();
}

// Counts like allocate, then rounds the size up: 20 bytes at alignment 16 become 32, and 0 bytes
// become 16.
void* allocateAligned(std::size_t size, std::align_val_t alignment) {
    allocations.fetch_add(1, std::memory_order_relaxed);
    const auto align = static_cast<std::size_t>(alignment);
    // aligned_alloc wants a size that is a multiple of the alignment.
    const std::size_t rounded = (std::max<std::size_t>(size, 1) + align - 1) / align * align;
    if (void* p = std::aligned_alloc(align, rounded)) return p;
    throw std::bad_alloc();
}

}  // namespace

void* operator new(std::size_t size) { return allocate(size); }
void* operator new[](std::size_t size) { return allocate(size); }
// This form reports failure as null; an exception leaving a noexcept function would end the
// program.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return allocate(size);
    } catch (...) {
        return nullptr;
    }
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return allocate(size);
    } catch (...) {
        return nullptr;
    }
}
void* operator new(std::size_t size, std::align_val_t alignment) { return allocateAligned(size, alignment); }
void* operator new[](std::size_t size, std::align_val_t alignment) { return allocateAligned(size, alignment); }
// Memory from malloc and from aligned_alloc both goes back through free, so the deletes are all
// alike. Frees are not counted.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }

namespace {

using vantle::ReadingHistory;
namespace bench = vantle::bench;

// The history length the monitors keep while the UI is visible.
constexpr int kCapacity = 90;
// One append is shorter than the clock's resolution; each sample times a batch.
constexpr int kBatch = 1024;

bench::Samples appendSamples;
// This total and appendCalls add up over all runs, while appendSamples is cleared at the start of
// each.
unsigned long long appendAllocations = 0;
unsigned long long appendCalls = 0;

void BM_RingAppend(benchmark::State& state) {
    // Built before the first count is read, so its own storage is not charged to append. One batch
    // of 1024 already runs well past the capacity of 90, so appends to a full history are covered
    // too.
    ReadingHistory<double> ring(kCapacity);
    double value = 0;
    appendSamples.clear();
    for (auto _ : state) {
        // Read before the clock starts, and again after it stops, so reading the counter adds
        // nothing to the time.
        const unsigned long long before = allocations.load(std::memory_order_relaxed);
        const auto start = bench::Clock::now();
        for (int i = 0; i < kBatch; ++i) {
            ring.append(value);
            value += 0.5;
            // Makes the compiler treat memory as read and written here, so it cannot merge the
            // stores of successive appends.
            benchmark::ClobberMemory();
        }
        const auto end = bench::Clock::now();
        appendAllocations += allocations.load(std::memory_order_relaxed) - before;
        appendCalls += kBatch;
        const double ns = bench::nanosecondsBetween(start, end);
        // Comes after the allocation difference is taken, so memory the sample list may need is
        // not blamed on append.
        appendSamples.add(ns / kBatch);
        state.SetIterationTime(ns / 1e9);
    }
    benchmark::DoNotOptimize(ring);
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kBatch);
}
BENCHMARK(BM_RingAppend)->UseManualTime()->Iterations(20000);

}  // namespace

int main(int argc, char** argv) {
    // The counter must see the one allocation that does happen, or a zero below means nothing.
    const unsigned long long before = allocations.load();
    ReadingHistory<double> probe;
    probe.setCapacity(kCapacity);
    const unsigned long long resizeAllocations = allocations.load() - before;
    if (resizeAllocations == 0) {
        std::fprintf(stderr, "ring_buffer: the allocation counter saw nothing; it is not in effect\n");
        return 1;
    }

    bench::runBenchmarks(argc, argv);
    // With no appends the allocation count would be zero as well and would pass for proof.
    if (appendCalls == 0) {
        std::fprintf(stderr, "ring_buffer: nothing was measured\n");
        return 1;
    }
    bench::printFigure("ring_append_allocations", static_cast<double>(appendAllocations), "count", 0);
    bench::printFigure("ring_append_calls", static_cast<double>(appendCalls), "count", 0);
    bench::printFigure("ring_append_median", appendSamples.median(), "ns");
    bench::printFigure("ring_resize_allocations", static_cast<double>(resizeAllocations), "count", 0);
    // The exit status carries the verdict: a single allocation in any timed batch makes it 1.
    return appendAllocations == 0 ? 0 : 1;
}
