/*
 * Runs a PipeWire loop on the calling thread until each node has given a picture or failed, the
 * remote fails, the caller interrupts or the time is up. The callbacks fill one Stream per node:
 * onParamChanged records the format, onProcess copies a buffer by that format, onStateChanged
 * notes an error. grabFrames looks at these results between loop iterations, so they need no lock.
 * The outcome is all or nothing: if one picture is missing, the others are dropped and a reason is
 * given.
 */
#include "pipewire_frames.h"

#include <spa/param/video/format-utils.h>
#include <spa/pod/builder.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <memory>

#include "pipewire_library.h"

namespace cindrel::wayland {

namespace {

// PipeWire holds the address of this object and of its `listener` from stream_add_listener until
// the stream is destroyed, so it must not move in between. An empty `frame` means no picture yet,
// an empty `error` no failure.
struct Stream {
    pw_stream* stream = nullptr;
    spa_hook listener{};
    spa_video_info_raw format{};
    bool formatKnown = false;
    Image frame;
    std::string error;
};

// B, G, R, A in memory is the back image's word; R and B swap for the others.
bool redFirst(spa_video_format f) { return f == SPA_VIDEO_FORMAT_RGBx || f == SPA_VIDEO_FORMAT_RGBA; }

// Leaves `s.frame` empty when the buffer is unusable, so the next buffer gets its chance. It
// relies on `s.format` having been parsed.
void copyFrame(Stream& s, const spa_buffer& buffer) {
    const spa_data& d = buffer.datas[0];
    // No picture in this one: a cursor's or damage's only buffer, or one the producer marks as torn.
    if (!d.data || !d.chunk || d.chunk->size == 0 || (d.chunk->flags & SPA_CHUNK_FLAG_CORRUPTED)) return;
    const int width = int(s.format.size.width), height = int(s.format.size.height);
    // A producer that gives no stride is taken to pack its rows: 1920 pixels make 7680 bytes.
    const int stride = d.chunk->stride > 0 ? d.chunk->stride : width * 4;
    if (width <= 0 || height <= 0 || std::size_t(stride) * height > d.maxsize) return;
    const auto* bytes = static_cast<const std::uint8_t*>(d.data) + d.chunk->offset;
    Image image(width, height);
    const bool swap = redFirst(s.format.format);
    for (int y = 0; y < height; ++y) {
        const auto* row = reinterpret_cast<const std::uint32_t*>(bytes + std::size_t(y) * stride);
        for (int x = 0; x < width; ++x) {
            std::uint32_t p = row[x];
            // Red 11, green 22, blue 33 in memory read as the little-endian word xx332211. Green
            // stays, the outer two change places, and the result is 112233 before alpha is set.
            if (swap) p = (p & 0x0000FF00u) | ((p & 0xFFu) << 16) | ((p >> 16) & 0xFFu);
            // The fourth byte of the x formats carries no defined value, so alpha is forced to
            // opaque for all four formats.
            image.set(x, y, p | 0xFF000000u);
        }
    }
    s.frame = std::move(image);
}

// Each dequeued buffer is queued again, because the producer has only a limited number to fill.
// Once a frame is held, later buffers are handed straight back without a copy.
void onProcess(void* data) {
    auto* s = static_cast<Stream*>(data);
    const PipeWire& pw = *pipeWire();
    // The newest buffer only: older ones are of the same screen.
    pw_buffer* newest = nullptr;
    while (pw_buffer* b = pw.stream_dequeue_buffer(s->stream)) {
        // A newer buffer has turned up, so the one held until now goes back unread.
        if (newest) pw.stream_queue_buffer(s->stream, newest);
        newest = b;
    }
    if (!newest) return;
    if (s->frame.width() == 0 && s->formatKnown) copyFrame(*s, *newest->buffer);
    pw.stream_queue_buffer(s->stream, newest);
}

// Runs when the format has been negotiated, which comes before the first picture. Other
// parameters, and a null one that clears the format, are ignored.
void onParamChanged(void* data, uint32_t id, const spa_pod* param) {
    auto* s = static_cast<Stream*>(data);
    if (id != SPA_PARAM_Format || !param) return;
    std::uint32_t mediaType = 0, mediaSubtype = 0;
    if (spa_format_parse(param, &mediaType, &mediaSubtype) < 0 || mediaType != SPA_MEDIA_TYPE_video ||
        mediaSubtype != SPA_MEDIA_SUBTYPE_raw)
        return;
    s->formatKnown = spa_format_video_raw_parse(param, &s->format) >= 0;
    // Buffers in memory the stream maps for us, never DMA-BUF.
    std::uint8_t space[256];
    spa_pod_builder b = SPA_POD_BUILDER_INIT(space, sizeof space);
    // dataType is a mask with one bit per memory kind, hence the shifts. The pod lies in `space`
    // and is gone when this function returns.
    const spa_pod* buffers = static_cast<const spa_pod*>(spa_pod_builder_add_object(
        &b, SPA_TYPE_OBJECT_ParamBuffers, SPA_PARAM_Buffers, SPA_PARAM_BUFFERS_dataType,
        SPA_POD_Int((1 << SPA_DATA_MemPtr) | (1 << SPA_DATA_MemFd))));
    pipeWire()->stream_update_params(s->stream, &buffers, 1);
}

void onStateChanged(void* data, pw_stream_state, pw_stream_state state, const char* error) {
    // The substitute text keeps `error` non-empty, since done() in grabFrames takes an empty one
    // for a stream still worth waiting for.
    if (state == PW_STREAM_STATE_ERROR) static_cast<Stream*>(data)->error = error ? error : "no reason";
}

pw_stream_events makeEvents() {
    pw_stream_events e{};
    e.version = PW_VERSION_STREAM_EVENTS;
    e.state_changed = onStateChanged;
    e.param_changed = onParamChanged;
    e.process = onProcess;
    return e;
}
// The listeners keep a pointer to this table rather than a copy, so it has static lifetime;
// kCoreEvents below likewise.
const pw_stream_events kEvents = makeEvents();

// The formats a capture takes, the first the one it prefers.
const spa_pod* formats(spa_pod_builder& b) {
    const spa_rectangle least{1, 1}, most{16384, 16384}, usual{1920, 1080};
    const spa_fraction none{0, 1}, any{0, 1}, fastest{1000, 1};
    // The pod is written into the builder's buffer, which must stay alive while the result is
    // used. In each choice the default comes first, so the enum counts 5 values for four formats
    // and names BGRx twice. The frame rate starts at 0/1, which admits streams of variable rate.
    return static_cast<const spa_pod*>(spa_pod_builder_add_object(
        &b, SPA_TYPE_OBJECT_Format, SPA_PARAM_EnumFormat, SPA_FORMAT_mediaType, SPA_POD_Id(SPA_MEDIA_TYPE_video),
        SPA_FORMAT_mediaSubtype, SPA_POD_Id(SPA_MEDIA_SUBTYPE_raw), SPA_FORMAT_VIDEO_format,
        SPA_POD_CHOICE_ENUM_Id(5, SPA_VIDEO_FORMAT_BGRx, SPA_VIDEO_FORMAT_BGRx, SPA_VIDEO_FORMAT_BGRA,
                               SPA_VIDEO_FORMAT_RGBx, SPA_VIDEO_FORMAT_RGBA),
        SPA_FORMAT_VIDEO_size, SPA_POD_CHOICE_RANGE_Rectangle(&usual, &least, &most), SPA_FORMAT_VIDEO_framerate,
        SPA_POD_CHOICE_RANGE_Fraction(&none, &any, &fastest)));
}

// The remote's own failure (a descriptor that is no PipeWire, a server gone) ends every stream.
struct Remote {
    spa_hook listener{};
    std::string error;
};

void onCoreError(void* data, uint32_t id, int, int res, const char* message) {
    // Errors on other objects of the connection are left alone; only one on the core itself ends
    // the wait. `res` is a negative errno, hence the sign.
    if (id == PW_ID_CORE) static_cast<Remote*>(data)->error = message ? message : std::strerror(-res);
}

pw_core_events makeCoreEvents() {
    pw_core_events e{};
    e.version = PW_VERSION_CORE_EVENTS;
    e.error = onCoreError;
    return e;
}
const pw_core_events kCoreEvents = makeCoreEvents();

// Monotonic time, so setting the system clock neither shortens nor stretches the wait.
long long nowMs() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return (long long)t.tv_sec * 1000 + t.tv_nsec / 1'000'000;
}

}  // namespace

// Builds loop, context, core and streams in turn, each step skipped when the one before failed, so
// every path runs through the same teardown below.
std::vector<Image> grabFrames(int fd, const std::vector<std::uint32_t>& nodes, int timeoutMs,
                              const std::function<bool()>& interrupted, std::string& why) {
    const PipeWire* pw = pipeWire();
    if (!pw) {
        close(fd);
        why = "libpipewire-0.3.so.0 could not be opened";
        return {};
    }
    pw_loop* loop = pw->loop_new(nullptr);
    pw_context* context = loop ? pw->context_new(loop, nullptr, 0) : nullptr;
    pw_core* core = context ? pw->context_connect_fd(context, fd, nullptr, 0) : nullptr;
    if (!core) {
        // context_connect_fd takes the descriptor over even when it fails, so it is closed here
        // only if that call was never reached.
        if (!context) close(fd);
        why = "PipeWire did not take the portal's remote";
    }
    Remote remote;
    if (core) pw_core_add_listener(core, &remote.listener, &kCoreEvents, &remote);
    std::vector<std::unique_ptr<Stream>> streams;
    for (std::size_t i = 0; core && i < nodes.size(); ++i) {
        auto s = std::make_unique<Stream>();
        s->stream = pw->stream_new(core, "cindrel",
                                   pw->properties_new(PW_KEY_MEDIA_TYPE, "Video", PW_KEY_MEDIA_CATEGORY, "Capture",
                                                      PW_KEY_MEDIA_ROLE, "Screen", nullptr));
        // Stopping short leaves fewer streams than nodes, which skips the waiting loop below.
        if (!s->stream) break;
        pw->stream_add_listener(s->stream, &s->listener, &kEvents, s.get());
        std::uint8_t space[1024];
        spa_pod_builder b = SPA_POD_BUILDER_INIT(space, sizeof space);
        // The pod lies in this turn's `space`, so the connect call has to come before the turn
        // ends.
        const spa_pod* params[] = {formats(b)};
        pw->stream_connect(s->stream, PW_DIRECTION_INPUT, nodes[i],
                           pw_stream_flags(PW_STREAM_FLAG_AUTOCONNECT | PW_STREAM_FLAG_MAP_BUFFERS), params, 1);
        streams.push_back(std::move(s));
    }
    // A failed stream counts as finished, because waiting longer would bring nothing. An error of
    // the remote ends the wait for all of them.
    const auto done = [&] {
        if (!remote.error.empty()) return true;
        for (const auto& s : streams)
            if (s->frame.width() == 0 && s->error.empty()) return false;
        return true;
    };
    const long long deadline = nowMs() + timeoutMs;
    bool stopped = false;
    if (core && streams.size() == nodes.size()) {
        pw_loop_enter(loop);
        // done() is asked first, so a complete set of frames wins over an interruption or a
        // deadline reached at the same moment. Each iteration waits at most 50 ms for events,
        // which bounds how late `interrupted` is asked again.
        while (!done() && nowMs() < deadline && !(stopped = interrupted()))
            if (pw_loop_iterate(loop, 50) < 0) break;
        pw_loop_leave(loop);
    }
    if (!remote.error.empty()) why = "PipeWire refused the portal's remote: " + remote.error;
    std::vector<Image> frames;
    for (auto& s : streams) {
        // The first reason found is kept. `s` is a reference into the vector, so the pointer
        // difference is its index: the third stream names nodes[2].
        if (why.empty() && !s->error.empty()) why = "the PipeWire stream of node " + std::to_string(nodes[&s - &streams[0]]) + " failed: " + s->error;
        frames.push_back(std::move(s->frame));
        pw->stream_destroy(s->stream);
    }
    // Torn down in reverse order of creation, after the streams, since each object lives on the
    // one made before it.
    if (core) pw->core_disconnect(core);
    if (context) pw->context_destroy(context);
    if (loop) pw->loop_destroy(loop);
    const bool all = frames.size() == nodes.size() &&
                     std::all_of(frames.begin(), frames.end(), [](const Image& f) { return f.width() > 0; });
    if (all) return frames;
    // Whole seconds only: 2500 ms is reported as 2 s.
    if (why.empty()) why = stopped ? "interrupted" : "PipeWire gave no frame within " + std::to_string(timeoutMs / 1000) + " s";
    return {};
}

}  // namespace cindrel::wayland
