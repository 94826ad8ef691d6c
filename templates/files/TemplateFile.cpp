/*
 * Loads a template file as editor text and saves editor text back, turning a std::bad_alloc from
 * the file helpers into the out-of-memory Failure. The constructor opens and read() reads, so open
 * failures come before any read failure.
 */
#include "files/TemplateFile.h"

#include "failures/Failure.h"
#include "text/LineBreaks.h"
#include "files/ReadFile.h"
#include "files/ReplaceFile.h"

#include <new>

namespace pellorin {

TemplateFileReader::TemplateFileReader(const std::string& path) : path_(path), file_(openForLoad(path)) {}

LoadedText TemplateFileReader::read()
{
    try {
        LoadedText text{readWholeFile(file_.get(), path_)};
        normalizeLineBreaksInPlace(text.bytes);
        // Everything from the first zero byte on is dropped; e.g. "ab\0cd" keeps "ab" and sets
        // cutAtZeroByte, so equals() never matches it.
        if (const std::size_t zero = text.bytes.find('\0'); zero != std::string::npos) {
            text.bytes.resize(zero);
            text.cutAtZeroByte = true;
        }
        return text;
    } catch (const std::bad_alloc&) {
        throw Failure(FailureKind::OutOfMemory);
    }
}

void saveTemplateFile(std::string_view bytes, const std::string& path)
{
    try {
        replaceFile(path, bytes);
    } catch (const std::bad_alloc&) {
        throw Failure(FailureKind::OutOfMemory);
    }
}

} // namespace pellorin
