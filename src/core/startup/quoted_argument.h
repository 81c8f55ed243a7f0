#pragma once
// An argument the user gave, as an error line shows it: in double quotes, cut
// after its first 60 characters (with an ellipsis), so a line stays a line
// whatever was passed.
#include <string>
#include <string_view>

namespace cindrel {

std::string quotedArgument(std::string_view text);

}  // namespace cindrel
