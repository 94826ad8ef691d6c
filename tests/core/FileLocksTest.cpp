/*
 * Checks each operation against a flock held through a LockHolder on the same file. Before every
 * case the file is rewritten with its earlier text, the lock is taken, the save or load runs, and
 * the lock is released at the end of the block. A save is refused as Create and a load as Open,
 * both with EWOULDBLOCK, and the file and folder are left unchanged.
 */
#include "files/TemplateFile.h"

#include "ChildProcess.h"
#include "RaisedFailure.h"
#include "ScratchFolder.h"

#include <gtest/gtest.h>

#include <sys/file.h>

using pellorin::FailureKind;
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
        // loaded is reset in each case, so a load from an earlier case cannot pass this one.
        pellorin::LoadedText loaded;
        std::optional<Raised> failure;
        {
            // The lock is scoped to this block, so it is released before the checks and before the
            // next case rewrites the file.
            const LockHolder holder(path, c.heldLock);
            failure = raised([&] {
                if (save)
                    saveTemplateFile("new text\r\n", path);
                else
                    loaded = loadTemplateFile(path);
            });
        }
        if (!c.fails) {
            EXPECT_EQ(failure, std::nullopt);
            EXPECT_EQ(loaded.bytes, earlier);
            continue;
        }
        EXPECT_EQ(failure, (Raised{save ? FailureKind::Create : FailureKind::Open, EWOULDBLOCK, path}));
        EXPECT_EQ(readFile(path), earlier);
        EXPECT_EQ(folder.entries(), std::vector<std::string>{"held.asx"});
    }
}
