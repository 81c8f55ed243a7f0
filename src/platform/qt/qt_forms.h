#pragma once
// Forms on Qt Widgets, built from the control tables.
#include <memory>

#include "platform/platform.h"

namespace cindrel::qt {

std::unique_ptr<Form> loadForm(const FormTable& table, FormEvents& events);

// The forms' resolution from a screen's logical DPI: whole dots an inch.
int formDpi(double logicalDpi);

// Whether the old face or one of its width is installed.
bool formFaceInstalled();

}  // namespace cindrel::qt
