#include "qt_forms.h"

#include <stdexcept>

namespace cindrel::qt {

std::unique_ptr<Form> loadForm(const FormSpec&, FormEvents&) {
    throw std::logic_error("forms are not built on Qt yet");
}

}  // namespace cindrel::qt
