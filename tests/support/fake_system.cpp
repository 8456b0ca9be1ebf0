/*
 * Replaces the toolkit's table of system functions with fakes for one object's lifetime. The table
 * holds plain functions, which reach that object through FakeSystem::current, so only one may
 * exist at a time.
 */
#include "support/fake_system.h"

FakeSystem* FakeSystem::current = nullptr;

namespace {
int64_t fake_now() { return FakeSystem::current->now_ms; }
void fake_sleep(int64_t ms) {
    FakeSystem::current->sleeps.push_back(ms);
    if (FakeSystem::current->on_sleep) FakeSystem::current->on_sleep(ms);
    // A sleep of zero or less is recorded but leaves the clock alone.
    if (ms > 0) FakeSystem::current->now_ms += ms;
}
void fake_yield() {
    FakeSystem::current->yields++;
    FakeSystem::current->now_ms += FakeSystem::current->yield_step_ms;
}
int fake_box(const char* caption, const char* text) {
    FakeSystem::current->boxes.push_back({caption, text});
    return 1;
}
}  // namespace

FakeSystem::FakeSystem(int64_t start_ms) : now_ms(start_ms), previous_(vorn_system()) {
    sys_ = {fake_now, fake_sleep, fake_yield, fake_box};
    current = this;
    vorn_system_set(&sys_);
}

FakeSystem::~FakeSystem() {
    vorn_system_set(previous_ == vorn_system_default() ? nullptr : previous_);
    current = nullptr;
}
