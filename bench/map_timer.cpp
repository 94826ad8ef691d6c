// Starts a program under X and times it from outside: the moment its first
// window is mapped, seen as the X server's MapNotify on the root window, and
// the CPU time the process had used at that moment. Optionally, its resident
// memory a while later. Then it ends the program.
//
//   map_timer [--rss-after MS] PROGRAM [ARGS...]
//
// Prints "name value" lines: map_ms (fork to MapNotify, wall clock),
// cpu_ms (user + system time of all the process's threads at MapNotify, from
// /proc/PID/task/*/schedstat, in nanoseconds), stat_cpu_ms (the same from
// /proc/PID/stat, in clock ticks), minor_faults and major_faults by then
// and, with --rss-after, rss_kb.
#include <xcb/xcb.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <poll.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

[[noreturn]] void die(const std::string& why)
{
    std::fprintf(stderr, "map_timer: %s\n", why.c_str());
    std::exit(1);
}

std::string slurp(const std::string& path)
{
    std::ifstream in(path);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct Stat {
    double cpuMs = -1; // utime + stime of the whole process (clock ticks)
    unsigned long long minorFaults = 0;
    unsigned long long majorFaults = 0;
};

Stat readStat(pid_t pid)
{
    const std::string stat = slurp("/proc/" + std::to_string(pid) + "/stat");
    const auto close = stat.rfind(')');
    Stat result;
    if (close == std::string::npos)
        return result;
    std::istringstream fields(stat.substr(close + 2));
    std::string field;
    unsigned long long utime = 0;
    for (int i = 3; fields >> field; ++i) { // field 3 is the state
        if (i == 10)
            result.minorFaults = std::stoull(field);
        if (i == 12)
            result.majorFaults = std::stoull(field);
        if (i == 14)
            utime = std::stoull(field);
        if (i == 15) {
            result.cpuMs = double(utime + std::stoull(field)) * 1000.0 / double(sysconf(_SC_CLK_TCK));
            break;
        }
    }
    return result;
}

// Time on a CPU of every thread of the process, in ms (ns resolution).
double schedCpuMs(pid_t pid)
{
    const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
    DIR* dir = opendir(tasks.c_str());
    if (!dir)
        return -1;
    unsigned long long ns = 0;
    while (const dirent* e = readdir(dir)) {
        if (e->d_name[0] == '.')
            continue;
        std::istringstream in(slurp(tasks + "/" + e->d_name + "/schedstat"));
        unsigned long long run = 0;
        in >> run;
        ns += run;
    }
    closedir(dir);
    return double(ns) / 1e6;
}

long rssKb(pid_t pid)
{
    std::istringstream in(slurp("/proc/" + std::to_string(pid) + "/status"));
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("VmRSS:", 0) == 0)
            return std::stol(line.substr(6));
    return -1;
}

// The _NET_WM_PID of `window`, or 0.
pid_t windowPid(xcb_connection_t* c, xcb_window_t window)
{
    static const char name[] = "_NET_WM_PID";
    xcb_intern_atom_reply_t* atom =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 1, sizeof name - 1, name), nullptr);
    if (!atom)
        return 0;
    xcb_get_property_reply_t* prop = xcb_get_property_reply(
        c, xcb_get_property(c, 0, window, atom->atom, XCB_ATOM_CARDINAL, 0, 1), nullptr);
    free(atom);
    pid_t pid = 0;
    if (prop && xcb_get_property_value_length(prop) == 4)
        pid = static_cast<pid_t>(*static_cast<const uint32_t*>(xcb_get_property_value(prop)));
    free(prop);
    return pid;
}

void endChild(pid_t pid)
{
    kill(pid, SIGTERM);
    for (int i = 0; i < 200; ++i) {
        if (waitpid(pid, nullptr, WNOHANG) == pid)
            return;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
}

} // namespace

int main(int argc, char** argv)
{
    int first = 1;
    long rssAfterMs = -1;
    if (argc > 2 && std::strcmp(argv[1], "--rss-after") == 0) {
        rssAfterMs = std::atol(argv[2]);
        first = 3;
    }
    if (first >= argc)
        die("usage: map_timer [--rss-after MS] PROGRAM [ARGS...]");

    // A busy X server may turn a connection away for a moment.
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    for (int tries = 1; xcb_connection_has_error(c) && tries < 50; ++tries) {
        xcb_disconnect(c);
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        c = xcb_connect(nullptr, nullptr);
    }
    if (xcb_connection_has_error(c))
        die("cannot connect to the X server");
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    if (xcb_generic_error_t* e = xcb_request_check(c, xcb_change_window_attributes_checked(c, root, XCB_CW_EVENT_MASK, &mask))) {
        free(e);
        die("cannot watch the root window");
    }
    // Woken at once when the event comes, even on a busy machine (as root).
    setpriority(PRIO_PROCESS, 0, -10);

    const auto start = Clock::now();
    const pid_t pid = fork();
    if (pid < 0)
        die(std::strerror(errno));
    if (pid == 0) {
        setpriority(PRIO_PROCESS, 0, 0);
        execvp(argv[first], argv + first);
        std::_Exit(127);
    }

    pollfd x{xcb_get_file_descriptor(c), POLLIN, 0};
    for (;;) {
        xcb_generic_event_t* event = xcb_poll_for_event(c);
        if (!event) {
            if (xcb_connection_has_error(c))
                break;
            if (waitpid(pid, nullptr, WNOHANG) == pid)
                die(std::string(argv[first]) + " ended before it mapped a window");
            poll(&x, 1, 100);
            continue;
        }
        if ((event->response_type & 0x7F) != XCB_MAP_NOTIFY) {
            free(event);
            continue;
        }
        const auto mapped = Clock::now();
        const double cpu = schedCpuMs(pid);
        const Stat stat = readStat(pid);
        const xcb_window_t window = reinterpret_cast<xcb_map_notify_event_t*>(event)->window;
        free(event);
        if (windowPid(c, window) != pid)
            continue; // some other client's window
        std::printf("map_ms %.2f\ncpu_ms %.2f\nstat_cpu_ms %.0f\nminor_faults %llu\nmajor_faults %llu\n",
                    std::chrono::duration<double, std::milli>(mapped - start).count(), cpu, stat.cpuMs,
                    stat.minorFaults, stat.majorFaults);
        if (rssAfterMs >= 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(rssAfterMs));
            std::printf("rss_kb %ld\n", rssKb(pid));
        }
        endChild(pid);
        xcb_disconnect(c);
        return 0;
    }
    endChild(pid);
    die("the X connection ended before a window was mapped");
}
