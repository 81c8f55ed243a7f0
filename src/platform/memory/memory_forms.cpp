#include <stdexcept>

#include "memory_platform.h"

namespace cindrel {

std::unique_ptr<Form> MemoryPlatform::loadForm(const FormSpec&, FormEvents&) {
    throw std::logic_error("the memory backend has no forms yet");
}

}  // namespace cindrel
