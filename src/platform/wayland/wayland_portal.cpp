#include "wayland_portal.h"

#include <unistd.h>

#include <cstring>
#include <memory>
#include <vector>

#include "sd_bus_library.h"
#include "services/posix/picture_libraries.h"

namespace cindrel::wayland {

namespace {

constexpr const char* kPortal = "org.freedesktop.portal.Desktop";
constexpr const char* kPortalPath = "/org/freedesktop/portal/desktop";

// Valid once openBus has given a bus: every call below goes through one.
const SdBus& api() { return *sdBus(); }

struct BusDeleter {
    void operator()(sd_bus* bus) const { api().flush_close_unref(bus); }
};
using Bus = std::unique_ptr<sd_bus, BusDeleter>;

Bus openBus() {
    sd_bus* bus = nullptr;
    if (!sdBus() || api().open_user(&bus) < 0) return nullptr;
    return Bus(bus);
}

bool askBus(sd_bus* bus, const char* method, bool& answer) {
    sd_bus_error error = SD_BUS_ERROR_NULL;
    sd_bus_message* reply = nullptr;
    const int r = api().call_method(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                                     method, &error, &reply, "s", kPortal);
    api().error_free(&error);
    if (r < 0) return false;
    int has = 0;
    const bool read = api().message_read(reply, "b", &has) >= 0;
    api().message_unref(reply);
    answer = read && has;
    return read;
}

bool activatable(sd_bus* bus) {
    sd_bus_error error = SD_BUS_ERROR_NULL;
    sd_bus_message* reply = nullptr;
    const int r = api().call_method(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                                     "ListActivatableNames", &error, &reply, "");
    api().error_free(&error);
    if (r < 0) return false;
    char** names = nullptr;
    bool found = false;
    if (api().message_read_strv(reply, &names) >= 0 && names) {
        for (char** n = names; *n; ++n) {
            found = found || std::strcmp(*n, kPortal) == 0;
            free(*n);
        }
        free(names);
    }
    api().message_unref(reply);
    return found;
}

struct Answer {
    bool done = false;
    std::uint32_t response = 2;
    std::string uri;
};

int onResponse(sd_bus_message* m, void* data, sd_bus_error*) {
    auto* answer = static_cast<Answer*>(data);
    answer->done = true;
    if (api().message_read(m, "u", &answer->response) < 0) return 0;
    if (api().message_enter_container(m, 'a', "{sv}") < 0) return 0;
    while (api().message_enter_container(m, 'e', "sv") > 0) {
        const char* key = nullptr;
        if (api().message_read(m, "s", &key) < 0) return 0;
        if (key && std::strcmp(key, "uri") == 0) {
            const char* uri = nullptr;
            if (api().message_read(m, "v", "s", &uri) >= 0 && uri) answer->uri = uri;
        } else {
            api().message_skip(m, "v");
        }
        api().message_exit_container(m);
    }
    return 0;
}

// file:///a%20b → /a b
std::string pathOf(const std::string& uri) {
    const std::string scheme = "file://";
    if (uri.compare(0, scheme.size(), scheme) != 0) return {};
    std::string path;
    for (std::size_t i = scheme.size(); i < uri.size(); ++i) {
        if (uri[i] == '%' && i + 2 < uri.size()) {
            path += char(std::stoi(uri.substr(i + 1, 2), nullptr, 16));
            i += 2;
        } else {
            path += uri[i];
        }
    }
    return path;
}

Image readPng(const std::string& path) {
    const posix::PngLibrary* library = posix::pngLibrary();
    if (!library) return {};
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    if (!library->png_image_begin_read_from_file(&png, path.c_str())) return {};
    // B, G, R, A in memory: a little-endian 0xAARRGGBB, the back image's words.
    png.format = PNG_FORMAT_BGRA;
    Image image(int(png.width), int(png.height));
    if (!library->png_image_finish_read(&png, nullptr, image.row(0), int(image.stride() * sizeof(Pixel)), nullptr)) {
        library->png_image_free(&png);
        return {};
    }
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) image.set(x, y, image.at(x, y) | 0xFF000000u);
    return image;
}

}  // namespace

bool portalReachable() {
    const Bus bus = openBus();
    if (!bus) return false;
    bool running = false;
    return (askBus(bus.get(), "NameHasOwner", running) && running) || activatable(bus.get());
}

Image portalScreenshot(std::string& why) {
    const Bus bus = openBus();
    if (!bus) {
        why = "there is no session bus";
        return {};
    }
    const char* unique = nullptr;
    if (api().get_unique_name(bus.get(), &unique) < 0 || !unique) {
        why = "the session bus gave no name";
        return {};
    }
    // The Request object's path is known before the call: the sender's name
    // without its colon and with '_' for '.', then the token.
    std::string sender = unique + 1;
    for (char& c : sender)
        if (c == '.') c = '_';
    const std::string token = "cindrel" + std::to_string(getpid());
    const std::string request = std::string(kPortalPath) + "/request/" + sender + "/" + token;
    Answer answer;
    sd_bus_slot* slot = nullptr;
    if (api().match_signal(bus.get(), &slot, nullptr, request.c_str(), "org.freedesktop.portal.Request", "Response",
                            onResponse, &answer) < 0) {
        why = "the session bus refused the portal's answer";
        return {};
    }
    sd_bus_error error = SD_BUS_ERROR_NULL;
    sd_bus_message* reply = nullptr;
    const int r = api().call_method(bus.get(), kPortal, kPortalPath, "org.freedesktop.portal.Screenshot", "Screenshot",
                                     &error, &reply, "sa{sv}", "", 2, "handle_token", "s", token.c_str(),
                                     "interactive", "b", 0);
    if (r < 0) why = std::string("the portal's Screenshot failed: ") + (error.message ? error.message : "no reason");
    api().error_free(&error);
    api().message_unref(reply);
    while (r >= 0 && !answer.done) {
        const int processed = api().process(bus.get(), nullptr);
        if (processed < 0) break;
        if (processed == 0 && api().wait(bus.get(), 30'000'000) <= 0) break;
    }
    api().slot_unref(slot);
    if (r < 0) return {};
    if (!answer.done || answer.response != 0) {
        why = answer.done ? "the portal declined the screenshot" : "the portal did not answer";
        return {};
    }
    const std::string path = pathOf(answer.uri);
    Image image = path.empty() ? Image() : readPng(path);
    if (!path.empty()) unlink(path.c_str());
    if (image.width() == 0) why = "the portal's picture could not be read: " + answer.uri;
    return image;
}

}  // namespace cindrel::wayland
