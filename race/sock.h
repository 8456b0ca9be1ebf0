#pragma once
// The UDP socket layer.
void sock_close(int socket);
// Text of the last socket error, NULL when there is none.
const char* sock_last_error();
void sock_cleanup();
