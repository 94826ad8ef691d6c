#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace pellorin {

// File names are bytes. A name that is UTF-8 reads as it is written; any
// other (what archives and shares from Japanese Windows leave behind) reads
// as code page 932, the way the editor reads text, a byte that is no
// character there standing as the editor's byte stand-in (a box with the
// byte's hex in the derived face).

bool isUtf8(std::string_view bytes);

// The name as the file dialogs list it.
std::u16string nameText(std::string_view name);

// Whether a name that is no UTF-8 reads wholly as code page 932, without
// a byte stand-in.
bool readsAsShiftJis(std::string_view name);

// The name for a UTF-8 message: as nameText, but a byte that is no
// character as \xHH, so that the sentence reads in any face.
std::string nameForMessage(std::string_view name);

// A byte as two upper-case hex digits ("CA").
std::string hexByte(unsigned char b);

// The bytes as such pairs with a space between ("95 CA"): how the dialogs
// tell apart names that read alike.
std::string spacedHex(std::string_view bytes);

// Which of `names` the user means by typing `typed`: the name spelt so in
// UTF-8 if there is one, else the first other name that reads the same
// (a stand-in for a code that shares its character with another reads as
// that character).
std::optional<std::size_t> findTypedName(std::u16string_view typed, std::span<const std::string> names);

// Every one of `names` that `typed` reads as: the name spelt so in UTF-8
// and each other name that reads the same, in the order of `names`. More
// than one means the typed text alone cannot tell which file is meant.
std::vector<std::size_t> findTypedNames(std::u16string_view typed, std::span<const std::string> names);

} // namespace pellorin
