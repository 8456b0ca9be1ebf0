#pragma once
// Plain mutexes of the toolkit (not recursive: never lock one twice on a thread).

struct VornMutex;

VornMutex* vorn_mutex_new();
void vorn_mutex_free(VornMutex* m);
// 1 when acquired; waits without time limit.
int vorn_mutex_lock(VornMutex* m);
void vorn_mutex_unlock(VornMutex* m);
