// Writes cindrel-render's manual page: the page's text with its OPTIONS taken
// from the table that the parser and --help read, so they never disagree.
// Usage: cindrel_render_manual PAGE.in PAGE   (run by the build)
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "render_options.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: cindrel_render_manual PAGE.in PAGE\n";
        return 2;
    }
    std::ifstream in(argv[1]);
    std::stringstream page;
    page << in.rdbuf();
    std::string text = page.str();
    const std::string marker = ".\\\" The options, from cindrel-render's table, go here.\n";
    const std::size_t at = text.find(marker);
    if (!in || at == std::string::npos) {
        std::cerr << argv[1] << ": no line \"" << marker.substr(0, marker.size() - 1) << "\"\n";
        return 1;
    }
    text.replace(at, marker.size(), cindrel::render::renderManualOptions());
    std::ofstream out(argv[2]);
    out << text;
    out.close();
    return out ? 0 : 1;
}
