#pragma once
// A virtual clock for the toolkit: sleeps advance it exactly, yields by a set step,
// and message boxes are recorded instead of shown. Installed for the fixture's lifetime.
#include "platform/vorn_time.h"

#include <string>
#include <vector>

struct FakeSystem {
    explicit FakeSystem(int64_t start_ms = 0);
    ~FakeSystem();
    FakeSystem(const FakeSystem&) = delete;
    FakeSystem& operator=(const FakeSystem&) = delete;

    int64_t now_ms;
    int64_t yield_step_ms = 1;
    std::vector<int64_t> sleeps;  // every system sleep asked for, in ms
    void (*on_sleep)(int64_t ms) = nullptr;  // called at each system sleep, before the clock moves
    int yields = 0;
    struct Box {
        std::string caption, text;
    };
    std::vector<Box> boxes;

    static FakeSystem* current;

private:
    VornSystem sys_;
    const VornSystem* previous_;
};
