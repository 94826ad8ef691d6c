/*
 * Builds random text for the exerciser to paste, type and save, all drawn from one shared `Random`
 * so that a seed replays a run exactly. `appendPiece` adds one piece of a chosen kind, and the
 * public functions string pieces together: `hostileText` uses a short run of them, `megabyteLine`
 * repeats a 4096-character chunk, and `japaneseWord` draws only from the Japanese table. When
 * `saveable` is set, only the kinds listed in `saveablePieces` are drawn.
 */
#include "HostileTexts.h"

namespace {

// A function-local static, built once on first use. Its last character is the ideographic space,
// which `japaneseWord` leaves out by picking from one fewer than the size.
const QString& japanese()
{
    static const QString characters = QStringLiteral(
        "あいうえおかきくけこさしすせそたちつてとなにぬねのはひふへほまみむめもやゆよらりるれろわをんがぎぐげござじずぜぞぱぴぷぺぽ"
        "アイウエオカキクケコサシスセソタチツテトナニヌネノハヒフヘホマミムメモヤユヨラリルレロワヲンヴー"
        "日本語入力変換動画配信番組題名著作権表示広告文字列全角半角映像音声会社東京大阪～・「」、。　");
    return characters;
}

void appendCodePoint(QString& text, char32_t c)
{
    // `fromUcs4` writes a code point above U+FFFF as a surrogate pair, so this piece adds two
    // UTF-16 units.
    text += QString::fromUcs4(&c, 1);
}

// The characters that code page 932 saves under another character's code;
// they read back as that one, beside byte stand-ins too.
const QString& sharedCodeCharacters()
{
    static const QString characters = QStringLiteral("〜−—‖¥‾¢£¬");
    return characters;
}

// The saveable pieces hold only characters that code page 932 has, or
// that the editor's own stand-ins give; the others mostly do not.
void appendPiece(QString& text, Random& random, bool saveable = false)
{
    // Indexes into the fourteen cases below. Kind 12 has no case of its own, so it falls to
    // `default` and gives a lowercase ASCII letter.
    static const int saveablePieces[] = {0, 1, 6, 7, 8, 11, 12, 13};
    switch (saveable ? saveablePieces[pick(random, int(std::size(saveablePieces)))] : pick(random, 14)) {
    case 0: text += QChar(char16_t(0x20 + pick(random, 0x5F))); break;
    case 1: text += japanese().at(pick(random, int(japanese().size()))); break;
    case 2: text += QChar(char16_t(0x2028)); break;
    case 3: text += QChar(char16_t(0x2029)); break;
    case 4: text += QChar(char16_t(0x00A0)); break;
    case 5: appendCodePoint(text, 0x1F300 + char32_t(pick(random, 0x300))); break;
    case 6: {
        static const char16_t controls[] = {0x00, 0x01, 0x07, 0x08, 0x09, 0x0B, 0x0C, 0x1B, 0x1F, 0x7F, 0x80, 0x85, 0x9F, 0x200B, 0x200E, 0xFEFF};
        // The first ten entries of `controls` are the C0 controls and DEL; the entries from 0x80
        // on are drawn only when `saveable` is false.
        const int n = saveable ? 10 : int(std::size(controls)); // the C0 controls and DEL
        text += QChar(controls[pick(random, n)]);
        break;
    }
    case 7: {
        static const char* const breaks[] = {"\r", "\n", "\r\n", "\n\r", "\r\r\n"};
        text += QLatin1String(breaks[pick(random, int(std::size(breaks)))]);
        break;
    }
    // A code unit from the 0x500-wide block starting at 0xF300, inside the Private Use Area.
    case 8: text += QChar(char16_t(0xF300 + pick(random, 0x500))); break;
    case 9: text += QChar(char16_t(pick(random, 0x10000))); break; // lone surrogates too
    // The largest draw is 0x10000 + 0xFFFFF = 0x10FFFF, the last code point, so every
    // supplementary plane can appear.
    case 10: appendCodePoint(text, 0x10000 + char32_t(pick(random, 0x100000))); break;
    case 11: text += QLatin1Char(pick(random, 2) ? ' ' : '\t'); break;
    case 13: text += sharedCodeCharacters().at(pick(random, int(sharedCodeCharacters().size()))); break;
    default: text += QChar(char16_t(u'a' + pick(random, 26))); break;
    }
}

} // namespace

// A uniform draw from 0 to n-1, so n must be at least 1.
int pick(Random& random, int n)
{
    return std::uniform_int_distribution<int>(0, n - 1)(random);
}

QString hostileText(Random& random)
{
    QString text;
    const bool saveable = pick(random, 2) == 0;
    // 1 to 40 pieces. A line break piece can add up to three units and a supplementary character
    // two, so the text's size can exceed the piece count.
    const int pieces = 1 + pick(random, 40);
    for (int i = 0; i < pieces; ++i)
        appendPiece(text, random, saveable);
    return text;
}

QString megabyteLine(Random& random)
{
    QString chunk;
    // Each step adds exactly one unit, so the chunk ends at 4096; about two in three units are
    // printable ASCII.
    while (chunk.size() < 4096)
        chunk += pick(random, 3) ? QChar(char16_t(0x20 + pick(random, 0x5F))) : japanese().at(pick(random, int(japanese().size())));
    // 4096 × 256 = 1,048,576 characters, the 1 MiB line.
    QString line = chunk.repeated(256);
    if (pick(random, 2)) {
        QString odd;
        // This piece is drawn without `saveable`, so in half the lines it may be one that a save
        // refuses.
        appendPiece(odd, random);
        line.insert(pick(random, int(line.size())), odd);
    }
    return line;
}

QString japaneseWord(Random& random)
{
    QString word;
    const int length = 1 + pick(random, 4);
    for (int i = 0; i < length; ++i)
        word += japanese().at(pick(random, int(japanese().size()) - 1)); // not the ideographic space
    return word;
}
