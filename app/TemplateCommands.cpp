#include "TemplateCommands.h"

#include "failures/Failure.h"
#include "editor/MemoEdit.h"
#include "editor/MemoText.h"
#include "files/TemplateFile.h"

namespace {

// Keeps a widget from painting for a scope; resuming paints it once.
class PaintingSuspended {
public:
    explicit PaintingSuspended(QWidget& widget) : widget_(widget) { widget_.setUpdatesEnabled(false); }
    ~PaintingSuspended() { widget_.setUpdatesEnabled(true); }
    PaintingSuspended(const PaintingSuspended&) = delete;
    PaintingSuspended& operator=(const PaintingSuspended&) = delete;

private:
    QWidget& widget_;
};

} // namespace

void loadInto(MemoEdit& memo, const std::string& path)
{
    pellorin::TemplateFileReader file(path);
    // Declared after the file: painting resumes before it closes.
    const PaintingSuspended painting(memo);
    const pellorin::LoadedText loaded = file.read();
    MemoText text(memo);
    if (const std::optional<std::string> held = text.textIfSavable(); held && loaded.equals(*held))
        return;
    if (!text.replaceTextUndoably(loaded.bytes))
        throw pellorin::Failure(pellorin::FailureKind::EditorRefused);
}

void saveFrom(MemoEdit& memo, const std::string& path)
{
    // The text first: a character without a code then touches no file.
    const std::string bytes = MemoText(memo).text();
    pellorin::saveTemplateFile(bytes, path);
}
