#pragma once
// The frame pacer's wait on Qt: Qt's event loop itself, woken by the deadline's
// timer, by X input (Qt's reader thread wakes it) and by a termination signal
// (the watcher's notifier on the signal pipe), so no step waits past any of
// them. Shared by the saver's own window and the hack's foreign one.
#include <QCoreApplication>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <functional>
#include <utility>

#include "platform/frame_pacer.h"
#include "qt_termination.h"

namespace cindrel::qt {

class EventWait final : public FramePacer::Waiter {
public:
    // `pending`: whether something arrived that the step must see at once.
    explicit EventWait(std::function<bool()> pending) : pending_(std::move(pending)) {
        timer_.setTimerType(Qt::PreciseTimer);
        timer_.setSingleShot(true);
    }

    // Returns when the next step is due, with the events that came meanwhile
    // run; when no wait was due they run here, once.
    void pace(FramePacer& pacer) {
        waited_ = false;
        pacer.pace(*this);
        if (!waited_) QCoreApplication::processEvents();
    }

    FramePacer::Time now() override { return std::chrono::steady_clock::now().time_since_epoch(); }

    bool waitUntil(FramePacer::Time deadline) override {
        waited_ = true;
        const auto remaining = std::chrono::ceil<std::chrono::milliseconds>(deadline - now());
        timer_.start(std::max<int>(0, int(remaining.count())));
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        timer_.stop();
        return pending_() || terminationRequested();
    }

private:
    std::function<bool()> pending_;
    QTimer timer_;
    bool waited_ = false;
};

}  // namespace cindrel::qt
