/*
 * Installs one Xlib I/O error handler for the whole process, now and again from a pre-routine;
 * should the stored callback return, _Exit ends the program.
 */
#include "xlib_io_error.h"

#include <QCoreApplication>
#include <X11/Xlib.h>

#include <cstdlib>

namespace cindrel::qt {

namespace {

void (*goneHandler)() = nullptr;

int onIoError(Display*) {
    if (goneHandler) goneHandler();
    std::_Exit(1);
}

}  // namespace

void onXlibIoError(void (*gone)()) {
    goneHandler = gone;
    XSetIOErrorHandler(onIoError);
    qAddPreRoutine([] { XSetIOErrorHandler(onIoError); });
}

}  // namespace cindrel::qt
