#include "failures/SystemText.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <libintl.h>

namespace pellorin {

namespace {

// glibc's Japanese texts, from its own message catalog (Debian's libc-l10n)
// read here: gettext, and so strerror_l with any locale it is given, lets
// LANGUAGE overrule that locale, and the program's messages are Japanese
// whatever the session's language. Read once, kept for the life of the
// process; empty where there is none.
class JapaneseCatalog {
public:
    static const JapaneseCatalog& instance()
    {
        static const JapaneseCatalog catalog;
        return catalog;
    }

    // The translation of `original`, or nothing.
    std::string_view find(std::string_view original) const
    {
        // msgfmt writes the originals sorted by their bytes.
        std::uint32_t low = 0;
        std::uint32_t high = count_;
        while (low < high) {
            const std::uint32_t middle = low + (high - low) / 2;
            const std::string_view at = entry(originals_, middle);
            const int order = at.compare(original);
            if (order == 0)
                return entry(translations_, middle);
            if (order < 0)
                low = middle + 1;
            else
                high = middle;
        }
        return {};
    }

private:
    JapaneseCatalog()
    {
        // Where glibc itself looks for its catalogs.
        const char* folder = bindtextdomain("libc", nullptr);
        std::ifstream in(std::string(folder ? folder : "/usr/share/locale") + "/ja/LC_MESSAGES/libc.mo",
                         std::ios::binary);
        data_.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        if (data_.size() < 28)
            return;
        const std::uint32_t magic = word(0);
        if (magic != 0x950412de && magic != std::byteswap(std::uint32_t{0x950412de}))
            return;
        swapped_ = magic != 0x950412de;
        count_ = word(8);
        originals_ = word(12);
        translations_ = word(16);
        if (originals_ > data_.size() || translations_ > data_.size()
            || count_ > (data_.size() - std::max(originals_, translations_)) / 8)
            count_ = 0;
    }

    std::uint32_t word(std::size_t at) const
    {
        std::uint32_t value = 0;
        if (at + 4 <= data_.size())
            std::memcpy(&value, data_.data() + at, 4);
        return swapped_ ? std::byteswap(value) : value;
    }

    // The string of the table at `table`, entry `index`: its length and
    // offset, checked against the file.
    std::string_view entry(std::uint32_t table, std::uint32_t index) const
    {
        const std::uint32_t length = word(table + std::size_t{index} * 8);
        const std::uint32_t offset = word(table + std::size_t{index} * 8 + 4);
        if (offset > data_.size() || length > data_.size() - offset)
            return {};
        return std::string_view(data_).substr(offset, length);
    }

    std::string data_;
    bool swapped_ = false;
    std::uint32_t count_ = 0;
    std::uint32_t originals_ = 0;
    std::uint32_t translations_ = 0;
};

} // namespace

std::string_view trimSystemText(std::string_view text)
{
    while (!text.empty()
           && (static_cast<unsigned char>(text.back()) <= 0x20 || text.back() == '.'))
        text.remove_suffix(1);
    return text;
}

std::string systemErrorText(int errnum)
{
    // strerrordesc_np is glibc's untranslated wording, the key of its
    // catalog; it has no text for an unknown number, and then neither has
    // the message.
    const char* original = strerrordesc_np(errnum);
    if (!original)
        return {};
    const std::string_view japanese = JapaneseCatalog::instance().find(original);
    return std::string(trimSystemText(japanese.empty() ? std::string_view(original) : japanese));
}

} // namespace pellorin
