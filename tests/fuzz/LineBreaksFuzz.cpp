// The line-break rule that every loaded file goes through, on any bytes: the
// text that comes out has only CR LF line breaks, keeps every character in
// order (zero bytes included, like any other byte), grows by one byte for
// each lone CR or LF, and comes out the same when it goes through again.

#include "FuzzCheck.h"
#include "text/LineBreaks.h"
#include "text/ShiftJis.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace {

// Bytes read as the load reads them: characters (a byte, or a lead byte with
// the byte after it, whatever that is) and line breaks between them.
struct Reading {
    std::string characters;     // every byte that belongs to no line break
    std::size_t breaks = 0;     // line breaks of every form
    std::size_t loneBreaks = 0; // CR with no LF after it, LF with no CR before it
};

Reading readText(std::string_view bytes)
{
    Reading reading;
    std::size_t i = 0;
    while (i < bytes.size()) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        const bool more = i + 1 < bytes.size();
        if (pellorin::isLeadByte(b) && more && bytes[i + 1] != '\0') {
            reading.characters.append(bytes.substr(i, 2));
            i += 2;
        } else if (b == '\r' && more && bytes[i + 1] == '\n') {
            ++reading.breaks;
            i += 2;
        } else if (b == '\r' || b == '\n') {
            ++reading.breaks;
            ++reading.loneBreaks;
            ++i;
        } else {
            reading.characters += bytes[i];
            ++i;
        }
    }
    return reading;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view in(reinterpret_cast<const char*>(data), size);
    const std::string out = pellorin::normalizeLineBreaks(in);

    const Reading before = readText(in);
    const Reading after = readText(out);
    check(after.loneBreaks == 0, "only CR LF line breaks come out", in);
    check(after.breaks == before.breaks, "as many line breaks as went in", in);
    check(after.characters == before.characters, "every other byte kept, in order", in);
    check(out.size() == in.size() + before.loneBreaks, "one byte more per lone CR or LF", in);
    check(pellorin::normalizeLineBreaks(out) == out, "a second pass changes nothing", in);
    return 0;
}
