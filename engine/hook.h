#pragma once
// One entry of a hook record: the one way a lower layer calls upward. The lower
// layer declares a record of these (world/track.h, race/app_hooks.h) and calls
// through it; the layer above sets the entries it provides at start-up
// (ui_hooks_install, editor_hooks_install) and never the other way round, so a
// lower layer includes no header of an upper one. An entry not set calls its
// fallback, or does nothing and returns a value-initialised result.
#include <type_traits>

template <class Signature>
class Hook;

template <class R, class... Args>
class Hook<R(Args...)> {
public:
    using Fn = R (*)(Args...);

    constexpr Hook() = default;
    // The fallback stays behind the entry: setting NULL brings it back.
    constexpr Hook(Fn fallback) : fn_(fallback), fallback_(fallback) {}

    Hook& operator=(Fn fn) {
        fn_ = fn ? fn : fallback_;
        return *this;
    }
    R operator()(Args... args) const {
        if (fn_) return fn_(args...);
        if constexpr (!std::is_void_v<R>) return R();
    }
    // The entry as it would run now (its fallback, or NULL when it does nothing).
    Fn get() const { return fn_; }

private:
    Fn fn_ = nullptr;
    Fn fallback_ = nullptr;
};
