#include "TemplateFile.h"

#include "ChildProcess.h"
#include "FailureText.h"
#include "MemoryEditor.h"
#include "ScratchFolder.h"

#include <gtest/gtest.h>

#include <sys/file.h>

using pellorin::loadTemplateFile;
using pellorin::saveTemplateFile;

// Another program's flock: a save wants the file to itself, a load only
// keeps writers out. Neither waits.
TEST(FileLocks, OperationsFailAtOnceOnAConflictingLock)
{
    enum class Operation { Save, Load };
    const struct {
        Operation operation;
        int heldLock;
        bool fails;
    } cases[] = {
        {Operation::Save, LOCK_EX, true},
        {Operation::Save, LOCK_SH, true},
        {Operation::Load, LOCK_EX, true},
        {Operation::Load, LOCK_SH, false},
    };
    ScratchFolder folder;
    const std::string path = folder / "held.asx";
    const std::string earlier = "earlier\r\n";
    for (const auto& c : cases) {
        const bool save = c.operation == Operation::Save;
        SCOPED_TRACE(std::string(save ? "save" : "load") + (c.heldLock == LOCK_EX ? ", held exclusive" : ", held shared"));
        writeFile(path, earlier);
        MemoryEditor editor("new text\r\n");
        std::string message;
        {
            const LockHolder holder(path, c.heldLock);
            message = failureText([&] {
                if (save)
                    saveTemplateFile(editor, path);
                else
                    loadTemplateFile(editor, path);
            });
        }
        if (!c.fails) {
            EXPECT_EQ(message, "(no failure)");
            EXPECT_EQ(editor.shown(), earlier);
            continue;
        }
        EXPECT_EQ(message, save ? createMessage(path, system_text::kLocked)
                                : openMessage(path, system_text::kLocked));
        EXPECT_EQ(editor.shown(), "new text\r\n");
        EXPECT_EQ(editor.suspends, 0);
        EXPECT_EQ(readFile(path), earlier);
        EXPECT_EQ(folder.entries(), std::vector<std::string>{"held.asx"});
    }
}
