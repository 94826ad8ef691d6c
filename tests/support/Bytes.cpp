/*
 * Turns UTF-8 text into CP932 bytes with a single iconv call, and throws when the conversion
 * fails.
 */
#include "Bytes.h"

#include <iconv.h>
#include <stdexcept>

std::string sjis(std::string_view utf8)
{
    iconv_t cd = iconv_open("CP932", "UTF-8");
    // A character takes at least one UTF-8 byte and at most two CP932 bytes, so this room
    // suffices.
    std::string out(utf8.size() * 2 + 4, '\0');
    char* in = const_cast<char*>(utf8.data());
    std::size_t left = utf8.size();
    char* dst = out.data();
    std::size_t room = out.size();
    const std::size_t rc = iconv(cd, &in, &left, &dst, &room);
    iconv_close(cd);
    if (rc == static_cast<std::size_t>(-1))
        throw std::runtime_error("not CP932");
    out.resize(out.size() - room);
    return out;
}
