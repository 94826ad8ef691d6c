/*
 * Builds the Failure exception. The constructor makes the path absolute, but only for kinds that
 * name a file. The named factories add the facts a message needs: the character and its place, a
 * special file's type, a file system's type, or the read-back text. Every other field stays at
 * zero. what() gives a fixed English label for each kind, for logs; the user's sentence is built
 * by failureMessage from the accessors.
 */
#include "failures/Failure.h"

#include "files/FilePaths.h"

#include <utility>

namespace pellorin {

namespace {

// These four kinds carry no file, so their path is kept as given. An empty path would otherwise
// become the current folder: absolutePath("") in /home/u gives "/home/u".
bool namesAFile(FailureKind kind)
{
    return kind != FailureKind::EditorRefused && kind != FailureKind::OutOfMemory && kind != FailureKind::NoCode
           && kind != FailureKind::ByteReadBack;
}

} // namespace

// absolutePath runs here, so the folder used is the current one at the moment the failure is
// built.
Failure::Failure(FailureKind kind, int errnum, const std::string& path)
    : kind_(kind), errnum_(errnum), path_(namesAFile(kind) ? absolutePath(path) : path)
{
}

Failure Failure::noCode(char32_t character, std::size_t line, std::size_t position)
{
    // This uses the one-argument constructor, so errnum is 0 and the path is empty.
    Failure failure(FailureKind::NoCode);
    failure.character_ = character;
    failure.line_ = line;
    failure.position_ = position;
    return failure;
}

Failure Failure::specialFile(FailureKind kind, unsigned type, const std::string& path)
{
    // errnum stays 0 because no system call failed. The nonzero fileType_ is what makes the
    // message give the special-file reason.
    Failure failure(kind, 0, path);
    failure.fileType_ = type;
    return failure;
}

Failure Failure::kernelFile(FailureKind kind, long fileSystem, const std::string& path)
{
    Failure failure(kind, 0, path);
    failure.fileSystem_ = fileSystem;
    return failure;
}

Failure Failure::byteReadBack(unsigned char byte, char16_t next, std::u16string readAs, std::size_t line,
                              std::size_t position)
{
    Failure failure(FailureKind::ByteReadBack);
    failure.byte_ = byte;
    // The char16_t `next` goes into the same field noCode uses. A value of 0 marks a lone CR or
    // LF.
    failure.character_ = next;
    failure.readAs_ = std::move(readAs);
    failure.line_ = line;
    failure.position_ = position;
    return failure;
}

const char* Failure::what() const noexcept
{
    switch (kind_) {
    case FailureKind::Open: return "pellorin: cannot open the file";
    case FailureKind::Create: return "pellorin: cannot create the file";
    case FailureKind::Write: return "pellorin: cannot write the file";
    case FailureKind::WriteLeftDamaged: return "pellorin: cannot write the file, nor put its old text back";
    case FailureKind::Read: return "pellorin: cannot read the file";
    case FailureKind::ShortRead: return "pellorin: the file shrank while it was read";
    case FailureKind::TooLarge: return "pellorin: the file is too large to load";
    case FailureKind::EditorRefused: return "pellorin: the text exceeds the editor's capacity";
    case FailureKind::OutOfMemory: return "pellorin: out of memory";
    case FailureKind::NoCode: return "pellorin: a character has no code page 932 code";
    case FailureKind::ByteReadBack: return "pellorin: a byte would be read back as another text";
    case FailureKind::Rename: return "pellorin: cannot rename the entry";
    case FailureKind::Remove: return "pellorin: cannot delete the entry";
    }
    // Reached only when kind_ holds a value outside the enumerators, for example from a cast. The
    // switch covers each enumerator.
    return "pellorin: failure";
}

} // namespace pellorin
