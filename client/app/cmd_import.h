#pragma once
#include <string>

namespace CLI {
class App;
}

namespace lumetra::app {

// "lumetra import FILE": an OMA file gives its web OMA text (or --box, --hex);
// a lab export, DBF or SQLite source lists its shapes as the import window
// does, and --pick KEY imports one as a double click on its line would.
class ImportCommand {
public:
    explicit ImportCommand(CLI::App& app);
    bool Parsed() const;
    CLI::App* command() const { return command_; }
    // The exit status: 0 done, 1 bad input (with a message on standard error).
    int Run() const;

private:
    CLI::App* command_;
    std::string file_;
    std::string pick_;
    bool box_ = false;
    bool hex_ = false;
};

}  // namespace lumetra::app
