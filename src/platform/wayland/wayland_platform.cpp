#include "wayland_platform.h"

#include <stdexcept>

#include "wayland_saver_window.h"

namespace cindrel::wayland {

WaylandPlatform::WaylandPlatform(Connection& connection, std::string arguments, bool portal)
    : connection_(connection), system_(std::move(arguments)), portal_(portal) {}

std::unique_ptr<SaverWindow> WaylandPlatform::createSaverWindow(SaverInput& input) {
    if (!lock_.take()) return nullptr;
    return createSaverWindowOn(connection_, input, [this] { return system_.cursorHidden(); }, portal_);
}

std::unique_ptr<Form> WaylandPlatform::buildForm(const FormTable&, FormEvents&) {
    throw std::logic_error("the forms are shown by the dialogs program");
}

}  // namespace cindrel::wayland
