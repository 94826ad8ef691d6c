/*
 * Builds the Failure for each way saving or loading a template file can go wrong, each with a
 * fixed Japanese text. File failures begin with the quoted absolute path, shown through
 * displayPath, and most add the system's text for the errno.
 */
#include "FileFailures.h"

#include "FilePaths.h"
#include "SystemText.h"

namespace pellorin {

namespace {

std::string quotedFile(const std::string& path)
{
    return "ファイル \"" + displayPath(absolutePath(path)) + "\". ";
}

} // namespace

Failure openFailure(const std::string& path, int errnum)
{
    return Failure(quotedFile(path) + systemErrorText(errnum) + " は開けません");
}

Failure createFailure(const std::string& path, int errnum)
{
    return Failure(quotedFile(path) + systemErrorText(errnum) + " を作成できません");
}

Failure writeFailure()
{
    return Failure("ストリームへの書き込みエラー");
}

Failure editorRefusal()
{
    return Failure("文字列の大きさがメモの制限を越えました");
}

Failure outOfMemory()
{
    return Failure("メモリが足りません");
}

Failure tooLargeFailure(const std::string& path)
{
    return Failure(quotedFile(path) + "2 GB 以上のファイルは読み込めません");
}

Failure readFailure(const std::string& path, int errnum)
{
    // An errnum of 0 means the read stopped early without an error, so the message says the file
    // shrank instead of quoting a system error.
    if (errnum != 0)
        return Failure(quotedFile(path) + systemErrorText(errnum) + " を読み込めません");
    return Failure(quotedFile(path) + "読み込み中にファイルが短くなりました");
}

} // namespace pellorin
