#include "wayland_platform.h"

#include <stdexcept>

#include "wayland_saver_window.h"

namespace cindrel::wayland {

WaylandPlatform::WaylandPlatform(Connection& connection, std::string arguments, SettingsStore& settings, bool portal)
    : connection_(connection), system_(std::move(arguments)), settings_(settings), portal_(portal) {}

std::unique_ptr<SaverWindow> WaylandPlatform::createSaverWindow(SaverInput& input) {
    if (!lock_.take()) return nullptr;
    return createSaverWindowOn(connection_, input, [this] { return system_.cursorHidden(); }, portal_);
}

std::unique_ptr<Form> WaylandPlatform::buildForm(const FormTable&, FormEvents&) {
    throw std::logic_error("the Wayland platform runs the saver only; its dialogs are Qt's");
}

}  // namespace cindrel::wayland
