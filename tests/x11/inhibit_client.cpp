// A program that asks the screen to stay on, as a video player does, for the
// watcher's tests: org.freedesktop.ScreenSaver.Inhibit on the session bus.
// Reads commands, one a line, from standard input, and answers each on
// standard output once the bus has answered:
//   inhibit    Inhibit("cindrel-test", "a test"): "cookie N"
//   release    UnInhibit of the last cookie: "released"
// At the end of its input it exits without giving anything back.
#include <systemd/sd-bus.h>

#include <cstdint>
#include <cstdio>
#include <iostream>
#include <string>

int main() {
    sd_bus* bus = nullptr;
    if (sd_bus_open_user(&bus) < 0) {
        std::fprintf(stderr, "inhibit_client: no session bus\n");
        return 1;
    }
    std::uint32_t cookie = 0;
    for (std::string line; std::getline(std::cin, line);) {
        sd_bus_error error = SD_BUS_ERROR_NULL;
        sd_bus_message* reply = nullptr;
        int r = 0;
        if (line == "inhibit") {
            r = sd_bus_call_method(bus, "org.freedesktop.ScreenSaver", "/org/freedesktop/ScreenSaver",
                                   "org.freedesktop.ScreenSaver", "Inhibit", &error, &reply, "ss", "cindrel-test",
                                   "a test");
            if (r >= 0) r = sd_bus_message_read(reply, "u", &cookie);
            if (r >= 0) std::printf("cookie %u\n", unsigned(cookie));
        } else if (line == "release") {
            r = sd_bus_call_method(bus, "org.freedesktop.ScreenSaver", "/org/freedesktop/ScreenSaver",
                                   "org.freedesktop.ScreenSaver", "UnInhibit", &error, &reply, "u", cookie);
            if (r >= 0) std::printf("released\n");
        }
        if (r < 0) std::printf("error %s\n", error.message ? error.message : line.c_str());
        std::fflush(stdout);
        sd_bus_message_unref(reply);
        sd_bus_error_free(&error);
    }
    sd_bus_flush_close_unref(bus);
    return 0;
}
