// One save or one load through the core, for the system-call fault
// campaign (fault_campaign.py): the campaign runs it under strace, fails or
// kills it at one system call, and judges the files it finds afterwards.
//
//   fault_driver save SOURCE TARGET   saves SOURCE's bytes as TARGET
//   fault_driver load TARGET OUT      loads TARGET, writes what it loaded to OUT
//   fault_driver sanitized            says whether AddressSanitizer is built in
//
// Prints one line: "ok", "failed KIND ERRNO" for the core's failure, or
// "exception WHAT" for anything else. The operation's own system calls lie
// between two prctl(PR_SET_NAME) calls that name the thread "fault-begin"
// and "fault-end", so that the campaign can tell them from the start-up's.
//
// With FAULT_GO_FD set, the driver first says "ready" and polls that
// descriptor until it is readable: the campaign attaches strace meanwhile
// and counts the calls from there. The start-up's calls (the dynamic
// loader's opens among them, which vary with the loader's cache) then never
// shift the count.

#include "RaisedFailure.h"
#include "Sanitizers.h"
#include "files/TemplateFile.h"

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <fstream>
#include <iostream>
#include <iterator>
#include <poll.h>
#include <string>
#include <string_view>
#include <sys/prctl.h>
#include <unistd.h>

namespace {

std::string contentOf(const char* path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void mark(const char* name)
{
    ::prctl(PR_SET_NAME, name, 0, 0, 0);
}

// A call that the operations never make, repeated so that the campaign
// sees in the trace when strace follows the driver.
void awaitGo()
{
    const char* go = std::getenv("FAULT_GO_FD");
    if (!go)
        return;
    // strace is the driver's sibling, not its parent: Yama's ptrace_scope 1
    // lets it attach only with the driver's leave.
    ::prctl(PR_SET_PTRACER, PR_SET_PTRACER_ANY, 0, 0, 0);
    std::cout << "ready" << std::endl;
    pollfd ready{std::atoi(go), POLLIN, 0};
    while (::poll(&ready, 1, 5) == 0) {
    }
    // Every run then finds the same descriptors free.
    ::close(ready.fd);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 2 && std::string_view(argv[1]) == "sanitized") {
        std::cout << (kAddressSanitizer ? "yes" : "no") << std::endl;
        return 0;
    }
    const std::string_view mode = argc == 4 ? argv[1] : "";
    if (mode != "save" && mode != "load") {
        std::fprintf(stderr, "usage: %s save SOURCE TARGET | load TARGET OUT\n", argv[0]);
        return 2;
    }
    std::string bytes = mode == "save" ? contentOf(argv[2]) : std::string();

    std::string outcome = "ok";
    awaitGo();
    mark("fault-begin");
    try {
        if (mode == "save")
            pellorin::saveTemplateFile(bytes, argv[3]);
        else
            bytes = pellorin::loadTemplateFile(argv[2]).bytes;
    } catch (const pellorin::Failure& failure) {
        outcome = "failed " + toString({failure.kind(), failure.errnum(), failure.path()});
    } catch (const std::exception& e) {
        outcome = std::string("exception ") + e.what();
    }
    mark("fault-end");

    if (mode == "load" && outcome == "ok") {
        std::ofstream out(argv[3], std::ios::binary);
        out << bytes;
    }
    std::cout << outcome << std::endl;
    return 0;
}
