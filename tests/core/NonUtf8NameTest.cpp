#include "files/TemplateFile.h"

#include "BuiltInTemplates.h"
#include "ChildProcess.h"
#include "files/FilePaths.h"
#include "RaisedFailure.h"
#include "RootOnly.h"
#include "ScratchFolder.h"

#include <gtest/gtest.h>

#include <map>

using pellorin::FailureKind;
using pellorin::loadTemplateFile;
using pellorin::saveTemplateFile;

// Names written in Shift-JIS, as older Japanese systems and archives give
// them: the core takes them byte for byte, and a message reads such a name as
// Shift-JIS, so that the user sees which file it was.

namespace {

const std::string kSjisFolder = "\x83\x65\x83\x58\x83\x67";  // テスト
const std::string kSjisName = "\x90\x56\x8B\x4B.asx";        // 新規.asx
constexpr std::string_view kEarlier = "<ASX version = \"3.0\">\r\n";

// Every entry of the folder and its subfolders with the bytes of each file,
// to show that a failed operation changed nothing.
std::map<std::string, std::string> snapshot(const ScratchFolder& folder, const std::string& sub = "")
{
    std::map<std::string, std::string> files;
    for (const std::string& name : folder.entries(sub)) {
        const std::string relative = sub.empty() ? name : sub + "/" + name;
        if (S_ISDIR(statOf(folder / relative).st_mode)) {
            files[relative + "/"] = "";
            files.merge(snapshot(folder, relative));
        } else {
            files[relative] = readFile(folder / relative);
        }
    }
    return files;
}

} // namespace

TEST(NonUtf8Name, SavedAndLoadedUnderExactlyTheBytesGiven)
{
    ScratchFolder folder;
    makeFolder(folder / kSjisFolder);
    const std::string path = folder / (kSjisFolder + "/" + kSjisName);
    const std::string texts[] = {std::string(pellorin::bannerTemplate()), std::string(pellorin::noBannerTemplate())};
    // The first save creates the file, the second replaces it.
    for (const std::string& text : texts) {
        saveTemplateFile(text, path);
        EXPECT_EQ(folder.entries(kSjisFolder), std::vector<std::string>{kSjisName});
        EXPECT_EQ(readFile(path), text);
        EXPECT_EQ(loadTemplateFile(path).bytes, text);
    }
    EXPECT_EQ(folder.entries(), std::vector<std::string>{kSjisFolder});
}

// As nobody, so that the permission cases are real for root's test run.
TEST(NonUtf8Name, FailuresShowTheNameAsShiftJis)
{
    SKIP_UNLESS_ROOT("runs the failing saves and loads as nobody, so that permission bits apply");
    enum class Operation { Save, Load };
    const struct {
        const char* what;
        Operation operation;
        std::string name; // under the scratch folder
        std::string shown;
        int errnum;
    } cases[] = {
        {"save into a folder that is not there", Operation::Save, "missing-" + kSjisFolder + "/" + kSjisName,
         "missing-テスト/新規.asx", ENOENT},
        {"save over a read-only file", Operation::Save, kSjisFolder + "/read-only-" + kSjisName,
         "テスト/read-only-新規.asx", EACCES},
        {"save as a name that is a folder", Operation::Save, kSjisFolder,
         "テスト", EISDIR},
        {"load a file that is not there", Operation::Load, kSjisFolder + "/" + kSjisName,
         "テスト/新規.asx", ENOENT},
        {"load a file the user may not read", Operation::Load, kSjisFolder + "/private-" + kSjisName,
         "テスト/private-新規.asx", EACCES},
        // UTF-8 shows as it is, next to the Shift-JIS.
        {"load beside a UTF-8 folder", Operation::Load, "テンプレート/" + kSjisName,
         "テンプレート/新規.asx", ENOENT},
    };
    ScratchFolder folder;
    makeFolder(folder / kSjisFolder);
    makeFolder(folder / "テンプレート");
    writeFile(folder / (kSjisFolder + "/read-only-" + kSjisName), kEarlier, 0444);
    writeFile(folder / (kSjisFolder + "/private-" + kSjisName), kEarlier, 0600);
    const auto before = snapshot(folder);

    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const bool save = c.operation == Operation::Save;
        const std::string path = folder / c.name;
        const ChildReport report = runInChild([&] {
            becomeNobody();
            return raisedText([&] {
                if (save)
                    saveTemplateFile(std::string(kEarlier) + "new line\r\n", path);
                else
                    loadTemplateFile(path);
            });
        });

        EXPECT_EQ(report.text, toString({save ? FailureKind::Create : FailureKind::Open, c.errnum, path}));
        EXPECT_EQ(pellorin::displayPath(path), folder.path() + "/" + c.shown);
        EXPECT_EQ(snapshot(folder), before);
    }
}
