// A whole load and save through the core on real files: any file loads as
// its text after the line-break rule up to the first zero byte, and saving
// that text under another name writes exactly those bytes. The loaded file
// stays as it was and no other file is left behind.

#include "RaisedFailure.h"
#include "FuzzCheck.h"
#include "text/LineBreaks.h"
#include "ScratchFolder.h"
#include "files/TemplateFile.h"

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
    const std::string failure = raisedText(operation);
    if (failure != "(no failure)")
        std::fprintf(stderr, "%s failed: %s\n", what, failure.c_str());
    check(failure == "(no failure)", what, in);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const ScratchFolder folder(runFolderParent());
    const std::string_view in(reinterpret_cast<const char*>(data), size);
    const std::string loaded = folder / "in.asx";
    const std::string saved = folder / "out.asx";
    writeFile(loaded, in);

    pellorin::LoadedText text;
    mustSucceed([&] { text = pellorin::loadTemplateFile(loaded); }, "the load", in);
    const std::string normalised = pellorin::normalizeLineBreaks(in);
    const std::size_t zero = normalised.find('\0');
    check(text.bytes == normalised.substr(0, zero), "the text is the file's up to its first zero byte", in);
    check(text.cutAtZeroByte == (zero != std::string::npos), "a cut text says so", in);
    check(!text.cutAtZeroByte || !text.equals(text.bytes), "a cut text equals no editor's text", in);

    mustSucceed([&] { pellorin::saveTemplateFile(text.bytes, saved); }, "the save", in);
    check(readFile(saved) == text.bytes, "the saved file holds exactly the text", in);
    check(readFile(loaded) == in, "loading leaves the file alone", in);

    check(folder.entries().size() == 2, "no temporary file left beside the two", in);
    return 0;
}
