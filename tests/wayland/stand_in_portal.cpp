// A stand-in for the desktop portal's ScreenCast, on the session bus, so a test
// decides how it answers: `denied` (Start answers response 1, as when the user
// cancels), `silent` (Start never answers, as a question nobody is there to
// answer), or `grant` (Start answers with one stream and a new restore token
// each time: token-1, token-2, ..., and a node nobody serves), or `frames
// WxH+X+Y...` (as `grant`, with a stream of the stand-in's own on the user's
// PipeWire for each monitor given, each one colour: kColours in turn). Every
// call and every Close is written to standard output, one line each, as it comes.
#include <systemd/sd-bus.h>

#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/un.h>
#include <vector>

#include "stand_in_stream.h"

namespace {

std::string mode;
int tokens = 0;
struct Monitor {
    std::uint32_t node;
    int x, y, width, height;
};
std::vector<Monitor> monitors;
constexpr std::uint32_t kColours[] = {0xFF8000, 0x2040FF, 0x20C040};
constexpr const char* kPath = "/org/freedesktop/portal/desktop";

void say(const std::string& line) {
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
}

// The options' handle_token, and every other string or number as key=value.
std::string readOptions(sd_bus_message* m, std::string& handle) {
    std::string text;
    sd_bus_message_enter_container(m, 'a', "{sv}");
    while (sd_bus_message_enter_container(m, 'e', "sv") > 0) {
        const char* key = nullptr;
        sd_bus_message_read(m, "s", &key);
        const char* contents = nullptr;
        sd_bus_message_peek_type(m, nullptr, &contents);
        const std::string k = key ? key : "";
        if (contents && std::strcmp(contents, "s") == 0) {
            const char* s = nullptr;
            sd_bus_message_read(m, "v", "s", &s);
            if (k == "handle_token") handle = s ? s : "";
            else text += " " + k + "=" + (s ? s : "");
        } else if (contents && std::strcmp(contents, "u") == 0) {
            std::uint32_t u = 0;
            sd_bus_message_read(m, "v", "u", &u);
            text += " " + k + "=" + std::to_string(u);
        } else if (contents && std::strcmp(contents, "b") == 0) {
            int b = 0;
            sd_bus_message_read(m, "v", "b", &b);
            text += " " + k + "=" + std::to_string(b);
        } else {
            sd_bus_message_skip(m, "v");
        }
        sd_bus_message_exit_container(m);
    }
    sd_bus_message_exit_container(m);
    return text;
}

std::string requestPath(sd_bus_message* m, const std::string& handle) {
    std::string sender = sd_bus_message_get_sender(m) + 1;
    for (char& c : sender)
        if (c == '.') c = '_';
    return std::string(kPath) + "/request/" + sender + "/" + handle;
}

// Replies with the request's path, then answers on it (unless `answer` is -1).
int replyAndAnswer(sd_bus_message* m, const std::string& request, int answer,
                   const std::string& session, bool stream) {
    sd_bus* bus = sd_bus_message_get_bus(m);
    sd_bus_reply_method_return(m, "o", request.c_str());
    if (answer < 0) return 1;
    sd_bus_message* signal = nullptr;
    sd_bus_message_new_signal(bus, &signal, request.c_str(), "org.freedesktop.portal.Request", "Response");
    sd_bus_message_append(signal, "u", std::uint32_t(answer));
    sd_bus_message_open_container(signal, 'a', "{sv}");
    if (!session.empty()) sd_bus_message_append(signal, "{sv}", "session_handle", "s", session.c_str());
    if (stream) {
        const std::string token = "token-" + std::to_string(++tokens);
        sd_bus_message_append(signal, "{sv}", "restore_token", "s", token.c_str());
        sd_bus_message_open_container(signal, 'e', "sv");
        sd_bus_message_append(signal, "s", "streams");
        sd_bus_message_open_container(signal, 'v', "a(ua{sv})");
        sd_bus_message_open_container(signal, 'a', "(ua{sv})");
        for (const Monitor& o : monitors)
            sd_bus_message_append(signal, "(ua{sv})", o.node, 2, "position", "(ii)", o.x, o.y, "size", "(ii)",
                                  o.width, o.height);
        sd_bus_message_close_container(signal);
        sd_bus_message_close_container(signal);
        sd_bus_message_close_container(signal);
    }
    sd_bus_message_close_container(signal);
    sd_bus_send(bus, signal, nullptr);
    sd_bus_message_unref(signal);
    return 1;
}

int createSession(sd_bus_message* m, void*, sd_bus_error*) {
    std::string handle;
    const std::string options = readOptions(m, handle);
    say("CreateSession" + options);
    const std::string session = std::string(kPath) + "/session/stand_in/" + std::to_string(tokens + 1);
    return replyAndAnswer(m, requestPath(m, handle), 0, session, false);
}

int selectSources(sd_bus_message* m, void*, sd_bus_error*) {
    const char* session = nullptr;
    sd_bus_message_read(m, "o", &session);
    std::string handle;
    say("SelectSources" + readOptions(m, handle));
    return replyAndAnswer(m, requestPath(m, handle), 0, "", false);
}

int start(sd_bus_message* m, void*, sd_bus_error*) {
    const char *session = nullptr, *parent = nullptr;
    sd_bus_message_read(m, "os", &session, &parent);
    std::string handle;
    say("Start" + readOptions(m, handle));
    const int answer = mode == "denied" ? 1 : mode == "silent" ? -1 : 0;
    return replyAndAnswer(m, requestPath(m, handle), answer, "", mode == "grant" || mode == "frames");
}

int openRemote(sd_bus_message* m, void*, sd_bus_error*) {
    say("OpenPipeWireRemote");
    if (mode == "frames") {
        // The user's PipeWire, where the stand-in's streams are.
        const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::snprintf(address.sun_path, sizeof address.sun_path, "%s/pipewire-0", std::getenv("XDG_RUNTIME_DIR"));
        if (fd < 0 || connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) return -errno;
        const int r = sd_bus_reply_method_return(m, "h", fd);
        close(fd);
        return r;
    }
    // A socket nobody answers on: the saver's PipeWire sees it hang up.
    int pair[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0) return -errno;
    close(pair[1]);
    const int r = sd_bus_reply_method_return(m, "h", pair[0]);
    close(pair[0]);
    return r;
}

int closeObject(sd_bus_message* m, void*, sd_bus_error*) {
    say(std::string(sd_bus_message_get_interface(m)) + ".Close " + sd_bus_message_get_path(m));
    return sd_bus_reply_method_return(m, "");
}

const sd_bus_vtable kScreenCast[] = {
    SD_BUS_VTABLE_START(0),
    SD_BUS_PROPERTY("AvailableSourceTypes", "u", [](sd_bus*, const char*, const char*, const char*, sd_bus_message* r,
                                                    void*, sd_bus_error*) { return sd_bus_message_append(r, "u", 1u); },
                    0, SD_BUS_VTABLE_PROPERTY_CONST),
    SD_BUS_METHOD("CreateSession", "a{sv}", "o", createSession, 0),
    SD_BUS_METHOD("SelectSources", "oa{sv}", "o", selectSources, 0),
    SD_BUS_METHOD("Start", "osa{sv}", "o", start, 0),
    SD_BUS_METHOD("OpenPipeWireRemote", "oa{sv}", "h", openRemote, 0),
    SD_BUS_VTABLE_END};

const sd_bus_vtable kClose[] = {SD_BUS_VTABLE_START(0), SD_BUS_METHOD("Close", "", "", closeObject, 0),
                                SD_BUS_VTABLE_END};

}  // namespace

int main(int argc, char** argv) {
    mode = argc > 1 ? argv[1] : "";
    if (mode != "denied" && mode != "silent" && mode != "grant" && mode != "frames") {
        std::fprintf(stderr, "usage: stand_in_portal denied|silent|grant|frames WxH+X+Y...\n");
        return 2;
    }
    if (mode == "grant") monitors.push_back({4242, 0, 0, 640, 480});  // a node nobody serves
    for (int i = 2; mode == "frames" && i < argc; ++i) {
        Monitor o{};
        // WxH+X+Y, or WxH+X+Y/FWxFH for frames of another size than the monitor's.
        int frameWidth = 0, frameHeight = 0;
        const int n = std::sscanf(argv[i], "%dx%d+%d+%d/%dx%d", &o.width, &o.height, &o.x, &o.y, &frameWidth, &frameHeight);
        if (n != 4 && n != 6) return 2;
        if (n == 4) frameWidth = o.width, frameHeight = o.height;
        o.node = startStandInStream(frameWidth, frameHeight, kColours[(i - 2) % 3]);
        if (o.node == 0) {
            std::fprintf(stderr, "stand_in_portal: PipeWire took no stream\n");
            return 1;
        }
        monitors.push_back(o);
    }
    sd_bus* bus = nullptr;
    if (sd_bus_open_user(&bus) < 0) return 1;
    sd_bus_add_object_vtable(bus, nullptr, kPath, "org.freedesktop.portal.ScreenCast", kScreenCast, nullptr);
    sd_bus_add_fallback_vtable(bus, nullptr, "/org/freedesktop/portal/desktop/request",
                               "org.freedesktop.portal.Request", kClose, nullptr, nullptr);
    sd_bus_add_fallback_vtable(bus, nullptr, "/org/freedesktop/portal/desktop/session",
                               "org.freedesktop.portal.Session", kClose, nullptr, nullptr);
    // Queued: the stand-in of an earlier case may not have let go of the name yet.
    sd_bus_match_signal(
        bus, nullptr, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "NameAcquired",
        [](sd_bus_message* m, void*, sd_bus_error*) {
            const char* name = nullptr;
            if (sd_bus_message_read(m, "s", &name) >= 0 && name && std::strcmp(name, "org.freedesktop.portal.Desktop") == 0)
                say("ready");
            return 0;
        },
        nullptr);
    if (sd_bus_request_name(bus, "org.freedesktop.portal.Desktop", SD_BUS_NAME_QUEUE) < 0) return 1;
    // Until the bus goes (the session ends); the bus given back then, so a
    // sanitizer build reports no leak at the end.
    int status = 0;
    for (;;) {
        const int r = sd_bus_process(bus, nullptr);
        if (r < 0 || (r == 0 && sd_bus_wait(bus, UINT64_MAX) < 0)) {
            status = 1;
            break;
        }
    }
    sd_bus_flush_close_unref(bus);
    return status;
}
