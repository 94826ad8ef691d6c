// Throughput of the core's byte work beside the two yardsticks that bound it:
// memcpy of the same buffer (no text work can beat it) and glibc's iconv
// CP932 <-> UTF-16 on the same bytes (what a program without its own codec
// would call). Prints MB/s (10^6 bytes of Shift-JIS per second) and, at the
// end, the ratios.
//
//   core_bench [--size-mb=N] [--dir=FOLDER] [Google Benchmark flags]

#include "BenchText.h"

#include "text/Cp932Table.h"
#include "text/EditorCodec.h"
#include "files/HugePages.h"
#include "text/LineBreaks.h"
#include "files/ReadFile.h"
#include "files/TemplateFile.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <iconv.h>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

std::size_t gSize = 100'000'000;
std::string gDir;

// An editor that keeps the bytes it is given: the core's load and save with
// nothing of a widget's cost.
struct ByteEditor {
    std::string bytes;

    void load(const std::string& path)
    {
        pellorin::LoadedText loaded = pellorin::loadTemplateFile(path);
        if (!loaded.equals(bytes))
            bytes = std::move(loaded.bytes);
    }
    void save(const std::string& path) const { pellorin::saveTemplateFile(bytes, path); }
};

// An editor that keeps UTF-16 as a widget does, crossing the editor codec
// both ways like the window's editors.
struct WidgetLikeEditor {
    std::u16string units;

    void load(const std::string& path)
    {
        const pellorin::LoadedText loaded = pellorin::loadTemplateFile(path);
        const auto held = pellorin::tryEncodeEditorText(units);
        if (!held || !loaded.equals(*held))
            units = pellorin::decodeEditorText(loaded.bytes);
    }
    void save(const std::string& path) const { pellorin::saveTemplateFile(pellorin::encodeEditorText(units), path); }
};

class Iconv {
public:
    Iconv(const char* to, const char* from) : cd_(iconv_open(to, from))
    {
        if (cd_ == reinterpret_cast<iconv_t>(-1))
            throw std::runtime_error("iconv_open failed");
    }
    ~Iconv() { iconv_close(cd_); }
    Iconv(const Iconv&) = delete;
    Iconv& operator=(const Iconv&) = delete;

    // Converts all of `in`; returns the bytes written to `out`.
    std::size_t convert(std::string_view in, char* out, std::size_t room)
    {
        iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        char* src = const_cast<char*>(in.data());
        std::size_t left = in.size();
        char* dst = out;
        std::size_t free = room;
        if (iconv(cd_, &src, &left, &dst, &free) == static_cast<std::size_t>(-1))
            throw std::runtime_error(std::string("iconv: ") + std::strerror(errno));
        return room - free;
    }

private:
    iconv_t cd_;
};

struct Variant {
    std::string name;
    std::string sjis;          // the file's bytes, CR LF lines
    std::u16string editor;     // what the editor widget holds for them
    std::string iconvUtf16;    // iconv's UTF-16LE for the same bytes
    std::string path;          // the bytes as a file, for load
    double twoByteShare = 0;
};

std::vector<std::unique_ptr<Variant>> gVariants;

// A new buffer with the huge-page advice the core gives its own large
// buffers, so that both sides of a comparison pay the same for fresh memory.
std::unique_ptr<char[]> freshBuffer(std::size_t n)
{
    std::unique_ptr<char[]> buffer(new char[n]);
    pellorin::adviseHugePages(buffer.get(), n);
    return buffer;
}

void writeFileOrDie(const std::string& path, std::string_view bytes)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0 || ::write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()) || ::close(fd) != 0) {
        std::perror(path.c_str());
        std::exit(1);
    }
}

// The core's own whole-file read, as a load does it.
std::string readFile(const std::string& path)
{
    return pellorin::readWholeFile(pellorin::openForLoad(path).get(), path);
}

void writeAndSync(const std::string& path, std::string_view bytes)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0 || ::write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()) || ::fsync(fd) != 0
        || ::close(fd) != 0)
        throw std::runtime_error("cannot write " + path);
}

using Body = std::function<void(benchmark::State&, Variant&)>;

// Registers "operation/variant"; MB/s counts `inputBytes` per iteration
// (the variant's Shift-JIS bytes when 0).
void add(const std::string& operation, Variant& v, Body body, std::size_t inputBytes = 0)
{
    const std::size_t bytes = inputBytes != 0 ? inputBytes : v.sjis.size();
    benchmark::RegisterBenchmark((operation + "/" + v.name).c_str(), [body, &v, bytes](benchmark::State& state) {
        body(state, v);
        state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes));
    })->UseRealTime()->Unit(benchmark::kMillisecond);
}

void registerAll()
{
    for (auto& owned : gVariants) {
        Variant& v = *owned;

        // The yardstick for the normalisation: a copy into a buffer that is
        // already mapped, the fastest way to move the bytes at all.
        add("memcpy", v, [](benchmark::State& state, Variant& v) {
            auto dst = freshBuffer(v.sjis.size());
            std::memset(dst.get(), 1, v.sjis.size());
            for (auto _ : state) {
                std::memcpy(dst.get(), v.sjis.data(), v.sjis.size());
                benchmark::DoNotOptimize(dst.get());
                benchmark::ClobberMemory();
            }
        });
        // The same copy into a new buffer each time, as any function that
        // returns a new text pays: with and without asking for huge pages.
        add("memcpy.newBuffer", v, [](benchmark::State& state, Variant& v) {
            for (auto _ : state) {
                auto dst = freshBuffer(v.sjis.size());
                std::memcpy(dst.get(), v.sjis.data(), v.sjis.size());
                benchmark::DoNotOptimize(dst.get());
            }
        });
        add("memcpy.newBuffer4K", v, [](benchmark::State& state, Variant& v) {
            for (auto _ : state) {
                std::unique_ptr<char[]> dst(new char[v.sjis.size()]);
                std::memcpy(dst.get(), v.sjis.data(), v.sjis.size());
                benchmark::DoNotOptimize(dst.get());
            }
        });

        // As a load runs it: on the file's own buffer, which a CR LF text
        // leaves in place (the buffer is refilled outside the timing).
        add("normalise.inPlace", v, [](benchmark::State& state, Variant& v) {
            std::string bytes;
            for (auto _ : state) {
                state.PauseTiming();
                bytes = v.sjis;
                state.ResumeTiming();
                pellorin::normalizeLineBreaksInPlace(bytes);
                benchmark::DoNotOptimize(bytes.data());
            }
        });
        add("normalise.newString", v, [](benchmark::State& state, Variant& v) {
            for (auto _ : state) {
                std::string text = pellorin::normalizeLineBreaks(v.sjis);
                benchmark::DoNotOptimize(text.data());
            }
        });
        // A file with LF breaks: every break grows by a byte, so a new text.
        auto lf = std::make_shared<std::string>();
        for (char c : v.sjis)
            if (c != '\r')
                *lf += c;
        add("normalise.fromLf", v, [lf](benchmark::State& state, Variant&) {
            std::string bytes;
            for (auto _ : state) {
                state.PauseTiming();
                bytes = *lf;
                state.ResumeTiming();
                pellorin::normalizeLineBreaksInPlace(bytes);
                benchmark::DoNotOptimize(bytes.data());
            }
        }, lf->size());

        // Each codec into a new buffer, with the same huge-page advice.
        add("decode.core", v, [](benchmark::State& state, Variant& v) {
            for (auto _ : state) {
                std::u16string text = pellorin::decodeEditorText(v.sjis);
                benchmark::DoNotOptimize(text.data());
            }
        });
        add("decode.iconv", v, [](benchmark::State& state, Variant& v) {
            Iconv cd("UTF-16LE", "CP932");
            for (auto _ : state) {
                auto out = freshBuffer(v.sjis.size() * 2);
                benchmark::DoNotOptimize(cd.convert(v.sjis, out.get(), v.sjis.size() * 2));
            }
        });
        add("encode.core", v, [](benchmark::State& state, Variant& v) {
            for (auto _ : state) {
                std::string bytes = pellorin::encodeEditorText(v.editor);
                benchmark::DoNotOptimize(bytes.data());
            }
        });
        add("encode.iconv", v, [](benchmark::State& state, Variant& v) {
            Iconv cd("CP932", "UTF-16LE");
            for (auto _ : state) {
                auto out = freshBuffer(v.sjis.size() + 16);
                benchmark::DoNotOptimize(cd.convert(v.iconvUtf16, out.get(), v.sjis.size() + 16));
            }
        });

        // Whole loads from a file in the page cache into an empty editor.
        add("load.read", v, [](benchmark::State& state, Variant& v) {
            for (auto _ : state) {
                std::string bytes = readFile(v.path);
                benchmark::DoNotOptimize(bytes.data());
            }
        });
        add("load.core", v, [](benchmark::State& state, Variant& v) {
            for (auto _ : state) {
                state.PauseTiming();
                auto editor = std::make_unique<ByteEditor>();
                state.ResumeTiming();
                editor->load(v.path);
                state.PauseTiming();
                editor.reset();
                state.ResumeTiming();
            }
        });
        add("load.read+iconv", v, [](benchmark::State& state, Variant& v) {
            Iconv cd("UTF-16LE", "CP932");
            for (auto _ : state) {
                const std::string bytes = readFile(v.path);
                auto out = freshBuffer(bytes.size() * 2);
                benchmark::DoNotOptimize(cd.convert(bytes, out.get(), bytes.size() * 2));
            }
        });
        add("load.core+decode", v, [](benchmark::State& state, Variant& v) {
            for (auto _ : state) {
                state.PauseTiming();
                auto editor = std::make_unique<WidgetLikeEditor>();
                state.ResumeTiming();
                editor->load(v.path);
                state.PauseTiming();
                editor.reset();
                state.ResumeTiming();
            }
        });

        // Whole saves, each flushed to the disk.
        const std::string target = gDir + "/saved-" + v.name + ".asx";
        add("save.write", v, [target](benchmark::State& state, Variant& v) {
            for (auto _ : state)
                writeAndSync(target, v.sjis);
        });
        add("save.core", v, [target](benchmark::State& state, Variant& v) {
            ByteEditor editor;
            editor.bytes = v.sjis;
            for (auto _ : state)
                editor.save(target);
        });
        add("save.iconv+write", v, [target](benchmark::State& state, Variant& v) {
            Iconv cd("CP932", "UTF-16LE");
            for (auto _ : state) {
                auto out = freshBuffer(v.sjis.size() + 16);
                const std::size_t n = cd.convert(v.iconvUtf16, out.get(), v.sjis.size() + 16);
                writeAndSync(target, {out.get(), n});
            }
        });
        add("save.core+encode", v, [target](benchmark::State& state, Variant& v) {
            WidgetLikeEditor editor;
            editor.units = v.editor;
            for (auto _ : state)
                editor.save(target);
        });
    }
}

struct Figures {
    std::vector<double> mbPerSecond; // one per repetition
    double median() const
    {
        std::vector<double> s = mbPerSecond;
        std::sort(s.begin(), s.end());
        const std::size_t n = s.size();
        return n == 0 ? 0 : n % 2 ? s[n / 2] : (s[n / 2 - 1] + s[n / 2]) / 2;
    }
    double min() const { return mbPerSecond.empty() ? 0 : *std::min_element(mbPerSecond.begin(), mbPerSecond.end()); }
    double max() const { return mbPerSecond.empty() ? 0 : *std::max_element(mbPerSecond.begin(), mbPerSecond.end()); }
};

// Google Benchmark 1.7 flags a failed run as error_occurred; 1.8 on says
// why it was skipped instead.
template <typename Run> bool runFailed(const Run& run)
{
    if constexpr (requires { run.skipped; })
        return static_cast<bool>(run.skipped);
    else
        return run.error_occurred;
}

// Shows Google Benchmark's usual table and keeps each repetition's MB/s.
class Collector : public benchmark::ConsoleReporter {
public:
    std::map<std::string, Figures> figures;

    void ReportRuns(const std::vector<Run>& reports) override
    {
        std::vector<Run> shown;
        for (const Run& run : reports) {
            if (run.run_type == Run::RT_Iteration && !runFailed(run)) {
                const auto it = run.counters.find("bytes_per_second");
                if (it != run.counters.end())
                    figures[run.run_name.function_name].mbPerSecond.push_back(it->second.value / 1e6);
            }
            if (run.run_type == Run::RT_Aggregate || run.repetitions <= 1)
                shown.push_back(run);
        }
        if (!shown.empty())
            ConsoleReporter::ReportRuns(shown);
    }
};

void printSummary(const Collector& c)
{
    auto get = [&](const std::string& name) -> const Figures* {
        const auto it = c.figures.find(name);
        return it == c.figures.end() ? nullptr : &it->second;
    };

    std::printf("\nThroughput, MB/s of Shift-JIS bytes (10^6 B/s): median [min - max] over repetitions\n");
    std::printf("%-24s", "");
    for (const auto& v : gVariants)
        std::printf(" %-30s", v->name.c_str());
    std::printf("\n");
    const char* operations[] = {"memcpy", "memcpy.newBuffer", "memcpy.newBuffer4K", "normalise.inPlace",
                                "normalise.newString", "normalise.fromLf", "decode.core", "decode.iconv",
                                "encode.core", "encode.iconv", "load.read", "load.core", "load.read+iconv",
                                "load.core+decode", "save.write", "save.core", "save.iconv+write",
                                "save.core+encode"};
    for (const char* op : operations) {
        std::printf("%-24s", op);
        for (const auto& v : gVariants) {
            const Figures* f = get(std::string(op) + "/" + v->name);
            char cell[64];
            if (f)
                std::snprintf(cell, sizeof cell, "%9.0f [%.0f - %.0f]", f->median(), f->min(), f->max());
            else
                std::snprintf(cell, sizeof cell, "%9s", "-");
            std::printf(" %-30s", cell);
        }
        std::printf("\n");
    }

    struct Ratio {
        const char* label;
        const char* numerator;
        const char* denominator;
        double target; // 0: no target, shown for the record
    };
    const Ratio ratios[] = {
        {"normalise, in place (load) / memcpy", "normalise.inPlace", "memcpy", 0.25},
        {"normalise, new string / memcpy", "normalise.newString", "memcpy", 0.25},
        {"normalise, from LF / memcpy", "normalise.fromLf", "memcpy", 0.25},
        {"normalise, new string / memcpy.newBuffer", "normalise.newString", "memcpy.newBuffer", 0},
        {"decode: core / iconv", "decode.core", "decode.iconv", 2.0},
        {"encode: core / iconv", "encode.core", "encode.iconv", 2.0},
        {"load: core / read", "load.core", "load.read", 0},
        {"load: core+decode / read+iconv", "load.core+decode", "load.read+iconv", 0},
        {"save: core / write", "save.core", "save.write", 0},
        {"save: core+encode / iconv+write", "save.core+encode", "save.iconv+write", 0},
    };
    std::printf("\nRatios of median speeds (higher is faster; target where given)\n");
    for (const Ratio& r : ratios) {
        std::printf("%-42s", r.label);
        for (const auto& v : gVariants) {
            const Figures* a = get(std::string(r.numerator) + "/" + v->name);
            const Figures* b = get(std::string(r.denominator) + "/" + v->name);
            char cell[64];
            if (a && b && b->median() > 0) {
                const double ratio = a->median() / b->median();
                if (r.target > 0)
                    std::snprintf(cell, sizeof cell, "%s %6.2f (>= %.2f: %s)", v->name.c_str(), ratio, r.target,
                                  ratio >= r.target ? "met" : "MISSED");
                else
                    std::snprintf(cell, sizeof cell, "%s %6.2f", v->name.c_str(), ratio);
            } else {
                std::snprintf(cell, sizeof cell, "%s -", v->name.c_str());
            }
            std::printf("  %-36s", cell);
        }
        std::printf("\n");
    }
    std::printf("\nText: %.0f MB each;", static_cast<double>(gSize) / 1e6);
    for (const auto& v : gVariants)
        std::printf(" %s: %.0f%% of bytes in two-byte characters;", v->name.c_str(), 100 * v->twoByteShare);
    std::printf("\n");
}

std::unique_ptr<Variant> makeVariant(const std::string& name, std::string sjis)
{
    auto v = std::make_unique<Variant>();
    v->name = name;
    v->sjis = std::move(sjis);
    v->twoByteShare = bench::twoByteShare(v->sjis);
    v->editor = pellorin::decodeEditorText(v->sjis);
    if (pellorin::encodeEditorText(v->editor) != v->sjis)
        throw std::runtime_error("the editor codec does not give the bytes back");
    Iconv cd("UTF-16LE", "CP932");
    std::string utf16(v->sjis.size() * 2, '\0');
    utf16.resize(cd.convert(v->sjis, utf16.data(), utf16.size()));
    v->iconvUtf16 = std::move(utf16);
    v->path = gDir + "/" + name + ".asx";
    writeFileOrDie(v->path, v->sjis);
    return v;
}

void removeFolder()
{
    for (const auto& v : gVariants) {
        ::unlink(v->path.c_str());
        ::unlink((gDir + "/saved-" + v->name + ".asx").c_str());
    }
    ::rmdir(gDir.c_str());
}

} // namespace

int main(int argc, char** argv)
{
    std::vector<char*> args{argv[0]};
    bool repetitionsGiven = false;
    bool minTimeGiven = false;
    std::string dirBase;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a.starts_with("--size-mb="))
            gSize = static_cast<std::size_t>(std::stod(a.substr(10)) * 1e6);
        else if (a.starts_with("--dir="))
            dirBase = a.substr(6);
        else {
            repetitionsGiven |= a.starts_with("--benchmark_repetitions");
            minTimeGiven |= a.starts_with("--benchmark_min_time");
            args.push_back(argv[i]);
        }
    }
    // Several repetitions in shuffled order: on a shared machine a slow
    // moment then hits every operation alike, not one of them.
    static char reps[] = "--benchmark_repetitions=5";
    static char shuffle[] = "--benchmark_enable_random_interleaving=true";
    static char minTime[] = "--benchmark_min_time=0.3";
    if (!repetitionsGiven)
        args.push_back(reps);
    args.push_back(shuffle);
    if (!minTimeGiven)
        args.push_back(minTime);
    int n = static_cast<int>(args.size());
    args.push_back(nullptr);
    benchmark::Initialize(&n, args.data());
    if (benchmark::ReportUnrecognizedArguments(n, args.data()))
        return 2;

    if (dirBase.empty()) {
        const char* tmp = std::getenv("TMPDIR");
        dirBase = tmp && *tmp ? tmp : "/tmp";
    }
    std::string dirTemplate = dirBase + "/pellorin-bench-XXXXXX";
    if (!::mkdtemp(dirTemplate.data())) {
        std::perror(dirTemplate.c_str());
        return 1;
    }
    gDir = dirTemplate;

    (void)pellorin::Cp932Table::instance(); // built once, before any timing
    gVariants.push_back(makeVariant("ja", bench::japaneseText(gSize)));
    gVariants.push_back(makeVariant("ascii", bench::asciiHeavyText(gSize)));
    registerAll();

    Collector collector;
    benchmark::RunSpecifiedBenchmarks(&collector);
    printSummary(collector);
    removeFolder();
    benchmark::Shutdown();
    return 0;
}
