#pragma once
// A platform that hands every operation to another one: the base of the
// decorators a test or benchmark build puts around a backend, each of which
// overrides only what it changes.
#include <memory>
#include <string>
#include <string_view>

#include "platform/platform.h"

namespace cindrel {

class ForwardingSystem : public System {
public:
    explicit ForwardingSystem(System& inner) : inner_(inner) {}
    std::string commandLine() override { return inner_.commandLine(); }
    bool screenSaveActive() override { return inner_.screenSaveActive(); }
    void setScreenSaveActive(bool on) override { inner_.setScreenSaveActive(on); }
    void showCursor(bool show) override { inner_.showCursor(show); }
    void beep() override { inner_.beep(); }
    void messageBox(std::string_view text, int style, std::string_view title) override {
        inner_.messageBox(text, style, title);
    }
    std::uint64_t clockSeed() override { return inner_.clockSeed(); }
    bool emptyArgumentConfigures() override { return inner_.emptyArgumentConfigures(); }

private:
    System& inner_;
};

class ForwardingPlatform : public Platform {
public:
    explicit ForwardingPlatform(Platform& inner) : inner_(inner) {}
    System& system() override { return inner_.system(); }
    SettingsStore& settings() override { return inner_.settings(); }
    std::unique_ptr<SaverWindow> createSaverWindow(SaverInput& input) override {
        return inner_.createSaverWindow(input);
    }
    Rect workAreaTwips() override { return inner_.workAreaTwips(); }

protected:
    // buildForm is the inner platform's own, so the form comes through its
    // public loadForm, checked: the outer check finds nothing the inner one
    // would, and a handler's fault is caught by the outer form first, so the
    // inner one never holds it.
    std::unique_ptr<Form> buildForm(const FormTable& table, FormEvents& events) override {
        return inner_.loadForm(table, events);
    }

private:
    Platform& inner_;
};

}  // namespace cindrel
