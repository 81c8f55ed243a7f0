/*
 * Finds out whether a desktop portal can be had and gets a picture of the desktop from it.
 * portalReachable opens and closes a bus connection of its own, while portalPicture works through
 * one PortalBus from start to end. ScreenCast comes first and its outcome is final; Screenshot is
 * tried only where ScreenCast is not offered, and only after both its interface and the kept
 * permission have been checked. Failures do not stop the caller: they come back as empty images
 * with the reason in PortalPicture::why.
 */
#include "wayland_portal.h"

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <memory>

#include "portal_bus.h"
#include "sd_bus_library.h"
#include "services/posix/picture_libraries.h"

namespace cindrel::wayland {

namespace {

// The portal writes its screenshot to a file and answers when it is written.
constexpr int kScreenshotMs = 25'000;

const SdBus& api() { return sdApi(); }

// Puts a yes-or-no question about the portal's name to the bus daemon. The return value says
// whether an answer was read, and `answer` holds it; when the call itself fails, `answer` is left
// as it was.
bool askBus(sd_bus* bus, const char* method, bool& answer) {
    sd_bus_error error = SD_BUS_ERROR_NULL;
    sd_bus_message* reply = nullptr;
    const int r = api().call_method(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                                    method, &error, &reply, "s", kPortal);
    api().error_free(&error);
    if (r < 0) return false;
    // sd-bus stores a "b" as an int, so reading into a bool would write past it.
    int has = 0;
    const bool read = api().message_read(reply, "b", &has) >= 0;
    api().message_unref(reply);
    answer = read && has;
    return read;
}

// Whether the bus daemon could start the portal on demand, for a session where it is not running
// yet. A failed call counts as no.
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
            // No early exit on a match: the strings and the array belong to the caller, and the
            // loop has to reach each one to free it.
            found = found || std::strcmp(*n, kPortal) == 0;
            free(*n);
        }
        free(names);
    }
    api().message_unref(reply);
    return found;
}

// Reads the interface's version property merely to see whether the read succeeds; the number is
// not looked at. After a failure `reply` is still null, which the unref accepts.
bool screenshotOffered(PortalBus& bus) {
    sd_bus_error error = SD_BUS_ERROR_NULL;
    sd_bus_message* reply = nullptr;
    const int r = api().get_property(bus.bus(), kPortal, kPortalPath, "org.freedesktop.portal.Screenshot", "version",
                                     &error, &reply, "u");
    api().error_free(&error);
    api().message_unref(reply);
    return r >= 0;
}

// The user's yes to screenshots for programs outside a sandbox (app id "").
bool screenshotGranted(PortalBus& bus) {
    sd_bus_error error = SD_BUS_ERROR_NULL;
    sd_bus_message* reply = nullptr;
    const int r = api().call_method(bus.bus(), "org.freedesktop.impl.portal.PermissionStore",
                                    "/org/freedesktop/impl/portal/PermissionStore",
                                    "org.freedesktop.impl.portal.PermissionStore", "Lookup", &error, &reply, "ss",
                                    "screenshot", "screenshot");
    api().error_free(&error);
    // A store that is not there, or has no such entry, counts as no permission.
    if (r < 0) return false;
    bool yes = false;
    if (api().message_enter_container(reply, 'a', "{sas}") >= 0)
        while (api().message_enter_container(reply, 'e', "sas") > 0) {
            const char* app = nullptr;
            char** values = nullptr;
            if (api().message_read(reply, "s", &app) < 0 || api().message_read_strv(reply, &values) < 0) break;
            for (char** v = values; v && *v; ++v) {
                // Only the empty app id counts: an entry "" with ["yes"] grants, one for a named
                // app with ["yes"] does not. The loop goes on after a match so that each string is
                // freed.
                yes = yes || (app && !*app && std::strcmp(*v, "yes") == 0);
                free(*v);
            }
            free(values);
            // The entry must be left before the next one can be entered.
            api().message_exit_container(reply);
        }
    api().message_unref(reply);
    return yes;
}

// file:///a%20b → /a b
std::string pathOf(const std::string& uri) {
    const std::string scheme = "file://";
    // Any other scheme gives an empty path, which screenshot() takes as no file to read or remove.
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

// Decodes the file into opaque pixels; each failure gives an image of width 0, which is what the
// caller tests for.
Image readPng(const std::string& path) {
    const posix::PngLibrary* library = posix::pngLibrary();
    if (!library) return {};
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    if (!library->png_image_begin_read_from_file(&png, path.c_str())) return {};
    // B, G, R, A in memory: a little-endian 0xAARRGGBB, the back image's words.
    png.format = PNG_FORMAT_BGRA;
    // The header read above supplies the size, so the pixels can be decoded straight into the
    // image's own rows. The row step is passed in bytes: a stride of 1920 pixels is 7680.
    Image image(int(png.width), int(png.height));
    if (!library->png_image_finish_read(&png, nullptr, image.row(0), int(image.stride() * sizeof(Pixel)), nullptr)) {
        library->png_image_free(&png);
        return {};
    }
    // Alpha is forced to full whatever the file holds, so 0x00123456 becomes 0xFF123456.
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) image.set(x, y, image.at(x, y) | 0xFF000000u);
    return image;
}

// Returns the picture and reports through `picture` why there is none, or that the wait was
// interrupted.
Image screenshot(PortalBus& bus, const std::function<bool()>& interrupted, PortalPicture& picture) {
    const std::string token = bus.nextToken();
    Message call = bus.newCall(kPortal, kPortalPath, "org.freedesktop.portal.Screenshot", "Screenshot");
    if (call) {
        api().message_append(call.get(), "s", "");
        // Two options, each given as key, type and value. The token is the same one handed to
        // ask() below, and "interactive" is false so that the portal is asked for no dialog.
        api().message_append(call.get(), "a{sv}", 2, "handle_token", "s", token.c_str(), "interactive", "b", 0);
    }
    PortalAnswer answer = bus.ask("Screenshot", std::move(call), token, kScreenshotMs, interrupted);
    picture.why = answer.why;
    picture.interrupted = answer.kind == PortalAnswer::Kind::Interrupted;
    if (answer.kind != PortalAnswer::Kind::Granted) return {};
    std::string uri;
    readOptions(answer.results.get(), [&](const char* key, sd_bus_message* m) {
        const char* text = nullptr;
        if (std::strcmp(key, "uri") != 0 || api().message_read(m, "v", "s", &text) < 0) return false;
        uri = text ? text : "";
        return true;
    });
    const std::string path = pathOf(uri);
    Image image = path.empty() ? Image() : readPng(path);
    // Removed whether or not it decoded, so that repeated runs leave no screenshots behind; it
    // must come after the read.
    if (!path.empty()) unlink(path.c_str());
    // Also covers an answer without a usable uri, since an empty path gives an empty image.
    if (image.width() == 0) picture.why = "the portal's picture could not be read: " + uri;
    return image;
}

}  // namespace

bool portalReachable() {
    sd_bus* bus = nullptr;
    if (!sdBus() || api().open_user(&bus) < 0) return false;
    bool running = false;
    // A running portal settles it; the list of startable names is fetched only when the portal has
    // no owner or the question failed.
    const bool reachable = (askBus(bus, "NameHasOwner", running) && running) || activatable(bus);
    api().flush_close_unref(bus);
    return reachable;
}

PortalPicture portalPicture(const std::function<bool()>& interrupted) {
    PortalPicture picture;
    const std::unique_ptr<PortalBus> bus = PortalBus::open(picture.why);
    if (!bus) return picture;
    bool screenCast = true;
#ifdef CINDREL_TEST_HOOKS
    // Test builds: the Screenshot path on a portal that offers both.
    if (const char* call = std::getenv("CINDREL_TEST_PORTAL_CALL"); call && std::strcmp(call, "screenshot") == 0)
        screenCast = false;
#endif
    // Returns from here even when no monitor was delivered: a refused or interrupted cast does not
    // fall through to Screenshot.
    if (screenCast && screenCastOffered(*bus)) {
        CastOutcome cast = castMonitors(*bus, interrupted);
        picture.monitors = std::move(cast.monitors);
        picture.interrupted = cast.interrupted;
        picture.why = cast.why;
        if (cast.grantNeeded) picture.why += "; run `cindrel --grant` once, at the desktop, to allow its picture";
        return picture;
    }
    if (!screenshotOffered(*bus)) {
        picture.why = "the desktop portal here takes no picture (it offers neither ScreenCast nor Screenshot)";
        return picture;
    }
    // Never a question at idle time: without the user's yes kept, no call.
    if (!screenshotGranted(*bus)) {
        picture.why = "the desktop portal's Screenshot has no kept permission (permission store, table \"screenshot\")";
        return picture;
    }
    // `picture` is passed as well because the call fills in its `why` and `interrupted` while the
    // image comes back as the result.
    picture.whole = screenshot(*bus, interrupted, picture);
    return picture;
}

}  // namespace cindrel::wayland
