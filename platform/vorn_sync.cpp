/*
 * Keeps a std::mutex on the heap behind an opaque handle; a null handle locks nothing and returns
 * 0.
 */
#include "platform/vorn_sync.h"

#include <mutex>
#include <new>

struct VornMutex {
    std::mutex m;
};

VornMutex* vorn_mutex_new() { return new (std::nothrow) VornMutex; }
void vorn_mutex_free(VornMutex* m) { delete m; }

int vorn_mutex_lock(VornMutex* m) {
    if (!m) return 0;
    m->m.lock();
    return 1;
}

void vorn_mutex_unlock(VornMutex* m) {
    if (m) m->m.unlock();
}
