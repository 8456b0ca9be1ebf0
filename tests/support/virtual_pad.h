#pragma once
// A joystick that exists only in SDL's virtual joystick driver: attached under
// the real joystick back end, moved and pressed by the test, seen by the
// toolkit's roll call and pumps as any plugged-in stick is.
#include <cstdint>

struct VirtualPad {
    // Starts SDL's joystick system (for the test's lifetime) and plugs the pad in.
    VirtualPad(const char* name, int axes, int buttons);
    ~VirtualPad();
    VirtualPad(const VirtualPad&) = delete;
    VirtualPad& operator=(const VirtualPad&) = delete;

    bool attached() const { return handle_ != nullptr; }
    // Takes effect at the next joystick update (the toolkit's next pump).
    void axis(int index, int16_t value);
    void button(int index, bool down);
    void unplug();
    void plug();  // the same pad again

private:
    const char* name_;
    int axes_, buttons_;
    int device_index_ = -1;
    void* handle_ = nullptr;
};
