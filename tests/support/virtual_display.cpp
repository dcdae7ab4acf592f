/*
 * Supplies an X display, either the one DISPLAY names or an Xvfb server launched on first need and
 * kept in one process-wide record. Startup finds the binary on PATH, forks it and waits on a pipe
 * for its display number; an exit handler stops it later. DisplayScope separately swaps the
 * environment variable and restores it, so nested scopes must end in reverse order.
 */
#include "tests/support/virtual_display.h"

#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

namespace testing_support {
namespace {

struct Xvfb {
    pid_t pid = -1;
    std::string display;
    std::string problem;
    bool tried = false;
};

Xvfb& Server() {
    static Xvfb server;
    return server;
}

void StopServer() {
    Xvfb& s = Server();
    if (s.pid <= 0) return;
    kill(s.pid, SIGTERM);
    waitpid(s.pid, nullptr, 0);
    s.pid = -1;
}

std::string FindXvfb() {
    const char* path = std::getenv("PATH");
    std::string dirs = path ? path : "/usr/bin:/bin";
    size_t start = 0;
    // The <= lets a trailing colon yield one last empty entry, which stands for the current
    // folder: "/a:" gives "/a" and then ".".
    while (start <= dirs.size()) {
        const size_t end = dirs.find(':', start);
        const std::string dir = dirs.substr(start, end == std::string::npos ? std::string::npos : end - start);
        const std::filesystem::path candidate = std::filesystem::path(dir.empty() ? "." : dir) / "Xvfb";
        if (access(candidate.c_str(), X_OK) == 0) return candidate.string();
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return {};
}

void StartServer(Xvfb& s) {
    const std::string program = FindXvfb();
    if (program.empty()) {
        s.problem = "no display and no Xvfb installed (scripts/setup installs it)";
        return;
    }
    int fds[2];
    if (pipe(fds) != 0) {
        s.problem = "no pipe for Xvfb";
        return;
    }
    const pid_t pid = fork();
    if (pid == 0) {
        // A test process that crashes takes its server with it.
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        close(fds[0]);
        const std::string fd = std::to_string(fds[1]);
        // The server's chatter is not the test's.
        if (FILE* devnull = std::freopen("/dev/null", "w", stderr)) (void)devnull;
        execl(program.c_str(), "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x720x24", "-nolisten", "tcp",
              "-noreset", static_cast<char*>(nullptr));
        _exit(127);
    }
    // Without this close, a server that died early would not show as end of file and the wait
    // would run to its timeout.
    close(fds[1]);
    // Xvfb writes the display number it took once it accepts clients.
    std::string number;
    pollfd p{fds[0], POLLIN, 0};
    // The 15 seconds apply to the wait for each byte, not to the whole number.
    while (poll(&p, 1, 15000) > 0) {
        char c = 0;
        if (read(fds[0], &c, 1) != 1 || c == '\n') break;
        number += c;
    }
    close(fds[0]);
    if (number.empty()) {
        s.problem = "Xvfb did not start";
        // After a failed fork pid is -1, and kill would take that as every process it may signal.
        if (pid > 0) {
            kill(pid, SIGTERM);
            waitpid(pid, nullptr, 0);
        }
        return;
    }
    s.pid = pid;
    s.display = ":" + number;
    std::atexit(StopServer);
}

}  // namespace

std::string TestDisplay(std::string& why) {
    if (const char* own = std::getenv("DISPLAY"); own && *own) return own;
    Xvfb& s = Server();
    if (!s.tried) {
        // Set before the attempt, so a failed start is not repeated and later calls report the
        // same problem.
        s.tried = true;
        StartServer(s);
    }
    why = s.problem;
    return s.display;
}

DisplayScope::DisplayScope(const std::string& display) {
    if (const char* old = std::getenv("DISPLAY")) {
        // Copied because setenv may invalidate the pointer getenv returned.
        previous_ = old;
        hadPrevious_ = true;
    }
    ::setenv("DISPLAY", display.c_str(), 1);
}

DisplayScope::~DisplayScope() {
    if (hadPrevious_) {
        ::setenv("DISPLAY", previous_.c_str(), 1);
    } else {
        ::unsetenv("DISPLAY");
    }
}

}  // namespace testing_support
