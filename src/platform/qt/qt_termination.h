#pragma once
// Ending the dialogs from outside: SIGTERM, SIGINT and SIGHUP (the handlers
// and their grace timer are posix/termination.h's).
//
// Implements:
// - TerminationWatcher: when a signal arrives while a message box or a modal
//   form is up, closes it (a dialog is rejected, as by Cancel), and closes any
//   modal window shown afterwards, so the program unwinds to its normal end.
#include <QObject>
#include <memory>

class QSocketNotifier;

namespace cindrel::qt {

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
