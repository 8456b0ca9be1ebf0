/*
 * Headless mode is switched on before the window opens and off only after it has closed, so it
 * covers the window's whole life.
 */
#include "support/headless_window.h"

#include "platform/vorn_events.h"
#include "platform/vorn_window_headless.h"

#include <stdexcept>

HeadlessWindow::HeadlessWindow(int32_t width, int32_t height, uint32_t flags) {
    vorn_window_headless(1);
    window_ = vorn_gl_window_open("Skarvo", width, height, flags, 0, 16, 0, 0);
    if (!window_) throw std::runtime_error("headless window did not open");
}

HeadlessWindow::~HeadlessWindow() {
    vorn_gl_window_close(window_);
    vorn_window_headless(0);
}

void HeadlessWindow::push(uint32_t code, int down, int64_t ms) const {
    // The time is split into seconds and microseconds: 1500 ms becomes 1 and 500000.
    vorn_event_push_at(window_, code, down, int32_t(ms / 1000), int32_t(ms % 1000) * 1000);
}
