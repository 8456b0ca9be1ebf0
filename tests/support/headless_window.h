#pragma once
// A headless toolkit window for the duration of a test: no native window, no GL,
// frames of the requested size, events injected at chosen times.
#include "platform/vorn_window.h"

#include <cstdint>

struct HeadlessWindow {
    explicit HeadlessWindow(int32_t width = 640, int32_t height = 480, uint32_t flags = 0);
    ~HeadlessWindow();
    HeadlessWindow(const HeadlessWindow&) = delete;
    HeadlessWindow& operator=(const HeadlessWindow&) = delete;

    VornWindow* get() const { return window_; }
    operator VornWindow*() const { return window_; }
    // Queues an event stamped at ms on the toolkit clock.
    void push(uint32_t code, int down, int64_t ms) const;

private:
    VornWindow* window_;
};
