/*
 * Starts a fresh run by calling the log, options and window resets in turn.
 */
#include "platform/vorn_run_state.h"

#include "platform/vorn_log.h"
#include "platform/vorn_options.h"
#include "platform/vorn_window_impl.h"

void vorn_reset_run_state() {
    vorn_log_reset_for_tests();
    vorn_options_reset_for_tests();
    vorn_window_options_forget();
}
