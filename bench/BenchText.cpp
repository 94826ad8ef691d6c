/*
 * Builds Shift-JIS test text of an exact byte count for the benchmarks. The Japanese play-list
 * lines are converted from UTF-8 by iconv, once per piece, and then repeated with numbered entries
 * until the size is reached. The ASCII-heavy text repeats the two built-in templates instead. Both
 * texts end in cutToSize, which trims them to whole lines and pads them with spaces. twoByteShare
 * reports how much of a result is two-byte characters.
 */
#include "BenchText.h"

#include "BuiltInTemplates.h"
#include "text/ShiftJis.h"

#include <iconv.h>
#include <stdexcept>
#include <vector>

namespace bench {

namespace {

std::string toShiftJis(std::string_view utf8)
{
    const iconv_t cd = iconv_open("CP932", "UTF-8");
    if (cd == reinterpret_cast<iconv_t>(-1))
        throw std::runtime_error("iconv has no CP932");
    // A CP932 character never takes more bytes than its UTF-8 form, so twice the input size is
    // more room than the conversion can use.
    std::string out(utf8.size() * 2, '\0');
    char* src = const_cast<char*>(utf8.data());
    std::size_t left = utf8.size();
    char* dst = out.data();
    std::size_t room = out.size();
    const std::size_t result = iconv(cd, &src, &left, &dst, &room);
    iconv_close(cd);
    // This throws if any character has no CP932 form or if input is left unconverted.
    if (result == static_cast<std::size_t>(-1) || left != 0)
        throw std::runtime_error("text not in CP932");
    // Whatever room is still unused is the unwritten tail, so it is dropped.
    out.resize(out.size() - room);
    return out;
}

// Pieces of one play-list entry; "#" stands for the entry's number.
constexpr std::string_view kEntry[] = {
    "<Entry>",
    "<title>第#回　新作映像の配信について（高画質版・字幕付き）</title>",
    "<author>制作：映像制作部　山田太郎・鈴木花子</author>",
    "<copyright>著作権表示：株式会社ペロリン映像　無断転載を禁じます</copyright>",
    "本日の配信では、新しい番組の紹介と今後の予定をお知らせします。",
    "ご覧いただき、まことにありがとうございます。次回の配信もどうぞお楽しみに。",
    "映像が正しく再生されない場合は、プレーヤーの設定をご確認ください。",
    "<ref href=\"mms://配信サーバー/映像フォルダ/番組#.wmv\"/>",
    "<ABSTRACT>春の特集：桜の名所めぐりと季節の料理、旅の思い出を語る</ABSTRACT>",
    "</Entry>",
    "",
};

// Exactly `size` bytes: cut after the last whole line that fits (never
// inside a two-byte character), padded with spaces.
std::string cutToSize(std::string text, std::size_t size)
{
    std::size_t cut = size;
    // This needs text.size() >= size. It walks back to just past the last '\n'; with no newline in
    // range, cut is 0 and the result is all spaces.
    while (cut > 0 && text[cut - 1] != '\n')
        --cut;
    text.resize(cut);
    text.resize(size, ' ');
    return text;
}

} // namespace

std::string japaneseText(std::size_t size)
{
    // Each piece split at '#' and converted once; numbers are ASCII.
    std::vector<std::vector<std::string>> pieces;
    for (std::string_view line : kEntry) {
        std::vector<std::string> parts;
        std::size_t from = 0;
        // Each '#' ends one part, and the entry number is inserted between parts. For example,
        // "<title>第#回…" with entry 3 gives "<title>第3回…".
        for (std::size_t hash; (hash = line.find('#', from)) != std::string_view::npos; from = hash + 1)
            parts.push_back(toShiftJis(line.substr(from, hash - from)));
        parts.push_back(toShiftJis(line.substr(from)));
        pieces.push_back(std::move(parts));
    }
    std::string text;
    text.reserve(size + 256);
    // Whole entries are appended until the size is reached, so the text ends at most one entry
    // past size before the cut.
    for (unsigned entry = 1; text.size() < size; ++entry) {
        const std::string number = std::to_string(entry);
        for (const auto& parts : pieces) {
            for (std::size_t i = 0; i < parts.size(); ++i) {
                if (i > 0)
                    text += number;
                text += parts[i];
            }
            // Every piece ends in CR LF, so the empty last piece gives a blank line between
            // entries.
            text += "\r\n";
        }
    }
    return cutToSize(std::move(text), size);
}

std::string asciiHeavyText(std::size_t size)
{
    const std::string block = std::string(pellorin::bannerTemplate()) + std::string(pellorin::noBannerTemplate());
    std::string text;
    text.reserve(size + block.size());
    while (text.size() < size)
        text += block;
    return cutToSize(std::move(text), size);
}

double twoByteShare(std::string_view sjis)
{
    std::size_t paired = 0;
    for (std::size_t i = 0; i < sjis.size(); ++i)
        if (pellorin::isLeadByte(static_cast<unsigned char>(sjis[i])) && i + 1 < sjis.size()) {
            paired += 2;
            ++i;
        }
    return sjis.empty() ? 0.0 : static_cast<double>(paired) / static_cast<double>(sjis.size());
}

} // namespace bench
