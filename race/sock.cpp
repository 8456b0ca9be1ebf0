#include "race/sock.h"

// Sockets arrive with online play.
void sock_close(int socket) { (void)socket; }
const char* sock_last_error() { return nullptr; }
void sock_cleanup() {}
