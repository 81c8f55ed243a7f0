#include "dialogs/dialogs.h"

namespace cindrel {

// The settings dialog comes with the forms; until then configuring shows nothing.
void showSetupDialog(Platform&) {}

}  // namespace cindrel
