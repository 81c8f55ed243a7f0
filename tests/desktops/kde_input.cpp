// Input on KDE for the desktop tests, through KWin's fake-input protocol: a
// keyboard and a pointer for as long as this runs, spoken to as the pointer
// helper of the Wayland tests is. Reads commands, one a line, from standard
// input, and answers each with "ok" once KWin has handled it:
//   key NAME...   each key pressed and released in turn (a, Escape, Return,
//                 Tab, space, Left, Right, Up, Down)
//   move DX DY    the pointer by so much          click   the left button
#include <linux/input-event-codes.h>
#include <wayland-client.h>

#include <cstdio>
#include <cstring>
#include <iostream>
#include <map>
#include <sstream>
#include <string>

#include "kde-fake-input-client.h"

namespace {

org_kde_kwin_fake_input* fake = nullptr;

void global(void*, wl_registry* registry, uint32_t name, const char* interface, uint32_t version) {
    if (std::strcmp(interface, org_kde_kwin_fake_input_interface.name) == 0 && version >= 4)
        fake = static_cast<org_kde_kwin_fake_input*>(
            wl_registry_bind(registry, name, &org_kde_kwin_fake_input_interface, 4));
}
void globalRemove(void*, wl_registry*, uint32_t) {}
const wl_registry_listener registryListener = {global, globalRemove};

const std::map<std::string, uint32_t> keys = {
    {"a", KEY_A},         {"Escape", KEY_ESC}, {"Return", KEY_ENTER}, {"Tab", KEY_TAB}, {"space", KEY_SPACE},
    {"Left", KEY_LEFT},   {"Right", KEY_RIGHT}, {"Up", KEY_UP},       {"Down", KEY_DOWN},
};

// One command; false for one it does not know.
bool send(std::istringstream& in, wl_display* display) {
    std::string command;
    in >> command;
    if (command == "key") {
        std::string name;
        while (in >> name) {
            const auto key = keys.find(name);
            if (key == keys.end()) return false;
            org_kde_kwin_fake_input_keyboard_key(fake, key->second, 1);
            // Apart, so that a client reading its events sees the key held.
            wl_display_roundtrip(display);
            org_kde_kwin_fake_input_keyboard_key(fake, key->second, 0);
        }
    } else if (command == "move") {
        double dx = 0, dy = 0;
        in >> dx >> dy;
        org_kde_kwin_fake_input_pointer_motion(fake, wl_fixed_from_double(dx), wl_fixed_from_double(dy));
    } else if (command == "click") {
        org_kde_kwin_fake_input_button(fake, BTN_LEFT, 1);
        org_kde_kwin_fake_input_button(fake, BTN_LEFT, 0);
    } else {
        return false;
    }
    return true;
}

}  // namespace

int main() {
    wl_display* display = wl_display_connect(nullptr);
    if (!display) {
        std::fputs("kde_input: no compositor\n", stderr);
        return 1;
    }
    wl_registry* registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &registryListener, nullptr);
    wl_display_roundtrip(display);
    if (!fake) {
        std::fputs("kde_input: no org_kde_kwin_fake_input of version 4\n", stderr);
        return 1;
    }
    org_kde_kwin_fake_input_authenticate(fake, "cindrel tests", "input for the desktop tests");
    wl_display_roundtrip(display);
    std::cout << "ready" << std::endl;
    for (std::string line; std::getline(std::cin, line);) {
        std::istringstream in(line);
        if (!send(in, display)) {
            std::cout << "unknown: " << line << std::endl;
            continue;
        }
        if (wl_display_roundtrip(display) < 0) return 1;
        std::cout << "ok" << std::endl;
    }
    // The protocol as the tree describes it has no destructor request: this
    // frees the proxy on this side only.
    org_kde_kwin_fake_input_destroy(fake);
    wl_registry_destroy(registry);
    wl_display_disconnect(display);
    return 0;
}
