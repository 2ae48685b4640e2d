#pragma once
// What the system says about the calling thread, read with the platform's own calls
// (thread_facts_posix.cpp, thread_facts_windows.cpp).

#include <cstddef>
#include <string>

namespace vornika {

struct ThreadFacts {
    std::size_t stackBytes = 0;  // the stack's whole size (on Windows: its reservation)
    std::string name;            // empty when the system keeps none
};

ThreadFacts currentThreadFacts();

}  // namespace vornika
