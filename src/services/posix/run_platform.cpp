/*
 * Refuses to build a form: the method throws whatever table it is given.
 */
#include "services/posix/run_platform.h"

#include <stdexcept>

namespace cindrel::posix {

std::unique_ptr<Form> RunPlatform::buildForm(const FormTable&, FormEvents&) {
    throw std::logic_error("the forms are shown by the dialogs program");
}

}  // namespace cindrel::posix
