/*
 * Answers whether a program on the session bus wants the screen kept on, from two sources: Inhibit
 * calls to a name owned here, kept in `held_` by cookie, and GNOME's session manager, whose last
 * answer is kept in `gnomeHeld_`. openSessionInhibitions connects, sets up both and gives the
 * object up if neither works. After that process() does the work: it dispatches waiting messages
 * to the static handlers, which reach the object through `data`, and then combines the two states.
 */
#include "session_inhibitions.h"

#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <vector>
#include <iterator>

#include "sd_bus_library.h"

namespace cindrel::wayland {

namespace {

constexpr const char* kName = "org.freedesktop.ScreenSaver";
constexpr const char* kPaths[] = {"/org/freedesktop/ScreenSaver", "/ScreenSaver"};
constexpr const char* kSession = "org.gnome.SessionManager";
constexpr std::uint32_t kIdleFlag = 8;

// Takes over the bus connection it is given. Its address is registered with sd-bus as the
// handlers' data, so the object must stay where it is while its slots exist.
class SessionInhibitions final : public posix::InhibitionSource {
public:
    SessionInhibitions(const SdBus& sd, sd_bus* bus) : sd_(sd), bus_(bus) {}
    ~SessionInhibitions() override {
        // The slots go first, so no handler can be called with this object once the connection is
        // flushed and closed.
        for (sd_bus_slot* slot : slots_) sd_.slot_unref(slot);
        sd_.flush_close_unref(bus_);
    }

    // The name owned, its methods answered; false when another owns it.
    bool own();
    // GNOME's session manager watched; false when it is not on the bus.
    bool followGnome();

    int fd() const override { return sd_.get_fd(bus_); }
    bool process() override;

private:
    static int onMethod(sd_bus_message* m, void* data, sd_bus_error*);
    static int onOwnerChanged(sd_bus_message* m, void* data, sd_bus_error*);
    static int onInhibitors(sd_bus_message*, void* data, sd_bus_error*);
    int answer(sd_bus_message* m);
    void askGnome();

    const SdBus& sd_;
    sd_bus* bus_;
    std::vector<sd_bus_slot*> slots_;
    std::map<std::uint32_t, std::string> held_;  // cookie → the caller's unique name
    std::uint32_t next_ = 1;
    bool gnome_ = false;
    bool gnomeHeld_ = false;
};

bool SessionInhibitions::own() {
    // Not queued: a desktop that takes the name later keeps its own.
    if (sd_.request_name(bus_, kName, 0) < 0) return false;
    for (const char* path : kPaths) {
        sd_bus_slot* slot = nullptr;
        if (sd_.add_object(bus_, &slot, path, onMethod, this) >= 0) slots_.push_back(slot);
    }
    sd_bus_slot* slot = nullptr;
    // Needed to notice callers that leave without UnInhibit; without it their cookies would stay
    // in `held_`.
    if (sd_.match_signal(bus_, &slot, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                         "NameOwnerChanged", onOwnerChanged, this) >= 0)
        slots_.push_back(slot);
    return true;
}

int SessionInhibitions::onMethod(sd_bus_message* m, void* data, sd_bus_error*) {
    return static_cast<SessionInhibitions*>(data)->answer(m);
}

int SessionInhibitions::answer(sd_bus_message* m) {
    const char* sender = sd_.message_get_sender(m);
    if (sd_.message_is_method_call(m, kName, "Inhibit") > 0) {
        const char* application = nullptr;
        const char* reason = nullptr;
        if (sd_.message_read(m, "ss", &application, &reason) < 0) return 0;
        const std::uint32_t cookie = next_++;
        // The caller's unique name is stored with the cookie, because that is what onOwnerChanged
        // compares. One caller may hold several cookies, each given back on its own.
        held_[cookie] = sender ? sender : "";
        return sd_.reply_method_return(m, "u", cookie);
    }
    if (sd_.message_is_method_call(m, kName, "UnInhibit") > 0) {
        std::uint32_t cookie = 0;
        if (sd_.message_read(m, "u", &cookie) < 0) return 0;
        // A cookie that is not held erases nothing, and the caller still gets its empty reply.
        held_.erase(cookie);
        return sd_.reply_method_return(m, "");
    }
    return 0;  // not ours: sd-bus answers that the method is unknown
}

int SessionInhibitions::onOwnerChanged(sd_bus_message* m, void* data, sd_bus_error*) {
    auto* self = static_cast<SessionInhibitions*>(data);
    const char* name = nullptr;
    const char* before = nullptr;
    const char* after = nullptr;
    if (self->sd_.message_read(m, "sss", &name, &before, &after) < 0) return 0;
    // A connection gone: its unique name has no owner any more.
    if (!after || *after || !name || *name != ':') return 0;
    for (auto it = self->held_.begin(); it != self->held_.end();)
        it = it->second == name ? self->held_.erase(it) : std::next(it);
    return 0;
}

bool SessionInhibitions::followGnome() {
    for (const char* member : {"InhibitorAdded", "InhibitorRemoved"}) {
        sd_bus_slot* slot = nullptr;
        if (sd_.match_signal(bus_, &slot, kSession, "/org/gnome/SessionManager", kSession, member, onInhibitors,
                             this) >= 0)
            slots_.push_back(slot);
    }
    // Set before the question, because askGnome clears it when the call fails; the return value is
    // thus whether the manager answered. The matches come first, so a change after the answer is
    // still signalled.
    gnome_ = true;
    askGnome();
    return gnome_;
}

int SessionInhibitions::onInhibitors(sd_bus_message*, void* data, sd_bus_error*) {
    // The signal's contents are not used: it only prompts a new question, so there is no count of
    // inhibitors here that could drift.
    static_cast<SessionInhibitions*>(data)->askGnome();
    return 0;
}

void SessionInhibitions::askGnome() {
    sd_bus_error error = SD_BUS_ERROR_NULL;
    sd_bus_message* reply = nullptr;
    int inhibited = 0;
    // This call blocks until the reply or an error comes.
    const int r = sd_.call_method(bus_, kSession, "/org/gnome/SessionManager", kSession, "IsInhibited", &error,
                                  &reply, "u", kIdleFlag);
    if (r >= 0 && sd_.message_read(reply, "b", &inhibited) >= 0) {
        gnomeHeld_ = inhibited != 0;
    } else {
        gnome_ = false;
    }
    if (reply) sd_.message_unref(reply);
    sd_.error_free(&error);
}

bool SessionInhibitions::process() {
    // Each call handles at most one step and gives a positive number while there was something to
    // do, so the loop empties the queue. The flush then sends the replies that the handlers
    // queued.
    while (sd_.process(bus_, nullptr) > 0) {}
    sd_.flush(bus_);
    return !held_.empty() || gnomeHeld_;
}

// Whether a session bus may be there, asked before libsystemd is loaded (1.2 MB
// of the watcher's resident memory, with what it brings).
bool sessionBusNamed() {
    // Either sign is enough: the address variable, or a `bus` entry in the runtime folder, where
    // the user bus has its usual socket. It proves only that trying is worthwhile; open_user may
    // still fail.
    const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    if (address && *address) return true;
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    return runtime && *runtime && access((std::string(runtime) + "/bus").c_str(), F_OK) == 0;
}

}  // namespace

std::unique_ptr<posix::InhibitionSource> openSessionInhibitions() {
    if (!sessionBusNamed()) return nullptr;
    const SdBus* sd = sdBus();
    sd_bus* bus = nullptr;
    if (!sd || sd->open_user(&bus) < 0) return nullptr;
    // The object owns the connection from here, so the null return below also closes it.
    auto inhibitions = std::make_unique<SessionInhibitions>(*sd, bus);
    // Both where both are there: a GNOME without a proxy for the name still
    // has its session manager's inhibitors (gtk_application_inhibit).
    const bool owned = inhibitions->own();
    // Called whatever own() gave, and kept out of the condition below so that || cannot skip it.
    const bool gnome = inhibitions->followGnome();
    if (owned || gnome) return inhibitions;
    return nullptr;
}

}  // namespace cindrel::wayland
