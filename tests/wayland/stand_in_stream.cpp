/*
 * Offers PipeWire solid-colour video sources that set their own pace. Starting one connects a
 * stream under the thread loop's lock and waits until the state callback reports it ready or
 * failed. A timer then triggers the stream, and each trigger leads to the process callback, which
 * fills one buffer. All sources share one loop and one core connection, and the source itself is
 * the data pointer handed to each callback.
 */
#include "stand_in_stream.h"

#include <pipewire/pipewire.h>
#include <spa/param/video/format-utils.h>
#include <spa/pod/builder.h>

#include <cstring>

namespace {

// Size and colour are set before the listener is attached and stay fixed. The two flags are only
// ever set, so a stream that pauses and then fails has both.
struct Source {
    pw_thread_loop* loop = nullptr;
    pw_stream* stream = nullptr;
    spa_hook listener{};
    spa_source* timer = nullptr;
    int width = 0, height = 0;
    std::uint32_t colour = 0;
    bool ready = false, failed = false;
};

void onProcess(void* data) {
    auto* s = static_cast<Source*>(data);
    pw_buffer* b = pw_stream_dequeue_buffer(s->stream);
    // With no free buffer this frame is skipped; the next timer tick tries again.
    if (!b) return;
    spa_data& d = b->buffer->datas[0];
    if (d.data) {
        auto* pixels = static_cast<std::uint32_t*>(d.data);
        for (int i = 0; i < s->width * s->height; ++i) pixels[i] = s->colour;  // B, G, R, x in memory
        d.chunk->offset = 0;
        d.chunk->stride = s->width * 4;
        // At 4 x 2 pixels the stride is 16 bytes and the size 32.
        d.chunk->size = std::uint32_t(s->width * s->height * 4);
    }
    // Queued even when nothing was drawn, or the stream would run out of buffers.
    pw_stream_queue_buffer(s->stream, b);
}

void onParamChanged(void* data, uint32_t id, const spa_pod* param) {
    auto* s = static_cast<Source*>(data);
    // A null param means the format was cleared, which leaves no buffers to describe.
    if (id != SPA_PARAM_Format || !param) return;
    std::uint8_t space[256];
    spa_pod_builder b = SPA_POD_BUILDER_INIT(space, sizeof space);
    // The pod lies in the stack array above, so it must be passed on before this returns. The data
    // type is a bit mask, hence the shift.
    const spa_pod* buffers = static_cast<const spa_pod*>(spa_pod_builder_add_object(
        &b, SPA_TYPE_OBJECT_ParamBuffers, SPA_PARAM_Buffers, SPA_PARAM_BUFFERS_buffers, SPA_POD_Int(4),
        SPA_PARAM_BUFFERS_blocks, SPA_POD_Int(1), SPA_PARAM_BUFFERS_size, SPA_POD_Int(s->width * s->height * 4),
        SPA_PARAM_BUFFERS_stride, SPA_POD_Int(s->width * 4), SPA_PARAM_BUFFERS_dataType,
        SPA_POD_CHOICE_FLAGS_Int(1 << SPA_DATA_MemFd)));
    pw_stream_update_params(s->stream, &buffers, 1);
}

void onStateChanged(void* data, pw_stream_state, pw_stream_state state, const char*) {
    auto* s = static_cast<Source*>(data);
    if (state == PW_STREAM_STATE_ERROR) s->failed = true;
    // Paused is enough: a stream that nobody consumes yet need not reach streaming.
    if (state == PW_STREAM_STATE_PAUSED || state == PW_STREAM_STATE_STREAMING) s->ready = true;
    pw_thread_loop_signal(s->loop, false);
}

pw_stream_events makeEvents() {
    pw_stream_events e{};
    e.version = PW_VERSION_STREAM_EVENTS;
    e.state_changed = onStateChanged;
    e.param_changed = onParamChanged;
    e.process = onProcess;
    return e;
}
// The listener keeps a pointer to this table, so it must outlive every stream.
const pw_stream_events kEvents = makeEvents();

// A driver produces when it says so: a frame every 50 ms.
void onTimer(void* data, uint64_t) { pw_stream_trigger_process(static_cast<Source*>(data)->stream); }

// Call with the loop locked. A failed connection leaves the pointer null, so the next call tries
// again.
pw_core* core(pw_thread_loop* loop) {
    static pw_core* shared = nullptr;
    if (!shared) {
        pw_context* context = pw_context_new(pw_thread_loop_get_loop(loop), nullptr, 0);
        shared = context ? pw_context_connect(context, nullptr, 0) : nullptr;
    }
    return shared;
}

pw_thread_loop* loop() {
    static pw_thread_loop* shared = nullptr;
    if (!shared) {
        pw_init(nullptr, nullptr);
        shared = pw_thread_loop_new("stand-in", nullptr);
        if (shared) pw_thread_loop_start(shared);
    }
    return shared;
}

}  // namespace

std::uint32_t startStandInStream(int width, int height, std::uint32_t colour) {
    auto* s = new Source;  // lives as long as the process
    s->loop = loop();
    s->width = width;
    s->height = height;
    s->colour = colour;
    if (!s->loop) return 0;
    pw_thread_loop_lock(s->loop);
    pw_core* c = core(s->loop);
    s->stream = c ? pw_stream_new(c, "stand-in-monitor",
                                  pw_properties_new(PW_KEY_MEDIA_CLASS, "Video/Source", PW_KEY_MEDIA_TYPE, "Video",
                                                    PW_KEY_MEDIA_CATEGORY, "Source", PW_KEY_MEDIA_ROLE, "Screen",
                                                    nullptr))
                  : nullptr;
    std::uint32_t node = 0;
    if (s->stream) {
        // Attached before connecting, so that no state change is missed.
        pw_stream_add_listener(s->stream, &s->listener, &kEvents, s);
        std::uint8_t space[512];
        spa_pod_builder b = SPA_POD_BUILDER_INIT(space, sizeof space);
        const spa_rectangle size{std::uint32_t(width), std::uint32_t(height)};
        // 20 frames a second matches the timer's 50 ms.
        const spa_fraction rate{20, 1};
        const spa_pod* format = static_cast<const spa_pod*>(spa_pod_builder_add_object(
            &b, SPA_TYPE_OBJECT_Format, SPA_PARAM_EnumFormat, SPA_FORMAT_mediaType, SPA_POD_Id(SPA_MEDIA_TYPE_video),
            SPA_FORMAT_mediaSubtype, SPA_POD_Id(SPA_MEDIA_SUBTYPE_raw), SPA_FORMAT_VIDEO_format,
            SPA_POD_Id(SPA_VIDEO_FORMAT_BGRx), SPA_FORMAT_VIDEO_size, SPA_POD_Rectangle(&size),
            SPA_FORMAT_VIDEO_framerate, SPA_POD_Fraction(&rate)));
        // The driver flag lets the timer trigger the stream; mapping gives the process callback
        // its pixel pointer.
        pw_stream_connect(s->stream, PW_DIRECTION_OUTPUT, PW_ID_ANY,
                          pw_stream_flags(PW_STREAM_FLAG_DRIVER | PW_STREAM_FLAG_MAP_BUFFERS), &format, 1);
        while (!s->ready && !s->failed) pw_thread_loop_wait(s->loop);
        // Read only after the wait, which releases the lock while it sleeps, because the id is not
        // known before the stream is connected.
        node = s->failed ? 0 : pw_stream_get_node_id(s->stream);
        s->timer = pw_loop_add_timer(pw_thread_loop_get_loop(s->loop), onTimer, s);
        timespec first{0, 50'000'000}, every{0, 50'000'000};
        // The times are relative, and a zero first delay would disarm the timer.
        pw_loop_update_timer(pw_thread_loop_get_loop(s->loop), s->timer, &first, &every, false);
    }
    pw_thread_loop_unlock(s->loop);
    return node;
}
