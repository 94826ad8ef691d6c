#pragma once

#include <cstddef>
#include <exception>
#include <string>

namespace pellorin {

enum class FailureKind {
    Open,          // a file to load could not be opened or locked
    Create,        // a file to save could not be opened, created or renamed into place
    Write,         // the bytes of a save could not be written or flushed
    WriteLeftDamaged, // as Write, on a file written in place whose old bytes could not be put back
    Read,          // a read failed
    ShortRead,     // the file ended before the size it had when it was opened
    TooLarge,      // a file to load is of the load size limit or more
    EditorRefused, // the editor would hold more than its capacity
    OutOfMemory,
    NoCode,        // a character of the editor's text has no code page 932 code
    ByteReadBack,  // a byte's stand-in would be read back as another text
    Rename,        // a file dialog's entry could not be renamed
    Remove,        // a file dialog's entry could not be deleted
};

// The one failure the program reports to its user: what failed, with the
// facts a message needs. The sentence itself is made by failureMessage()
// (Messages.h); what() only names the kind, for logs and debuggers.
class Failure : public std::exception {
public:
    // `path` is the file as the system takes it; it is kept made absolute
    // against the current folder of the moment the failure arises.
    explicit Failure(FailureKind kind, int errnum = 0, const std::string& path = {});
    // A character without a code: its UTF-16 index in the editor's text and
    // its line, 1-based, each '\n', U+2028 and U+2029 beginning one.
    static Failure noCode(char32_t character, std::size_t line, std::size_t position);
    // An open or create refused because `path` is a FIFO, socket or device:
    // `type` is its S_IFMT bits, and no system call failed.
    static Failure specialFile(FailureKind kind, unsigned type, const std::string& path);
    // A save refused because `path` lies on one of the kernel's own file
    // systems (/proc, /sys, ...), whose files are made up as they are read:
    // `fileSystem` is its statfs type, and no system call failed.
    static Failure kernelFile(FailureKind kind, long fileSystem, const std::string& path);
    // The stand-in for `byte` at `position` on `line`, whose byte and the
    // character `next` after it would read back as `readAs`; `next` is 0
    // for a lone CR or LF, which a load makes a line break on its own.
    static Failure byteReadBack(unsigned char byte, char16_t next, std::u16string readAs, std::size_t line,
                                std::size_t position);

    FailureKind kind() const { return kind_; }
    // The errno of the system call that failed; 0 where none did.
    int errnum() const { return errnum_; }
    // The S_IFMT bits of a special file refused; 0 for any other failure.
    unsigned fileType() const { return fileType_; }
    // The statfs type of a kernel's file refused; 0 for any other failure.
    long fileSystem() const { return fileSystem_; }
    const std::string& path() const { return path_; }
    char32_t character() const { return character_; }
    std::size_t line() const { return line_; }
    std::size_t position() const { return position_; }
    unsigned char byte() const { return byte_; }
    const std::u16string& readAs() const { return readAs_; }

    const char* what() const noexcept override;

private:
    FailureKind kind_;
    int errnum_ = 0;
    std::string path_;
    char32_t character_ = 0;
    std::size_t line_ = 0;
    std::size_t position_ = 0;
    unsigned char byte_ = 0;
    unsigned fileType_ = 0;
    long fileSystem_ = 0;
    std::u16string readAs_;
};

} // namespace pellorin
