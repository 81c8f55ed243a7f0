/*
 * Makes portal requests over a session bus connection of its own and waits for the signal that
 * carries each answer. A caller builds a message with newCall(), puts a token from nextToken()
 * into its options, and passes both to ask(). That follows the request's path, sends the message
 * through call() and processes the bus until the answer, the deadline or an interruption. Granted
 * results come back as a message already positioned for readOptions().
 */
#include "portal_bus.h"

#include <time.h>
#include <unistd.h>

#include <cstring>

#include "sd_bus_library.h"

namespace cindrel::wayland {

// Dereferences without a check, so it may be used only once sdBus() has returned non-null, which
// PortalBus::open tests first.
const SdBus& sdApi() { return *sdBus(); }

void MessageDeleter::operator()(sd_bus_message* m) const { sdApi().message_unref(m); }

namespace {

const SdBus& api() { return sdApi(); }

long long nowMs() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return (long long)t.tv_sec * 1000 + t.tv_nsec / 1'000'000;
}

// Lives on ask()'s stack while the signal slot points to it, so the slot has to be released before
// ask() returns.
struct Waiting {
    bool done = false;
    Message response;
};

int onResponse(sd_bus_message* m, void* data, sd_bus_error*) {
    auto* waiting = static_cast<Waiting*>(data);
    waiting->done = true;
    // sd-bus lends the message only for the length of the handler; the extra reference keeps it
    // for ask() to read.
    waiting->response.reset(api().message_ref(m));
    return 0;
}

// `r` is the negative errno of the failed call, used only when the bus error has neither message
// nor name.
std::string errorText(const sd_bus_error& error, int r) {
    if (error.message) return error.message;
    if (error.name) return error.name;
    return std::strerror(-r);
}

}  // namespace

std::unique_ptr<PortalBus> PortalBus::open(std::string& why) {
    sd_bus* bus = nullptr;
    if (!sdBus()) {
        why = "libsystemd.so.0 could not be opened";
        return nullptr;
    }
    if (api().open_user(&bus) < 0) {
        why = "there is no session bus";
        return nullptr;
    }
    const char* unique = nullptr;
    if (api().get_unique_name(bus, &unique) < 0 || !unique) {
        api().flush_close_unref(bus);
        why = "the session bus gave no name";
        return nullptr;
    }
    // A Request's path is known before the call: the sender's name without its
    // colon and with '_' for '.', then the token.
    std::string sender = unique + 1;
    for (char& c : sender)
        if (c == '.') c = '_';
    return std::unique_ptr<PortalBus>(new PortalBus(bus, sender));
}

PortalBus::~PortalBus() { api().flush_close_unref(bus_); }

Message PortalBus::newCall(const char* destination, const char* path, const char* interface, const char* method) {
    sd_bus_message* m = nullptr;
    if (api().message_new_method_call(bus_, &m, destination, path, interface, method) < 0) return nullptr;
    return Message(m);
}

// The counter rises before use, so tokens of one object differ: process 4321 gives "cindrel4321_"
// followed by a new number each time.
std::string PortalBus::nextToken() { return "cindrel" + std::to_string(getpid()) + "_" + std::to_string(++tokens_); }

// Accepts the null that newCall() returns on failure and turns it into a reason, so callers need
// not test for it. `why` is written only on failure, and a non-null result means success.
Message PortalBus::call(const char* name, Message call, std::string& why) {
    if (!call) {
        why = std::string("the portal's ") + name + " could not be sent";
        return nullptr;
    }
    sd_bus_error error = SD_BUS_ERROR_NULL;
    sd_bus_message* reply = nullptr;
    // The timeout is in microseconds: 25 s for the method's own reply, apart from the time the
    // user gets to answer.
    const int r = api().call(bus_, call.get(), 25'000'000, &error, &reply);
    if (r < 0) why = std::string("the portal's ") + name + " failed: " + errorText(error, r);
    // Freed only after errorText has copied its text, which lies inside `error`.
    api().error_free(&error);
    return r < 0 ? nullptr : Message(reply);
}

// Best effort: a failure is ignored, for the object may be gone already. `reply` is then still
// null, which message_unref accepts.
void PortalBus::close(const char* path, const char* interface) {
    sd_bus_error error = SD_BUS_ERROR_NULL;
    sd_bus_message* reply = nullptr;
    api().call_method(bus_, kPortal, path, interface, "Close", &error, &reply, "");
    api().error_free(&error);
    api().message_unref(reply);
}

// `token` must be the one in the options of `call`, since the path listened on is built from it.
// An empty `interrupted` is allowed and means the wait cannot be cut short.
PortalAnswer PortalBus::ask(const char* name, Message call, const std::string& token, int timeoutMs,
                            const std::function<bool()>& interrupted) {
    PortalAnswer answer;
    const std::string request = std::string(kPortalPath) + "/request/" + sender_ + "/" + token;
    Waiting waiting;
    sd_bus_slot* slot = nullptr;
    // The match is in place before the call goes out; otherwise an answer sent right after the
    // call could pass unheard.
    if (api().match_signal(bus_, &slot, nullptr, request.c_str(), "org.freedesktop.portal.Request", "Response",
                           onResponse, &waiting) < 0) {
        answer.why = "the session bus refused to pass on the portal's answer";
        return answer;
    }
    if (!this->call(name, std::move(call), answer.why)) {
        api().slot_unref(slot);
        return answer;
    }
    const long long deadline = nowMs() + timeoutMs;
    bool stopped = false;
    while (!waiting.done && nowMs() < deadline && !(stopped = interrupted && interrupted())) {
        const int processed = api().process(bus_, nullptr);
        if (processed < 0) break;
        // Waits only when nothing was left to process, and for 50 ms at most, so the deadline and
        // `interrupted` are looked at again soon.
        if (processed == 0 && api().wait(bus_, 50'000) < 0) break;
    }
    api().slot_unref(slot);
    // Starts as 2, the portal's code for ending in some other way, so an unreadable answer is
    // reported as failed and not as declined.
    std::uint32_t response = 2;
    // Reading the code and entering the array moves the message's read position, so `results`
    // stands at the first entry.
    if (waiting.done && api().message_read(waiting.response.get(), "u", &response) >= 0 && response == 0 &&
        api().message_enter_container(waiting.response.get(), 'a', "{sv}") >= 0) {
        answer.kind = PortalAnswer::Kind::Granted;
        answer.results = std::move(waiting.response);
        return answer;
    }
    if (!waiting.done) {
        // Nobody answered: take the question (if the desktop shows one) down.
        close(request.c_str(), "org.freedesktop.portal.Request");
        answer.kind = stopped ? PortalAnswer::Kind::Interrupted : PortalAnswer::Kind::Unanswered;
        answer.why = stopped ? std::string("the portal's ") + name + " was left unanswered for a key"
                             : std::string("the portal's ") + name + " was not answered within " +
                                   std::to_string(timeoutMs / 1000) + " s, so it was closed";
        return answer;
    }
    answer.kind = response == 1 ? PortalAnswer::Kind::Declined : PortalAnswer::Kind::Failed;
    answer.why = std::string("the portal's ") + name +
                 (response == 1 ? " was declined (response 1: cancelled)" : " failed (response " + std::to_string(response) + ")");
    return answer;
}

// Expects `m` to stand inside an a{sv} array and stops at its end. `each` returns true only if it
// has read the whole variant; on false it must have read nothing, because the value is then
// skipped here. An entry can be left only when fully read.
void readOptions(sd_bus_message* m, const std::function<bool(const char* key, sd_bus_message* m)>& each) {
    while (api().message_enter_container(m, 'e', "sv") > 0) {
        const char* key = nullptr;
        if (api().message_read(m, "s", &key) < 0) return;
        if (!key || !each(key, m)) api().message_skip(m, "v");
        api().message_exit_container(m);
    }
}

}  // namespace cindrel::wayland
