#pragma once
// Forms on Qt Widgets, built from the control tables.
#include <memory>

#include "platform/platform.h"

namespace cindrel::qt {

std::unique_ptr<Form> loadForm(const FormTable& table, FormEvents& events);

}  // namespace cindrel::qt
