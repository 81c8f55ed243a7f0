#include "core/startup/startup.h"

#include <cctype>
#include <cstdio>

#include "core/dialogs/checked_form.h"
#include "core/dialogs/dialogs.h"
#include "platform/platform.h"
#include "product.h"
#include "core/saver/saver_run.h"
#include "core/saver/sprites.h"
#include "core/settings/settings.h"

namespace cindrel {

Command parseCommand(std::string_view text, bool emptyConfigures) {
    if (text.empty()) return emptyConfigures ? Command::Configure : Command::None;
    std::string head(text.substr(0, 2));
    for (char& c : head) c = char(std::toupper(static_cast<unsigned char>(c)));
    if (head == "/P") return Command::Preview;
    if (head == "/A") return Command::Password;
    if (head == "/C") return Command::Configure;
    if (head == "/S") return Command::Run;
    return Command::None;
}

int startup(Platform& platform) {
    System& system = platform.system();
    // Activation is off while the program runs. The saver run switches it on
    // when it ends; every other path puts back what it found, so configuring
    // or previewing never leaves screen saving disabled.
    const bool activeAtStart = system.screenSaveActive();
    system.setScreenSaveActive(false);

    int status = 0;
    SpriteHolder frmPic;
    const Command command = parseCommand(system.commandLine(), system.emptyArgumentConfigures());
    switch (command) {
        case Command::Password:
            system.messageBox(kPasswordMessage, kStyleInformation, kSetupTitle);
            break;
        case Command::Configure:
            try {
                showSetupDialog(platform);
            } catch (const ControlFault& fault) {
                // Everything the dialogs held is gone by now; what is left is
                // to put the switches back and to end with one line.
                std::fprintf(stderr, "%.*s: %s\n", int(kProductName.size()), kProductName.data(), fault.what());
                status = 1;
            }
            break;
        case Command::Run: {
            system.showCursor(false);
            SaverRun frmCindrel(platform, frmPic);
            frmCindrel.show();
            frmCindrel.unload();
            if (frmCindrel.lostInput()) status = 1;
            system.showCursor(true);
            system.setScreenSaveActive(true);
            break;
        }
        case Command::Preview:
        case Command::None:
            break;
    }
    if (command != Command::Run) system.setScreenSaveActive(activeAtStart);
    frmPic.unload();
    return status;
}

int runHack(Platform& platform, const SaverOverrides& options) {
    SpriteHolder frmPic;
    SaverRun frmCindrel(platform, frmPic, options);
    frmCindrel.show();
    frmCindrel.unload();
    frmPic.unload();
    return 0;
}

}  // namespace cindrel
