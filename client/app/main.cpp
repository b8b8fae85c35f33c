#include "app/command_options.h"
#include "app/standard_streams.h"
#include "app/utf8_arguments.h"

int main(int narrowArgc, char** narrowArgv) {
    lumetra::cli::UseBinaryStandardStreams();
    lumetra::cli::Utf8Arguments arguments(narrowArgc, narrowArgv);
    return lumetra::cli::RunCommandLine(arguments.argc(), arguments.argv());
}
