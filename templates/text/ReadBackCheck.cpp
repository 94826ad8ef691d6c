#include "text/ReadBackCheck.h"

#include "text/Cp932Table.h"
#include "text/DecodeEditorText.h"
#include "text/EditorLines.h"
#include "text/LineBreaks.h"
#include "text/StandIns.h"

#include <cstdint>
#include <utility>

namespace pellorin {

namespace {

// How many bytes the character `c`, which has a code, is saved as.
std::size_t savedLength(char16_t c, const std::uint16_t* codes)
{
    return codes[c] > 0xFF || c == u'\n' || c == 0x2029 ? 2 : 1;
}

// Reading `bytes` back, one character's bytes at a time, as a load and
// decodeEditorText split them: a pair that is a character, a CR LF, or a
// single byte. The second byte of a lead byte's pair that is no character
// is a byte of its own, whatever it is.
class ReadBack {
public:
    explicit ReadBack(std::string_view bytes) : bytes_(bytes) {}

    std::size_t nextLength(std::size_t at)
    {
        loneBreak_ = false;
        if (std::exchange(trailOfBrokenPair_, false))
            return 1;
        const auto b = static_cast<unsigned char>(bytes_[at]);
        const bool last = at + 1 == bytes_.size();
        const auto next = last ? 0 : static_cast<unsigned char>(bytes_[at + 1]);
        if (const char16_t* row = Cp932Table::instance().pairRows()[b]; row && !last) {
            if (row[next] != 0)
                return 2;
            trailOfBrokenPair_ = true;
            return 1;
        }
        if (b == '\r' && next == '\n')
            return 2;
        loneBreak_ = b == '\r' || b == '\n';
        return 1;
    }

    // Whether the byte just read is a CR or LF on its own, which a load
    // turns into a line break.
    bool loneBreak() const { return loneBreak_; }

private:
    std::string_view bytes_;
    bool trailOfBrokenPair_ = false;
    bool loneBreak_ = false;
};

// A stand-in whose byte is read back otherwise: the character text[at],
// saved at bytes[byteAt], and whether it is a lone line break's, or joins
// the character after it.
struct Blamed {
    std::size_t at;
    std::size_t byteAt;
    bool alone;
};

// Characters that share a code with another (〜 saved as ～'s 81 60) read
// back as that one, but as the same bytes, so only where the text and its
// reading part differently is the text changed.
std::optional<Blamed> firstReadBackOtherwise(std::u16string_view text, std::string_view bytes)
{
    const std::uint16_t* codes = Cp932Table::instance().encodeTable();
    ReadBack reading(bytes);
    std::size_t byteAt = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const std::size_t saved = savedLength(text[i], codes);
        const std::size_t read = reading.nextLength(byteAt);
        if (saved < read)
            return Blamed{i, byteAt, false}; // this stand-in's byte joins the next character's
        if (saved > read) // the stand-in before took this character's first byte
            return Blamed{i - 1, byteAt - savedLength(text[i - 1], codes), false};
        if (reading.loneBreak())
            return Blamed{i, byteAt, true};
        byteAt += saved;
    }
    return std::nullopt;
}

} // namespace

std::optional<Failure> byteReadBackFailure(std::u16string_view text, std::string_view bytes)
{
    const std::optional<Blamed> blamed = firstReadBackOtherwise(text, bytes);
    if (!blamed)
        return std::nullopt;
    const auto byte = static_cast<unsigned char>(bytes[blamed->byteAt]);
    const std::size_t line = editorLineAt(text, blamed->at);
    if (blamed->alone)
        return Failure::byteReadBack(byte, 0, u"\n", line, blamed->at);
    // What a load shows for the two: its line breaks first, then the
    // characters, as the editor would.
    const std::uint16_t* codes = Cp932Table::instance().encodeTable();
    const char16_t next = text[blamed->at + 1];
    const std::size_t length = savedLength(text[blamed->at], codes) + savedLength(next, codes);
    return Failure::byteReadBack(byte, next, decodeEditorText(normalizeLineBreaks(bytes.substr(blamed->byteAt, length))),
                                 line, blamed->at);
}

} // namespace pellorin
