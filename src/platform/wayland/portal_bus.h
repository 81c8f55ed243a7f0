#pragma once
// What every desktop portal call shares: the session bus (sd-bus, opened on
// the portal path only, sd_bus_library.h), and the Request objects that carry
// a call's answer.
//
// Implements:
// - PortalBus::open: the session bus, or the words for why there is none;
// - ask: a call whose answer comes as its Request object's Response signal,
//   subscribed to before the call, so the answer cannot come first; waited
//   for in short slices, so `interrupted` (a key at the saver's window) ends
//   the wait at once; a request that is interrupted or not answered by its
//   deadline is closed (org.freedesktop.portal.Request.Close), so the desktop
//   takes down any question it shows for it;
// - the words of an answer, with the call's name: "declined" for response 1
//   (the user, or the portal for the user, cancelled), "failed" for response 2
//   and for D-Bus errors, with the error's own message.
#include <systemd/sd-bus.h>

#include <functional>
#include <memory>
#include <string>

namespace cindrel::wayland {

struct SdBus;
// The sd-bus functions; valid once PortalBus::open has given a bus.
const SdBus& sdApi();

inline constexpr const char* kPortal = "org.freedesktop.portal.Desktop";
inline constexpr const char* kPortalPath = "/org/freedesktop/portal/desktop";

struct MessageDeleter {
    void operator()(sd_bus_message* m) const;
};
using Message = std::unique_ptr<sd_bus_message, MessageDeleter>;

struct PortalAnswer {
    enum class Kind { Granted, Declined, Failed, Unanswered, Interrupted };
    Kind kind = Kind::Failed;
    std::string why;  // empty when granted
    Message results;  // when granted: the Response, read up to its a{sv}
};

class PortalBus {
public:
    static std::unique_ptr<PortalBus> open(std::string& why);
    ~PortalBus();
    PortalBus(const PortalBus&) = delete;
    PortalBus& operator=(const PortalBus&) = delete;

    sd_bus* bus() const { return bus_; }
    // A method call to `destination`, for the caller to append its arguments to.
    Message newCall(const char* destination, const char* path, const char* interface, const char* method);
    // A handle_token this process has not used on this bus.
    std::string nextToken();
    // Sends `call`, whose options carry handle_token `token`, and waits at most
    // `timeoutMs` for its Response. `name` is the call's name in the words.
    PortalAnswer ask(const char* name, Message call, const std::string& token, int timeoutMs,
                     const std::function<bool()>& interrupted);
    // A call answered at once; null, with `why` naming `name`, on an error.
    Message call(const char* name, Message call, std::string& why);
    // A method with no arguments and no answer needed (Session.Close).
    void close(const char* path, const char* interface);

private:
    explicit PortalBus(sd_bus* bus, std::string sender) : bus_(bus), sender_(std::move(sender)) {}
    sd_bus* bus_;
    std::string sender_;  // the unique name as Request paths spell it
    int tokens_ = 0;
};

// Calls `each(key, message)` for every entry of the a{sv} at the read position;
// `each` reads the variant and returns true, or returns false to have it skipped.
void readOptions(sd_bus_message* m, const std::function<bool(const char* key, sd_bus_message* m)>& each);

}  // namespace cindrel::wayland
