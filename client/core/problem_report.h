#pragma once
#include <string>
#include <vector>

namespace lumetra {

struct ClientPaths;
class SettingsFile;
class TracerModels;

// One file of a problem report, with what it is, for the README and the
// window's preview.
struct ReportItem {
    std::string name;  // path inside the archive
    std::string what;  // one line for people, in English (translation context lumetra::ProblemReport)
    std::string content;
};

// Everything a problem report holds, gathered at once: the kept sessions of
// finished traces, the client's and the driver's logs (rotated files too),
// the settings without any password, key or account field, the versions,
// the tracer model row in use, the system, and a README.txt saying so.
// Nothing comes from the secret store or the environment.
std::vector<ReportItem> CollectProblemReport(const ClientPaths& paths, SettingsFile& settings, const TracerModels& models);

// The settings file's text with the value of every key that may hold a
// secret or names an account replaced by "(removed)".
std::string RedactedSettings(const std::string& iniText);

// Writes the items as one .zip file, readable by its owner only; false and
// `error` set when it cannot be written (nothing is left behind then).
bool WriteProblemReport(const std::string& path, const std::vector<ReportItem>& items, std::string& error);

// "lumetra-report-YYYYMMDD-HHMMSS.zip" for now.
std::string DefaultReportName();

}  // namespace lumetra
