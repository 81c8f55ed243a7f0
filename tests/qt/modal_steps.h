#pragma once
// Acting on a modal window from inside its own event loop: a step waits until
// the named window is shown, active and on top, then runs once.
#include <QString>
#include <functional>

class QObject;
class QWidget;

namespace cindrel::qt::testing {

// Runs `act` once the top-level widget named `name` (a form's name, or the
// class name of a message box) is the active modal window. Gives up after
// `timeoutMs`, closing every modal window so the program unwinds, and then
// calls `onTimeout`. A step not yet run ends with `owner`.
void whenShown(const QString& name, std::function<void(QWidget&)> act, std::function<void()> onTimeout,
               QObject* owner, int timeoutMs = 5000);

// A bound on a whole script: after `ms`, closes every modal window left open
// and calls `onTimeout`. Ends with `owner`.
void closeModalWindowsAfter(int ms, QObject* owner, std::function<void()> onTimeout);

// A named control of a shown form.
QWidget& control(QWidget& form, const char* name);

}  // namespace cindrel::qt::testing
