#pragma once
// Ending the program from outside: SIGTERM, SIGINT and SIGHUP.
//
// Implements:
// - handlers that only set a flag, start a grace timer and write a byte to a
//   pipe (async-signal-safe);
// - the grace timer: when the orderly way out has not ended the process within
//   two seconds (a blocked read, an X server that stopped answering), it _exits
//   with status 128 + the signal's number; a second signal does so at once;
// - terminationRequested(): the saver window's yield turns it into a key press,
//   so a run ends the way a key ends it and everything is put back;
// - TerminationWatcher: when a signal arrives while a message box or a modal
//   form is up, closes it (a dialog is rejected, as by Cancel), and closes any
//   modal window shown afterwards, so the program unwinds to its normal end.
#include <QObject>
#include <memory>

class QSocketNotifier;

namespace cindrel::qt {

// Installs the handlers; call before anything changes system state.
void installTerminationHandlers();
bool terminationRequested();

// Lives for the QApplication's lifetime, after the handlers are installed.
class TerminationWatcher final : public QObject {
public:
    TerminationWatcher();
    ~TerminationWatcher() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void closeModalWindows();
    std::unique_ptr<QSocketNotifier> notifier_;
};

}  // namespace cindrel::qt
