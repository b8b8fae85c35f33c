/*
 * Runs a program through the shell with its output and errors sent to out.txt and err.txt, then
 * returns its exit status and both files' text.
 */
#include "source_fixtures.h"

#include <sys/wait.h>

#include <cstdlib>

namespace lumetra::test {

Outcome RunProgram(const std::string& program, const std::string& args) {
    const std::string command = program + " " + args + " >out.txt 2>err.txt";
    const int raw = std::system(command.c_str());
    Outcome o;
    o.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    o.out = ReadFile("out.txt");
    o.err = ReadFile("err.txt");
    return o;
}

}  // namespace lumetra::test
