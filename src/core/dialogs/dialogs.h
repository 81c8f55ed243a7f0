#pragma once
// The dialogs the start-up procedure can open.

namespace cindrel {

class Platform;

// frmCindrelSetup, shown modally; returns when it closes.
void showSetupDialog(Platform& platform);

}  // namespace cindrel
