#include "convert/batch_convert.h"

#include "convert/dxf_drawing.h"
#include "convert/output_file.h"
#include "convert/svg_drawing.h"
#include "shape/utf8_path.h"
#include "sources/oma_file.h"

#include <filesystem>
#include <unordered_map>

namespace lumetra {
namespace fs = std::filesystem;
namespace {

// Listed shapes go to the workers in slices of this many.
constexpr std::size_t kEntriesPerTask = 64;

}  // namespace

ConvertTarget WebOmaTarget() {
    return {"oma",
            [](const ImportedShape& shape, SideChoice side, TemporaryFile& file, std::string& error) {
                return file.Write(WebOmaTextOf(shape, side), error);
            },
            ImportForms::WebOmaText};
}

ConvertTarget SvgTarget() {
    return {"svg",
            [](const ImportedShape& shape, SideChoice side, TemporaryFile& file, std::string& error) {
                return file.Write(SvgDrawing(SidesOf(shape, side)), error);
            },
            ImportForms::PointsOnly};
}

ConvertTarget DxfTarget() {
    return {"dxf",
            [](const ImportedShape& shape, SideChoice side, TemporaryFile& file, std::string& error) {
                return file.Write(DxfDrawing(SidesOf(shape, side)), error);
            },
            ImportForms::PointsOnly};
}

BatchConversion::BatchConversion(std::vector<ConvertInput> inputs, ConvertSettings settings)
    : inputs_(std::move(inputs)), settings_(std::move(settings)) {
    total_ = inputs_.size();
    std::error_code ec;
    workingDir_ = fs::current_path(ec);
}

BatchConversion::~BatchConversion() {
    for (std::thread& worker : workers_) {
        if (worker.joinable()) worker.join();
    }
}

void BatchConversion::Start() {
    const int jobs = std::max(1, settings_.jobs);
    running_ = static_cast<std::size_t>(jobs);
    for (int i = 0; i < jobs; ++i) workers_.emplace_back([this] { Work(); });
}

ConvertProgress BatchConversion::Progress() const { return {done_.load(), total_.load(), running_.load() == 0}; }

ConvertSummary BatchConversion::Finish() {
    for (std::thread& worker : workers_) worker.join();
    workers_.clear();
    std::lock_guard lock(mutex_);
    return summary_;
}

void BatchConversion::Work() {
    for (;;) {
        Task task;
        {
            std::unique_lock lock(mutex_);
            // Shapes of lists already read go first, so that their lists are let go early.
            changed_.wait(lock, [this] { return !queue_.empty() || nextInput_ < inputs_.size() || busy_ == 0; });
            if (!queue_.empty()) {
                task = std::move(queue_.front());
                queue_.pop_front();
            } else if (nextInput_ < inputs_.size()) {
                task.input = nextInput_++;
            } else {
                break;
            }
            ++busy_;
        }
        if (task.entries) {
            RunEntries(task);
        } else {
            RunInput(inputs_[task.input], task.input);
        }
        {
            std::lock_guard lock(mutex_);
            --busy_;
        }
        changed_.notify_all();
    }
    changed_.notify_all();
    --running_;
}

void BatchConversion::RunInput(const ConvertInput& input, std::size_t index) {
    if (input.kind == SourceKind::Oma) {
        ImportedShape shape;
        if (Reason error; !ImportOmaFileAt(input.path, shape, error, settings_.target.forms)) {
            Fail(input.path, error);
        } else {
            ConvertShape(input, input.path, OutputStem(input, ""), shape);
        }
        ++done_;
        return;
    }
    ShapeList list = ReadShapeList(input.path);
    if (!list.error.empty() || list.entries.empty()) {
        Fail(input.path,
             list.error.empty() ? Reason(LUMETRA_REASON("lumetra::ConvertReason", "the file holds no shapes")) : list.error);
        ++done_;
        return;
    }
    if (list.cut) Fail(input.path, CutNotice());
    // The last entry of a key is the one the import window takes.
    std::unordered_map<std::string, std::size_t> last;
    for (std::size_t i = 0; i < list.entries.size(); ++i) last[list.entries[i].shapeNr] = i;
    auto entries = std::make_shared<std::vector<ShapeEntry>>();
    entries->reserve(last.size());
    for (std::size_t i = 0; i < list.entries.size(); ++i) {
        if (last[list.entries[i].shapeNr] == i) {
            entries->push_back(std::move(list.entries[i]));
        } else {
            Skip(input.path + " [" + list.entries[i].shapeNr + "]",
                 LUMETRA_REASON("lumetra::ConvertReason", "a later entry has the same key"));
        }
    }
    // Output names in the list's order: a name an earlier entry has gets the
    // first free suffix. A key never holds "~" in its name part.
    auto stems = std::make_shared<std::vector<std::string>>();
    stems->reserve(entries->size());
    std::unordered_map<std::string, int> uses;
    std::vector<ConvertProblem> renamed;
    for (const ShapeEntry& entry : *entries) {
        const std::string stem = OutputStem(input, entry.shapeNr);
        const int use = ++uses[stem];
        stems->push_back(use == 1 ? stem : stem + "~" + std::to_string(use));
        if (use > 1) {
            renamed.push_back(
                {input.path + " [" + entry.shapeNr + "]",
                 {LUMETRA_REASON("lumetra::ConvertReason", "written as %1: an earlier shape of the input has the name %2"),
                  {stems->back() + "." + settings_.target.extension, stem}}});
        }
    }
    // The input counted as one; now it counts as its entries.
    total_ += list.entries.size() - 1;
    done_ += list.entries.size() - entries->size();
    {
        std::lock_guard lock(mutex_);
        summary_.renamed.insert(summary_.renamed.end(), renamed.begin(), renamed.end());
        for (std::size_t begin = 0; begin < entries->size(); begin += kEntriesPerTask) {
            queue_.push_back({index, entries, stems, begin, std::min(entries->size(), begin + kEntriesPerTask)});
        }
    }
    changed_.notify_all();
}

void BatchConversion::RunEntries(const Task& task) {
    const ConvertInput& input = inputs_[task.input];
    for (std::size_t i = task.begin; i < task.end; ++i) {
        const ShapeEntry& entry = (*task.entries)[i];
        const std::string what = input.path + " [" + entry.shapeNr + "]";
        ImportedShape shape;
        if (Reason error; !ImportShapeEntry(entry, shape, error, settings_.target.forms)) {
            Fail(what, error);
        } else {
            ConvertShape(input, what, (*task.stems)[i], shape);
        }
        ++done_;
    }
}

void BatchConversion::ConvertShape(const ConvertInput& input, const std::string& what, const std::string& stem,
                                   const ImportedShape& shape) {
    fs::path dir = PathFromUtf8(settings_.outDir.empty() ? input.path : settings_.outDir);
    if (settings_.outDir.empty()) dir = dir.parent_path();
    if (!settings_.outDir.empty() && !input.relativeDir.empty()) dir /= PathFromUtf8(input.relativeDir);
    const fs::path out = dir / PathFromUtf8(stem + "." + settings_.target.extension);
    const std::string outName = Utf8FromPath(out);
    const auto replacesInput = [&] {
        std::error_code ec;
        return fs::exists(out, ec) && fs::equivalent(out, PathFromUtf8(input.path), ec);
    };
    const auto failReplacingInput = [&] {
        Fail(what, {LUMETRA_REASON("lumetra::ConvertReason", "the output %1 would replace the input; give --out"), {outName}});
    };
    // Without --force an existing output is never written, which the write
    // itself finds out.
    if (settings_.replace && replacesInput()) {
        failReplacingInput();
        return;
    }
    if (const fs::path full = (out.is_absolute() ? out : workingDir_ / out).lexically_normal();
        !Claim(Utf8FromPath(full.parent_path()), Utf8FromPath(full.filename()))) {
        Fail(what, {LUMETRA_REASON("lumetra::ConvertReason", "the output %1 is that of another input of this run"), {outName}});
        return;
    }
    if (Reason why; !MakeFolder(dir, why)) {
        Fail(what, why);
        return;
    }
    std::string error;
    const OutputResult result = WriteOutputFile(
        outName, settings_.replace,
        [&](TemporaryFile& file, std::string& why) { return settings_.target.write(shape, settings_.side, file, why); }, error);
    switch (result) {
        case OutputResult::Written: {
            std::lock_guard lock(mutex_);
            ++summary_.converted;
            break;
        }
        case OutputResult::Exists:
            if (replacesInput()) {
                failReplacingInput();
            } else {
                Skip(what, {LUMETRA_REASON("lumetra::ConvertReason", "%1 exists (--force replaces it)"), {outName}});
            }
            break;
        case OutputResult::Failed:
            Fail(what, {LUMETRA_REASON("lumetra::ConvertReason", "%1: %2"), {outName, error}});
            break;
    }
}

void BatchConversion::Fail(const std::string& what, Reason reason) {
    std::lock_guard lock(mutex_);
    summary_.failed.push_back({what, std::move(reason)});
}

void BatchConversion::Skip(const std::string& what, Reason reason) {
    std::lock_guard lock(mutex_);
    summary_.skipped.push_back({what, std::move(reason)});
}

bool BatchConversion::Claim(const std::string& folder, const std::string& name) {
    std::lock_guard lock(mutex_);
    return claimed_[folder].insert(name).second;
}

bool BatchConversion::MakeFolder(const fs::path& dir, Reason& error) {
    if (dir.empty()) return true;
    {
        std::lock_guard lock(mutex_);
        if (folders_.count(Utf8FromPath(dir)) != 0) return true;
    }
    std::error_code ec;
    if (!fs::is_directory(dir, ec)) {
        fs::create_directories(dir, ec);
        if (!fs::is_directory(dir)) {
            error = ec ? Reason(LUMETRA_REASON("lumetra::ConvertReason", "cannot create the folder %1: %2"),
                                {Utf8FromPath(dir), ec.message()})
                       : Reason(LUMETRA_REASON("lumetra::ConvertReason", "cannot create the folder %1"), {Utf8FromPath(dir)});
            return false;
        }
    }
    std::lock_guard lock(mutex_);
    folders_.insert(Utf8FromPath(dir));
    return true;
}

}  // namespace lumetra
