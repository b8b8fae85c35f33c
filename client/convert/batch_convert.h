#pragma once
#include "convert/convert_inputs.h"
#include "convert/output_file.h"
#include "convert/shape_sides.h"
#include "sources/imported_shape.h"

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace lumetra {

// What a conversion writes: the extension of its files, the writer that
// fills one (a temporary file; the batch puts it in place) and the forms of
// a shape that the writer reads.
struct ConvertTarget {
    std::string extension;
    std::function<bool(const ImportedShape& shape, SideChoice side, TemporaryFile& file, std::string& error)> write;
    ImportForms forms = ImportForms::All;
};
// The targets that need no window system: web OMA text, SVG and DXF.
ConvertTarget WebOmaTarget();
ConvertTarget SvgTarget();
ConvertTarget DxfTarget();

struct ConvertSettings {
    ConvertTarget target;
    std::string outDir;  // empty: each output beside its input
    int jobs = 1;  // worker threads
    SideChoice side = SideChoice::Both;
    bool replace = false;  // --force
};

struct ConvertSummary {
    std::size_t converted = 0;
    // Listed shapes whose output name another shape of the same input had
    // first: each is written under its name with "~2", "~3", ... in input order.
    std::vector<ConvertProblem> renamed;
    std::vector<ConvertProblem> skipped;
    std::vector<ConvertProblem> failed;
};

struct ConvertProgress {
    std::size_t done = 0;  // shapes and inputs dealt with
    std::size_t total = 0;  // grows while listed sources are read
    bool finished = false;
};

// A batch over the collected inputs on settings.jobs threads. Each input and
// each listed shape succeeds or fails on its own; of equal keys in a list the
// last entry counts, as in the import window. Keys of a list that give one
// output name get names made unique in the list's order, whatever the
// workers' timing. Progress can be read from any
// thread while the batch runs.
class BatchConversion {
public:
    BatchConversion(std::vector<ConvertInput> inputs, ConvertSettings settings);
    ~BatchConversion();
    BatchConversion(const BatchConversion&) = delete;
    BatchConversion& operator=(const BatchConversion&) = delete;

    void Start();
    ConvertProgress Progress() const;
    // Waits for the end of the batch.
    ConvertSummary Finish();

private:
    struct Task {
        std::size_t input = 0;
        std::shared_ptr<const std::vector<ShapeEntry>> entries;  // null: the input file itself
        std::shared_ptr<const std::vector<std::string>> stems;  // the entries' output names
        std::size_t begin = 0;
        std::size_t end = 0;
    };
    void Work();
    void RunInput(const ConvertInput& input, std::size_t index);
    void RunEntries(const Task& task);
    void ConvertShape(const ConvertInput& input, const std::string& what, const std::string& stem, const ImportedShape& shape);
    void Fail(const std::string& what, Reason reason);
    void Skip(const std::string& what, Reason reason);
    // False when another shape of the run has the output name already.
    bool Claim(const std::string& folder, const std::string& name);
    // dir exists (made when missing); each folder is looked at once a run.
    bool MakeFolder(const std::filesystem::path& dir, Reason& error);

    const std::vector<ConvertInput> inputs_;
    const ConvertSettings settings_;
    std::filesystem::path workingDir_;  // outputs are claimed by their absolute names
    std::vector<std::thread> workers_;

    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<Task> queue_;  // slices of listed shapes
    std::size_t nextInput_ = 0;  // inputs below it are taken
    std::size_t busy_ = 0;
    // Output names by folder (absolute): most names fit in a string without
    // an allocation of their own, which keeps a large archive's run small.
    std::unordered_map<std::string, std::unordered_set<std::string>> claimed_;
    std::unordered_set<std::string> folders_;  // output folders known to exist
    ConvertSummary summary_;

    std::atomic<std::size_t> done_{0};
    std::atomic<std::size_t> total_{0};
    std::atomic<std::size_t> running_{0};
};

}  // namespace lumetra
