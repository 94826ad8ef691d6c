// Prints a built-in template's bytes, for the end-to-end test to compare.
#include "BuiltInTemplates.h"

#include <cstdio>
#include <cstring>

int main(int argc, char** argv)
{
    const bool banner = argc > 1 && std::strcmp(argv[1], "banner") == 0;
    const std::string_view text = banner ? pellorin::bannerTemplate() : pellorin::noBannerTemplate();
    return std::fwrite(text.data(), 1, text.size(), stdout) == text.size() ? 0 : 1;
}
