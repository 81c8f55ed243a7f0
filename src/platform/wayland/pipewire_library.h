#pragma once
// libpipewire, opened only when the ScreenCast portal gives the saver a
// stream: an X11 run, or one on layer-shell and screencopy, never maps it, and
// the program starts where PipeWire is not installed.
#include <pipewire/pipewire.h>

namespace cindrel::wayland {

// The pw_ functions the portal's streams call, without their prefix. The
// loop's own calls (pw_loop_iterate and the SPA pod builder) are inline in the
// headers and need no symbol.
#define CINDREL_PW_FUNCTIONS(X) \
    X(context_connect_fd) \
    X(context_destroy) \
    X(context_new) \
    X(core_disconnect) \
    X(init) \
    X(loop_destroy) \
    X(loop_new) \
    X(properties_new) \
    X(stream_add_listener) \
    X(stream_connect) \
    X(stream_dequeue_buffer) \
    X(stream_destroy) \
    X(stream_new) \
    X(stream_queue_buffer) \
    X(stream_update_params)

struct PipeWire {
#define CINDREL_PW_MEMBER(name) decltype(&::pw_##name) name;
    CINDREL_PW_FUNCTIONS(CINDREL_PW_MEMBER)
#undef CINDREL_PW_MEMBER
};

// The functions from libpipewire-0.3.so.0, loaded (and pw_init run) at the
// first call; null when the library or one of them is missing.
const PipeWire* pipeWire();

}  // namespace cindrel::wayland
