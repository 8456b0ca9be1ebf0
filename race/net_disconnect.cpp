/*
 * The goodbye needs the open socket, so it goes out before sock_close, and net_reset clears the
 * handle's state last.
 */
#include "race/net_disconnect.h"

#include "engine/message_log.h"
#include "race/net_client.h"
#include "platform/vorn_sock.h"

void net_disconnect() {
    if (g_net.socket < 0) return;
    if (net_send_disconnect()) {
        util_print_message("Disconnecting\n");
    } else if (const char* e = sock_last_error()) {
        util_printf_message("sendto error (%.100s)", e);
    }
    sock_close(g_net.socket);
    net_reset();
}
