#pragma once
// Heap allocations made so far by the program. A benchmark linked with
// skx_bench_allocations gets counting replacements of the global operator new and delete
// (over malloc and free), so it can tell how many allocations a pass makes.
namespace benchalloc {

long allocations();

}  // namespace benchalloc
