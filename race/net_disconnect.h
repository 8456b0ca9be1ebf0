#pragma once
// Leaving the online race: with a socket open, the server is told (or the
// send error shown), the socket closed and the client's connection state
// cleared. Nothing happens offline.
void net_disconnect();
