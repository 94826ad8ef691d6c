#include "TemplateFile.h"

#include "ChildProcess.h"
#include "FailureText.h"
#include "MemoryEditor.h"
#include "RootOnly.h"
#include "Sanitizers.h"
#include "ScratchFolder.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

using pellorin::loadTemplateFile;

namespace {

constexpr std::string_view kEditorText = "<ASX version = \"3.0\">\r\n";

// A failed load leaves the editor's text alone and its repainting as it was.
void expectEditorUntouched(const MemoryEditor& editor)
{
    EXPECT_EQ(editor.shown(), kEditorText);
    EXPECT_EQ(editor.replaceCalls, 0);
    EXPECT_EQ(editor.suspends, editor.resumes);
}

} // namespace

TEST(LoadFailure, FilesThatCannotBeOpened)
{
    ScratchFolder folder;
    makeFolder(folder / "sub");
    const std::string tooLong(300, 'n');
    const struct {
        std::string path;
        std::string_view systemText;
    } cases[] = {
        {folder / "missing.asx", system_text::kNoSuchFile},
        {folder / "missing/in.asx", system_text::kNoSuchFile},
        {folder / "sub", system_text::kIsFolder},
        {folder / tooLong, system_text::kNameTooLong},
    };
    const int openBefore = openDescriptorCount();
    for (const auto& c : cases) {
        MemoryEditor editor{std::string(kEditorText)};
        EXPECT_EQ(failureText([&] { loadTemplateFile(editor, c.path); }),
                  openMessage(c.path, c.systemText));
        EXPECT_EQ(openDescriptorCount(), openBefore) << c.path;
        expectEditorUntouched(editor);
        EXPECT_EQ(editor.suspends, 0) << "repainting stops only once the file is open";
    }
}

TEST(LoadFailure, RelativeShiftJisNameShowsAbsoluteWithHexBytes)
{
    ScratchFolder folder;
    const ChildReport report = runInChild([&] {
        if (chdir(folder.path().c_str()) != 0)
            throw std::runtime_error("chdir");
        MemoryEditor editor;
        return failureText([&] { loadTemplateFile(editor, "sub/../\x83\x65.asx"); });
    });
    EXPECT_EQ(report.text, openMessage(folder.path() + "/\\x83e.asx", system_text::kNoSuchFile));
}

TEST(LoadFailure, FileThatTheUserMayNotRead)
{
    SKIP_UNLESS_ROOT("reads as nobody, so that the file's permission bits apply");
    // Root reads anything: the load runs as nobody.
    ScratchFolder folder;
    const std::string path = folder / "private.asx";
    writeFile(path, "secret", 0600);
    const ChildReport report = runInChild([&] {
        becomeNobody();
        MemoryEditor editor{std::string(kEditorText)};
        const std::string message = failureText([&] { loadTemplateFile(editor, path); });
        return message + (editor.shown() == kEditorText && editor.suspends == 0 ? "" : " (editor touched)");
    });
    EXPECT_EQ(report.text, openMessage(path, system_text::kPermissionDenied));
}

TEST(LoadFailure, FileOfTwoGibibytesIsRefused)
{
    ScratchFolder folder;
    const std::string path = folder / "huge.asx";
    writeFile(path, "");
    // Sparse: no disk space, but the size that counts.
    ASSERT_EQ(truncate(path.c_str(), off_t{1} << 31), 0);
    MemoryEditor editor{std::string(kEditorText)};
    const int openBefore = openDescriptorCount();
    EXPECT_EQ(failureText([&] { loadTemplateFile(editor, path); }),
              "ファイル \"" + path + "\". 2 GB 以上のファイルは読み込めません");
    EXPECT_EQ(openDescriptorCount(), openBefore);
    expectEditorUntouched(editor);
    EXPECT_EQ(editor.suspends, 1);
}

TEST(LoadFailure, ReadThatEndsEarlyIsReported)
{
    // sysfs gives its files a size of one page and holds a few bytes.
    const std::string path = "/sys/devices/system/cpu/online";
    struct stat status {};
    if (stat(path.c_str(), &status) != 0 || status.st_size <= 64)
        GTEST_SKIP() << "no sysfs file here whose size exceeds its content: " << path;
    MemoryEditor editor{std::string(kEditorText)};
    EXPECT_EQ(failureText([&] { loadTemplateFile(editor, path); }),
              "ファイル \"" + path + "\". 読み込み中にファイルが短くなりました");
    expectEditorUntouched(editor);
    EXPECT_EQ(editor.suspends, 1);
}

TEST(LoadFailure, EditorThatRefusesTheText)
{
    ScratchFolder folder;
    const std::string path = folder / "in.asx";
    writeFile(path, "a\nb\n");
    MemoryEditor editor{std::string(kEditorText)};
    editor.refuse = true;
    const int openBefore = openDescriptorCount();
    EXPECT_EQ(failureText([&] { loadTemplateFile(editor, path); }), "文字列の大きさがメモの制限を越えました");
    EXPECT_EQ(openDescriptorCount(), openBefore);
    EXPECT_EQ(editor.replaceCalls, 1);
    EXPECT_EQ(editor.handed, "a\r\nb\r\n");
    EXPECT_EQ(editor.suspends, 1);
    EXPECT_EQ(editor.resumes, 1);
}

TEST(LoadFailure, FileTooLargeForMemory)
{
    if (kAddressSanitizer)
        GTEST_SKIP() << kNoMemoryLimitUnderAsan;
    ScratchFolder folder;
    const std::string path = folder / "large.asx";
    writeFile(path, "");
    ASSERT_EQ(truncate(path.c_str(), off_t{64} << 20), 0);
    const ChildReport report = runInChild([&] {
        limitAddressSpace(16 << 20); // not room for the file
        MemoryEditor editor{std::string(kEditorText)};
        const std::string message = failureText([&] { loadTemplateFile(editor, path); });
        const bool untouched = editor.shown() == kEditorText && editor.replaceCalls == 0
                               && editor.suspends == 1 && editor.resumes == 1;
        return message + (untouched ? "" : " (editor touched)");
    });
    EXPECT_EQ(report.text, "メモリが足りません");
}
