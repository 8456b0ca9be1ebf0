#include "race/sock.h"

// Offline only: no socket is ever opened.
void sock_close(int socket) { (void)socket; }
const char* sock_last_error() { return nullptr; }
void sock_cleanup() {}
