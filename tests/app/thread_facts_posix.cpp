#include <pthread.h>

#include "tests/app/thread_facts.hpp"

namespace vornika {

ThreadFacts currentThreadFacts() {
    ThreadFacts facts;
    pthread_attr_t attributes;
    if (pthread_getattr_np(pthread_self(), &attributes) == 0) {
        pthread_attr_getstacksize(&attributes, &facts.stackBytes);
        pthread_attr_destroy(&attributes);
    }
    char name[32] = {};
    if (pthread_getname_np(pthread_self(), name, sizeof name) == 0) facts.name = name;
    return facts;
}

}  // namespace vornika
