#pragma once
// The watcher's loop (cindrel --idle): one process for the whole session that
// sleeps until IdleWatch says the time has come, then runs the saver.
//
// Implements:
// - the saver as a child of its own: this same program (thisProgram) with
//   /s, waited for through a pidfd beside the idle source's descriptor;
// - one ppoll on the idle source, the termination pipe, the child and any
//   inhibition source, with a timeout only where IdleWatch asks to be woken:
//   no polling at rest;
// - the source armed afresh at the start and after each run;
// - SIGTERM, SIGINT, SIGHUP: a running saver is ended as a signal ends it
//   (SIGTERM), waited for, and the watcher ends with status 0;
// - the display or compositor gone: one line, the saver ended, status 1.
#include <chrono>

#include "platform/idle_source.h"

namespace cindrel::posix {

// What asks the screen to stay on (org.freedesktop.ScreenSaver, GNOME's
// session inhibitors), as the loop waits on it.
class InhibitionSource {
public:
    virtual ~InhibitionSource() = default;
    virtual int fd() const = 0;
    // After fd() became readable (or before the first wait): handles what
    // came; whether any inhibition is held now.
    virtual bool process() = 0;
};

// Runs until a termination signal (0) or the display's loss (1).
// `inhibitions` may be null.
int watchIdle(IdleSource& source, std::chrono::milliseconds timeout, InhibitionSource* inhibitions);

// The timeout of `minutes`; a test build may set it in milliseconds
// (CINDREL_TEST_IDLE_MS), so that its tests need not wait minutes.
std::chrono::milliseconds idleTimeout(int minutes);

}  // namespace cindrel::posix
