/*
 * Drives one ScreenCast session over the bus it is given, each step needing the one before:
 * createSession fills the Session handle, selectSources and start send it back, and openRemote
 * turns the started session into a PipeWire descriptor. castMonitors runs the whole chain on a
 * kept token and pairs the frames with the places read from Start's answer; grantScreenCast stops
 * after Start, whose token is what it wants. PortalAnswer carries success or the reason for
 * failure from step to step, and the Session destructor closes the portal's side on each way out.
 */
#include "portal_screencast.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "pipewire_frames.h"
#include "portal_bus.h"
#include "portal_token.h"
#include "sd_bus_library.h"

namespace cindrel::wayland {

namespace {

constexpr const char* kScreenCast = "org.freedesktop.portal.ScreenCast";
// The first is a bit in the portal's source type mask, so it serves both as the `types` option and
// as the test in screenCastOffered. All three are sent as "u", which reads a 32-bit unsigned from
// the variable arguments, hence the type.
constexpr std::uint32_t kMonitor = 1, kCursorHidden = 1, kPersistUntilRevoked = 2;
// Steps the portal answers at once.
constexpr int kStepMs = 10'000;
// A kept grant starts a session in well under a second; a desktop that shows
// its chooser instead has refused the token, and its question comes down.
constexpr int kStartMs = 4'000;
constexpr int kFramesMs = 10'000;
// At --grant the user answers the desktop's question.
constexpr int kAskUserMs = 10 * 60'000;

// Usable only after PortalBus::open has given a bus; the functions here that call it all take a
// PortalBus or one of its messages.
const SdBus& api() { return sdApi(); }

// One entry of Start's `streams`. The image inside `place` stays empty until castMonitors moves a
// frame into a copy of it.
struct Stream {
    std::uint32_t node = 0;
    CastPicture place;
};

// Closes the portal's session when it goes out of scope, so early returns need no cleanup. It
// holds a reference, so the bus must outlive it; an empty handle means that no session was made
// and nothing is closed.
struct Session {
    PortalBus& bus;
    std::string handle;  // the Session object's path
    ~Session() {
        if (!handle.empty()) bus.close(handle.c_str(), "org.freedesktop.portal.Session");
    }
};

// A call with an a{sv} of options, handle_token first; `more` appends the rest.
Message optionsCall(PortalBus& bus, const char* method, const std::string& token, const std::string& session,
                    const std::function<void(sd_bus_message*)>& before, const std::function<void(sd_bus_message*)>& more) {
    Message m = bus.newCall(kPortal, kPortalPath, kScreenCast, method);
    // A null message is passed on as it is, before anything is appended to it.
    if (!m) return m;
    // Arguments go in by position: the session path when there is one, then what `before` adds,
    // then the options. CreateSession thus becomes "a{sv}", SelectSources "oa{sv}" and Start
    // "osa{sv}".
    if (!session.empty()) api().message_append(m.get(), "o", session.c_str());
    if (before) before(m.get());
    api().message_open_container(m.get(), 'a', "{sv}");
    // This must be the same token that the caller hands to PortalBus::ask, which waits for the
    // answer under it.
    api().message_append(m.get(), "{sv}", "handle_token", "s", token.c_str());
    if (more) more(m.get());
    api().message_close_container(m.get());
    return m;
}

bool createSession(PortalBus& bus, Session& session, const std::function<bool()>& interrupted, PortalAnswer& answer) {
    const std::string token = bus.nextToken();
    Message call = optionsCall(bus, "CreateSession", token, "", nullptr, [&](sd_bus_message* m) {
        // One token names both the request and the session; the two are separate options, so they
        // do not clash.
        api().message_append(m, "{sv}", "session_handle_token", "s", token.c_str());
    });
    answer = bus.ask("ScreenCast CreateSession", std::move(call), token, kStepMs, interrupted);
    if (answer.kind != PortalAnswer::Kind::Granted) return false;
    readOptions(answer.results.get(), [&](const char* key, sd_bus_message* m) {
        const char* handle = nullptr;
        // The key is compared before the read, so an entry under another key is left unread and
        // readOptions can skip it.
        if (std::strcmp(key, "session_handle") != 0 || api().message_read(m, "v", "s", &handle) < 0) return false;
        session.handle = handle ? handle : "";
        return true;
    });
    // A granted answer without a handle is turned into a failure here, so a true return guarantees
    // a handle for the later steps.
    if (session.handle.empty()) answer = {PortalAnswer::Kind::Failed, "the portal's ScreenCast CreateSession gave no session", {}};
    return !session.handle.empty();
}

PortalAnswer selectSources(PortalBus& bus, const Session& session, const std::string& restore,
                           const std::function<bool()>& interrupted) {
    const std::string token = bus.nextToken();
    Message call = optionsCall(bus, "SelectSources", token, session.handle, nullptr, [&](sd_bus_message* m) {
        api().message_append(m, "{sv}", "types", "u", kMonitor);
        // "b" takes an int in sd-bus calls, not a C++ bool.
        api().message_append(m, "{sv}", "multiple", "b", 1);
        api().message_append(m, "{sv}", "cursor_mode", "u", kCursorHidden);
        api().message_append(m, "{sv}", "persist_mode", "u", kPersistUntilRevoked);
        // Without a kept token the option is left out altogether rather than sent empty; that is
        // how grantScreenCast asks afresh.
        if (!restore.empty()) api().message_append(m, "{sv}", "restore_token", "s", restore.c_str());
    });
    return bus.ask("ScreenCast SelectSources", std::move(call), token, kStepMs, interrupted);
}

// The streams of a Start's answer: a(ua{sv}) with position (ii) and size (ii).
std::vector<Stream> readStreams(sd_bus_message* m) {
    std::vector<Stream> streams;
    // The read position walks down variant, array, struct and options, and each successful enter
    // is matched by an exit at the same level. A variant of another type gives an empty list,
    // which castMonitors reports as no stream.
    if (api().message_enter_container(m, 'v', "a(ua{sv})") < 0) return streams;
    if (api().message_enter_container(m, 'a', "(ua{sv})") >= 0) {
        // Entering gives 1 for a further struct, 0 at the end of the array and a negative number
        // on an error, so both of the latter end the loop.
        while (api().message_enter_container(m, 'r', "ua{sv}") > 0) {
            Stream s;
            api().message_read(m, "u", &s.node);
            if (api().message_enter_container(m, 'a', "{sv}") >= 0) {
                readOptions(m, [&](const char* key, sd_bus_message* v) {
                    const bool position = std::strcmp(key, "position") == 0, size = std::strcmp(key, "size") == 0;
                    if (!position && !size) return false;
                    // Both keys hold a pair of ints, so one read serves them: position (1920, 0)
                    // sets x = 1920 and y = 0, size (2560, 1440) sets width and height. A key that
                    // is absent leaves its zeros.
                    int a = 0, b = 0;
                    if (api().message_read(v, "v", "(ii)", &a, &b) < 0) return false;
                    (position ? s.place.x : s.place.width) = a;
                    (position ? s.place.y : s.place.height) = b;
                    return true;
                });
                api().message_exit_container(m);
            }
            // Leaves the struct, so that the next enter finds the following stream.
            api().message_exit_container(m);
            streams.push_back(s);
        }
        api().message_exit_container(m);
    }
    api().message_exit_container(m);
    return streams;
}

// Start; the token it gives is kept in place of the one the session spent.
PortalAnswer start(PortalBus& bus, const Session& session, int timeoutMs, const std::function<bool()>& interrupted,
                   std::vector<Stream>& streams, std::string& kept) {
    const std::string token = bus.nextToken();
    Message call = optionsCall(bus, "Start", token, session.handle,
                               [](sd_bus_message* m) { api().message_append(m, "s", ""); }, nullptr);
    PortalAnswer answer = bus.ask("ScreenCast Start", std::move(call), token, timeoutMs, interrupted);
    // `kept` is filled only from a granted answer. After a refusal, a failure or a timeout it is
    // still empty, and keepRestoreToken below then removes the file, so the next castMonitors
    // stops at once with grantNeeded.
    if (answer.kind == PortalAnswer::Kind::Granted)
        readOptions(answer.results.get(), [&](const char* key, sd_bus_message* m) {
            if (std::strcmp(key, "streams") == 0) {
                streams = readStreams(m);
                return true;
            }
            const char* restore = nullptr;
            if (std::strcmp(key, "restore_token") != 0 || api().message_read(m, "v", "s", &restore) < 0) return false;
            kept = restore ? restore : "";
            return true;
        });
    // A key that cut the wait short leaves the kept token as it was: the next run tries it.
    if (answer.kind == PortalAnswer::Kind::Interrupted) return answer;
    // A failed write is reported but does not change the answer: the session has started and can
    // still give its picture.
    if (const int error = keepRestoreToken(kept))
        std::fprintf(stderr, "cindrel: the screen cast's grant could not be kept in %s: %s\n",
                     restoreTokenPath().c_str(), std::strerror(error));
    return answer;
}

int openRemote(PortalBus& bus, const Session& session, std::string& why) {
    Message call = bus.newCall(kPortal, kPortalPath, kScreenCast, "OpenPipeWireRemote");
    if (call) {
        api().message_append(call.get(), "o", session.handle.c_str());
        // The options are required by the method's signature even when there are none, so an empty
        // array is sent.
        api().message_open_container(call.get(), 'a', "{sv}");
        api().message_close_container(call.get());
    }
    const Message reply = bus.call("ScreenCast OpenPipeWireRemote", std::move(call), why);
    int fd = -1;
    if (!reply) return -1;
    // The message owns its descriptor: ours is a copy.
    if (api().message_read(reply.get(), "h", &fd) < 0 || fd < 0) {
        why = "the portal's ScreenCast OpenPipeWireRemote gave no descriptor";
        return -1;
    }
    // The reply closes its own descriptor when it is freed at the end of this function, so the
    // caller gets a duplicate to own. It is close-on-exec and numbered 3 or higher, which keeps it
    // off the standard streams.
    return fcntl(fd, F_DUPFD_CLOEXEC, 3);
}

}  // namespace

bool screenCastOffered(PortalBus& bus) {
    sd_bus_error error = SD_BUS_ERROR_NULL;
    sd_bus_message* reply = nullptr;
    const int r = api().get_property(bus.bus(), kPortal, kPortalPath, kScreenCast, "AvailableSourceTypes", &error,
                                     &reply, "u");
    api().error_free(&error);
    std::uint32_t types = 0;
    // The value is copied out before the reply is released. With types 3 the monitor bit is set
    // and the result is true; with types 2 it is false, as it is when the property cannot be read.
    const bool read = r >= 0 && api().message_read(reply, "u", &types) >= 0;
    api().message_unref(reply);
    return read && (types & kMonitor);
}

CastOutcome castMonitors(PortalBus& bus, const std::function<bool()>& interrupted) {
    CastOutcome outcome;
    const std::string restore = readRestoreToken();
    if (restore.empty()) {
        outcome.grantNeeded = true;
        outcome.why = "no grant to record the screen is kept (" + restoreTokenPath() + ")";
        return outcome;
    }
    // Declared before the steps and alive until the function returns, so the session is still open
    // while grabFrames reads from it.
    Session session{bus, {}};
    PortalAnswer answer;
    std::vector<Stream> streams;
    std::string kept;
    // Copies the words and the interrupted mark into the outcome; grantNeeded is left to the
    // caller, because only a refused Start sets it. A failure in the two earlier steps leaves the
    // kept token in its file.
    const auto failed = [&](PortalAnswer a) {
        outcome.why = a.why;
        outcome.interrupted = a.kind == PortalAnswer::Kind::Interrupted;
        return outcome;
    };
    if (!createSession(bus, session, interrupted, answer)) return failed(std::move(answer));
    if (answer = selectSources(bus, session, restore, interrupted); answer.kind != PortalAnswer::Kind::Granted)
        return failed(std::move(answer));
    answer = start(bus, session, kStartMs, interrupted, streams, kept);
    if (answer.kind != PortalAnswer::Kind::Granted) {
        // The desktop asked instead of answering, or said no: the grant is gone.
        outcome.grantNeeded = answer.kind != PortalAnswer::Kind::Interrupted;
        return failed(std::move(answer));
    }
    if (streams.empty()) return failed({PortalAnswer::Kind::Failed, "the portal's ScreenCast Start gave no stream", {}});
    const int fd = openRemote(bus, session, outcome.why);
    if (fd < 0) return outcome;
    std::vector<std::uint32_t> nodes;
    // `nodes` has the order of `streams`, and the loop below relies on frame i belonging to stream
    // i to give each picture its place.
    for (const Stream& s : streams) nodes.push_back(s.node);
    std::vector<Image> frames = grabFrames(fd, nodes, kFramesMs, interrupted, outcome.why);
    for (std::size_t i = 0; i < frames.size(); ++i) {
        CastPicture picture = streams[i].place;
        picture.image = std::move(frames[i]);
        outcome.monitors.push_back(std::move(picture));
    }
    // The interruption is recognised by this exact text in `why`, so the wording must stay in step
    // with what grabFrames writes.
    outcome.interrupted = frames.empty() && outcome.why == "interrupted";
    return outcome;
}

int grantScreenCast() {
    std::string why;
    const std::unique_ptr<PortalBus> bus = PortalBus::open(why);
    // From here an empty `why` means that all has gone well so far; each later stage runs or
    // reports according to it.
    if (bus && !screenCastOffered(*bus)) why = "the desktop portal offers no ScreenCast of monitors";
    PortalAnswer answer;
    std::vector<Stream> streams;
    std::string kept;
    // The block ends the session before the result is printed. No step has an interrupt function
    // here, so each wait ends with an answer or its deadline.
    if (bus && why.empty()) {
        Session session{*bus, {}};
        // A kept token is not offered: --grant asks afresh, as its user expects.
        if (createSession(*bus, session, nullptr, answer) &&
            (answer = selectSources(*bus, session, "", nullptr)).kind == PortalAnswer::Kind::Granted)
            answer = start(*bus, session, kAskUserMs, nullptr, streams, kept);
        why = answer.why;
    }
    if (why.empty() && kept.empty())
        why = "the portal gave no restore token, so the grant lasts no longer than its session";
    if (!why.empty()) {
        std::fprintf(stderr, "cindrel: no grant kept: %s\n", why.c_str());
        return 1;
    }
    std::printf("cindrel: kept the desktop's grant to record %zu monitor%s, without the cursor, in %s\n",
                streams.size(), streams.size() == 1 ? "" : "s", restoreTokenPath().c_str());
    return 0;
}

}  // namespace cindrel::wayland
