/*
 * Bus signals reach the static handlers while dispatch() processes the connection; the handlers
 * queue events in events_, and dispatch() passes the queue to its caller. arm() can queue an Idle
 * there too, which goes out with the next dispatch. The two watch ids decide what a signal means,
 * with 0 standing for no watch. follow() has to succeed before the source is handed out. Once
 * lost_ is set it stays set, and both prepare() and dispatch() then report failure.
 */
#include "mutter_idle_source.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "sd_bus_library.h"

namespace cindrel::wayland {

namespace {

constexpr const char* kName = "org.gnome.Mutter.IdleMonitor";
constexpr const char* kPath = "/org/gnome/Mutter/IdleMonitor/Core";

class MutterIdleSource final : public IdleSource {
public:
    // Takes over the caller's reference to `bus`, which the destructor closes. `sd` is kept by
    // reference and must outlive the source.
    MutterIdleSource(const SdBus& sd, sd_bus* bus) : sd_(sd), bus_(bus) {}
    // The order matters: RemoveWatch needs the connection still open, and the slots, whose
    // handlers hold `this`, go before the bus does.
    ~MutterIdleSource() override {
        removeWatches();
        for (sd_bus_slot* slot : slots_) sd_.slot_unref(slot);
        sd_.flush_close_unref(bus_);
    }

    // The signals followed; false when the monitor does not answer.
    bool follow();
    void arm(std::chrono::milliseconds timeout) override;
    int fd() const override { return sd_.get_fd(bus_); }
    bool prepare() override { return !lost_ && sd_.flush(bus_) >= 0; }
    bool dispatch(bool readable, std::vector<IdleEvent>& events) override;
    std::string lostText() const override {
        return "GNOME's idle monitor (org.gnome.Mutter.IdleMonitor) left the session bus";
    }

private:
    static int onFired(sd_bus_message* m, void* data, sd_bus_error*);
    static int onOwner(sd_bus_message* m, void* data, sd_bus_error*);
    // A method of the monitor with one argument of `type`, and its reply's "u" or "t" in `out`.
    bool call(const char* method, const char* type, std::uint64_t argument, const char* replyType, std::uint64_t& out);
    void removeWatches();
    void watchForInput();

    const SdBus& sd_;
    sd_bus* bus_;
    std::vector<sd_bus_slot*> slots_;
    std::vector<IdleEvent> events_;
    std::uint32_t idleWatch_ = 0, activeWatch_ = 0;
    bool lost_ = false;
};

// Blocks until the reply or an error. Only the first letter of `type` counts: null sends no
// argument, 't' sends 64 bits, anything else narrows the argument to 32. `out` is meaningful only
// when the result is true, and a null `replyType` leaves it untouched.
bool MutterIdleSource::call(const char* method, const char* type, std::uint64_t argument, const char* replyType,
                            std::uint64_t& out) {
    sd_bus_error error = SD_BUS_ERROR_NULL;
    sd_bus_message* reply = nullptr;
    int r = 0;
    if (!type)
        r = sd_.call_method(bus_, kName, kPath, kName, method, &error, &reply, "");
    else if (type[0] == 't')
        r = sd_.call_method(bus_, kName, kPath, kName, method, &error, &reply, "t", argument);
    else
        r = sd_.call_method(bus_, kName, kPath, kName, method, &error, &reply, "u", std::uint32_t(argument));
    if (r >= 0 && replyType) {
        if (replyType[0] == 't') {
            std::uint64_t value = 0;
            r = sd_.message_read(reply, "t", &value);
            out = value;
        } else {
            std::uint32_t value = 0;
            r = sd_.message_read(reply, "u", &value);
            out = value;
        }
    }
    if (reply) sd_.message_unref(reply);
    sd_.error_free(&error);
    return r >= 0;
}

bool MutterIdleSource::follow() {
    sd_bus_slot* slot = nullptr;
    if (sd_.match_signal(bus_, &slot, kName, kPath, kName, "WatchFired", onFired, this) < 0) return false;
    slots_.push_back(slot);
    slot = nullptr;
    // Failing to follow this signal is tolerated; the source then notices a loss only through
    // errors of the bus itself.
    if (sd_.match_signal(bus_, &slot, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                         "NameOwnerChanged", onOwner, this) >= 0)
        slots_.push_back(slot);
    std::uint64_t idle = 0;
    // The idle time is thrown away. A match can be added for a name nobody owns, so only an
    // answered call proves the monitor is there.
    return call("GetIdletime", nullptr, 0, "t", idle);
}

void MutterIdleSource::removeWatches() {
    std::uint64_t unused = 0;
    // The id is cleared before the call goes out, so a WatchFired of the old watch that is still
    // queued matches nothing later.
    for (std::uint32_t* watch : {&idleWatch_, &activeWatch_})
        if (*watch) call("RemoveWatch", "u", std::exchange(*watch, 0), nullptr, unused);
}

void MutterIdleSource::watchForInput() {
    std::uint64_t id = 0;
    if (call("AddUserActiveWatch", nullptr, 0, "u", id)) activeWatch_ = std::uint32_t(id);
}

void MutterIdleSource::arm(std::chrono::milliseconds timeout) {
    removeWatches();
    events_.clear();
    // A zero or negative timeout becomes 1 ms, so the monitor is never asked for a watch of no
    // length.
    const auto ms = std::uint64_t(timeout.count() > 0 ? timeout.count() : 1);
    std::uint64_t id = 0;
    if (call("AddIdleWatch", "t", ms, "u", id)) idleWatch_ = std::uint32_t(id);
    std::uint64_t idle = 0;
    // Idle for longer already: the watch fires only when idleness next passes the timeout.
    if (call("GetIdletime", nullptr, 0, "t", idle) && idle >= ms) {
        // With a timeout of 300000 ms and a user idle for 420000 ms, Idle is queued here and the
        // wait for input starts without any signal.
        events_.push_back(IdleEvent::Idle);
        watchForInput();
    }
}

int MutterIdleSource::onFired(sd_bus_message* m, void* data, sd_bus_error*) {
    auto* self = static_cast<MutterIdleSource*>(data);
    std::uint32_t id = 0;
    // An unset watch is held as 0, so a signal with id 0 would otherwise pass for one.
    if (self->sd_.message_read(m, "u", &id) < 0 || id == 0) return 0;
    if (id == self->idleWatch_) {
        self->events_.push_back(IdleEvent::Idle);
        // arm() may have added the active watch already; a second one would overwrite its id, and
        // the first could no longer be removed.
        if (!self->activeWatch_) self->watchForInput();
    } else if (id == self->activeWatch_) {
        // A user-active watch fires once and is gone.
        self->activeWatch_ = 0;
        self->events_.push_back(IdleEvent::Active);
    }
    return 0;
}

int MutterIdleSource::onOwner(sd_bus_message* m, void* data, sd_bus_error*) {
    auto* self = static_cast<MutterIdleSource*>(data);
    const char* name = nullptr;
    const char* before = nullptr;
    const char* after = nullptr;
    // NameOwnerChanged comes for other names too, hence the comparison. An empty new owner means
    // the name has left the bus.
    if (self->sd_.message_read(m, "sss", &name, &before, &after) >= 0 && name && std::string(name) == kName &&
        after && !*after)
        self->lost_ = true;
    return 0;
}

bool MutterIdleSource::dispatch(bool, std::vector<IdleEvent>& events) {
    int r = 0;
    // One process call handles at most one message. The loop drains them all, because messages
    // sd-bus has already read into its queue no longer make the descriptor readable.
    while ((r = sd_.process(bus_, nullptr)) > 0) {}
    events.insert(events.end(), events_.begin(), events_.end());
    events_.clear();
    return r >= 0 && !lost_;
}

}  // namespace

std::unique_ptr<IdleSource> openMutterIdleSource() {
    const SdBus* sd = sdBus();
    sd_bus* bus = nullptr;
    if (!sd || sd->open_user(&bus) < 0) return nullptr;
    auto source = std::make_unique<MutterIdleSource>(*sd, bus);
    // Dropping the source here runs its destructor, which also closes the bus.
    if (!source->follow()) return nullptr;
    return source;
}

}  // namespace cindrel::wayland
