// cindrel-render: a saver run off the screen, written to pictures. See --help.
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <random>

#include <QCoreApplication>

#include "frame_output.h"
#include "services/posix/ini_settings.h"
#include "render_options.h"
#include "render_run.h"
#include "product.h"
#include "core/saver/built_in_picture.h"
#include "core/settings/settings.h"

using namespace cindrel;
using namespace cindrel::render;

namespace {

bool isFolder(const std::string& path) {
    std::error_code error;
    return std::filesystem::is_directory(path, error);
}

int refuse(const std::string& message) {
    std::fprintf(stderr, "cindrel-render: %s\n", message.c_str());
    return 2;
}

// The settings the run reads: those given as options, the others as stored.
std::vector<std::pair<std::string, std::string>> runSettings(const RenderOptions& o) {
    // As a saver run reads them.
    posix::IniSettingsStore store;
    const auto stored = [&](std::string_view key) {
        return store.get(keys::kApplication, keys::kSection, key, keys::kDefault);
    };
    const auto flag = [&](std::string_view key, std::optional<bool> given) {
        return std::pair{std::string(key), given ? std::string(*given ? "1" : "0") : stored(key)};
    };
    return {flag(keys::kSensy, o.sensy), flag(keys::kCrazy, o.crazy),
            {std::string(keys::kSpeed), o.speed ? std::to_string(*o.speed) : stored(keys::kSpeed)}};
}

}  // namespace

int main(int argc, char** argv) {
    // Qt is given no options of the command line: they are all cindrel-render's.
    int qtArgc = 1;
    QCoreApplication app(qtArgc, argv);

    const ParsedOptions parsed = parseRenderOptions(std::vector<std::string>(argv + 1, argv + argc), isFolder);
    if (!parsed.error.empty()) return refuse(parsed.error);
    const RenderOptions& options = parsed.options;
    if (options.help) {
        std::fputs(renderUsage().c_str(), stdout);
        return 0;
    }
    if (options.version) {
        std::printf("cindrel-render %.*s\n", int(kProductVersion.size()), kProductVersion.data());
        return 0;
    }
    std::unique_ptr<FrameOutput> output;
    try {
        Run run;
        if (options.input.empty()) checkPictureSize("the test pattern", options.patternWidth, options.patternHeight);
        run.desktop = options.input.empty() ? builtInPicture(options.patternWidth, options.patternHeight)
                                            : readPicture(options.input);
        run.seed = options.seed ? *options.seed : (std::uint64_t(std::random_device{}()) << 32) ^ std::random_device{}();
        run.steps = options.steps;
        run.settings = runSettings(options);
        output = openOutput(options, run.desktop.width(), run.desktop.height());
        std::printf("seed %llu\n", static_cast<unsigned long long>(run.seed));
        std::fflush(stdout);

        const bool progress = options.progress && isatty(STDERR_FILENO);
        using Clock = std::chrono::steady_clock;
        const Clock::time_point start = Clock::now();
        // The line shows at once, however short the render, and then moves
        // on five times a second.
        Clock::time_point shown = start - std::chrono::seconds(1);
        const int status = renderRun(run, [&](const Image& frame, std::span<const Rect> changed, long long step) {
            output->add(frame, changed, step);
            // Looking at the clock every 16 steps costs nothing next to a step,
            // and keeps the line moving when each frame is encoded.
            if (progress && (step & 15) == 0 && Clock::now() - shown > std::chrono::milliseconds(200)) {
                shown = Clock::now();
                std::fprintf(stderr, "\rstep %lld of %lld (%lld%%)", step, run.steps, step * 100 / run.steps);
            }
        });
        if (progress) std::fprintf(stderr, "\r\033[K");
        output->finish();
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        const long long frames = output->written();
        std::printf("%lld steps in %.3f s (%.0f steps a second), %lld frame%s written to %s\n", run.steps, seconds,
                    double(run.steps) / std::max(seconds, 1e-9), frames, frames == 1 ? "" : "s",
                    options.output.c_str());
        return status;
    } catch (const RenderError& e) {
        // Frames already written whole stay; the line says how many there are.
        const long long frames = output ? output->written() : 0;
        if (frames > 0)
            return refuse(std::string(e.what()) + " (" + std::to_string(frames) + " frame" + (frames == 1 ? "" : "s") +
                          " written before it)");
        return refuse(e.what());
    } catch (const std::bad_alloc&) {
        return refuse("not enough memory for a run of this size");
    } catch (const std::exception& e) {
        std::fprintf(stderr, "cindrel-render: %s\n", e.what());
        return 1;
    }
}
