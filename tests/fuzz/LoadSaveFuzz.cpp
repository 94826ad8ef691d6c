// A whole load and save through the core on real files: any file loads, the
// editor then holds its text after the line-break rule up to the first zero
// byte, and saving that editor under another name writes exactly those
// bytes. The loaded file stays as it was and no other file is left behind.

#include "FailureText.h"
#include "FuzzCheck.h"
#include "LineBreaks.h"
#include "MemoryEditor.h"
#include "ScratchFolder.h"
#include "TemplateFile.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

namespace fs = std::filesystem;

namespace {

// A folder of its own for the run, on tmpfs where there is one: every save
// flushes its file to the disk, and a disk would make the run crawl.
std::string runFolderParent()
{
    const char* base = std::getenv("TMPDIR");
    return base && *base ? base : fs::is_directory("/dev/shm") ? "/dev/shm" : "/tmp";
}

// The core's failure for a file the run made itself is a broken property.
template <class Operation>
void mustSucceed(Operation&& operation, const char* what, std::string_view in)
{
    const std::string message = failureText(operation);
    if (message != "(no failure)")
        std::fprintf(stderr, "%s failed: %s\n", what, message.c_str());
    check(message == "(no failure)", what, in);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const ScratchFolder folder(runFolderParent());
    const std::string_view in(reinterpret_cast<const char*>(data), size);
    const std::string loaded = folder / "in.asx";
    const std::string saved = folder / "out.asx";
    writeFile(loaded, in);

    MemoryEditor editor("<ASX version = \"3.0\">\r\n");
    mustSucceed([&] { pellorin::loadTemplateFile(editor, loaded); }, "the load", in);
    const std::string normalised = pellorin::normalizeLineBreaks(in);
    const std::string expected = normalised.substr(0, normalised.find('\0'));
    check(editor.shown() == expected, "the editor holds the text up to its first zero byte", in);
    check(editor.suspends == 1 && editor.resumes == 1, "repainting suspended once and resumed", in);

    const int replacedBefore = editor.replaceCalls;
    mustSucceed([&] { pellorin::saveTemplateFile(editor, saved); }, "the save", in);
    check(readFile(saved) == expected, "the saved file holds exactly the editor's text", in);
    check(editor.shown() == expected && editor.replaceCalls == replacedBefore, "saving leaves the editor alone", in);
    check(readFile(loaded) == in, "loading leaves the file alone", in);

    check(folder.entries().size() == 2, "no temporary file left beside the two", in);
    return 0;
}
