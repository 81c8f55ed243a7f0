#pragma once
// sd-bus, opened only on the portal path and in the watcher (--idle, for
// org.freedesktop.ScreenSaver and GNOME's idle monitor, on X11 too): a run on
// layer-shell and screencopy never asks the session bus, so libsystemd and
// the libraries it brings are not mapped into it.
#include <systemd/sd-bus.h>

namespace cindrel::wayland {

// The sd_bus_ functions the portal path and the watcher call, without their prefix.
#define CINDREL_SD_BUS_FUNCTIONS(X) \
    X(add_object) \
    X(call) \
    X(call_method) \
    X(error_free) \
    X(flush) \
    X(flush_close_unref) \
    X(get_fd) \
    X(get_unique_name) \
    X(match_signal) \
    X(get_property) \
    X(message_append) \
    X(message_close_container) \
    X(message_enter_container) \
    X(message_exit_container) \
    X(message_get_sender) \
    X(message_is_method_call) \
    X(message_new_method_call) \
    X(message_open_container) \
    X(message_read) \
    X(message_read_strv) \
    X(message_ref) \
    X(message_skip) \
    X(message_unref) \
    X(open_user) \
    X(process) \
    X(reply_method_return) \
    X(request_name) \
    X(slot_unref) \
    X(wait)

struct SdBus {
#define CINDREL_SD_BUS_MEMBER(name) decltype(&::sd_bus_##name) name;
    CINDREL_SD_BUS_FUNCTIONS(CINDREL_SD_BUS_MEMBER)
#undef CINDREL_SD_BUS_MEMBER
};

// The functions from libsystemd.so.0, loaded at the first call; null when the
// library or one of them is missing.
const SdBus* sdBus();

}  // namespace cindrel::wayland
