/*
 * Keeps a map from figure names to functions, filled by static BenchRegistration objects, and main
 * runs the named figures, or all of them in name order, reporting each failure on stderr while the
 * rest still run. The timing helpers take the median of wall-clock runs, and the memory helpers
 * read rusage or /proc/self/status. A figure that needs its own peak memory starts this executable
 * again through /proc/self/exe with an environment variable set; the parent either waits for it or
 * reads its standard output through a pipe. benchApplication makes the one QApplication when first
 * asked, and main deletes it before static objects are destroyed.
 */
#include "bench/Bench.h"

#include <QApplication>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <exception>
#include <map>
#include <stdexcept>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>
#include <vector>

#include "platform/Error.h"
#include "platform/Format.h"
#include "stats/AppState.h"

extern char** environ;

namespace {
// A function-local static, so registrations made by other files' static initializers find the map
// built whatever the order of initialization.
std::map<std::string, std::function<void()>>& registry() {
    static std::map<std::string, std::function<void()>> r;
    return r;
}
}  // namespace

BenchRegistration::BenchRegistration(const std::string& name, std::function<void()> run) {
    // A second registration under the same name replaces the first.
    registry()[name] = std::move(run);
}

double medianSeconds(int repeats, const std::function<void()>& fn, bool warmUp) {
    if (warmUp) fn();
    std::vector<double> times;
    for (int i = 0; i < repeats; ++i) {
        const auto t0 = std::chrono::steady_clock::now();
        fn();
        const auto t1 = std::chrono::steady_clock::now();
        times.push_back(std::chrono::duration<double>(t1 - t0).count());
    }
    // repeats must be at least one. With 5 sorted times index 2 is the middle one; with 4, index 2
    // is the upper of the middle pair.
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

std::string fixed(double value, int places) {
    // places 3 gives the mask "0.000"; places 0 or less gives "0", with no decimal point.
    return formatMask(value, places > 0 ? "0." + std::string(static_cast<std::size_t>(places), '0') : "0");
}

void printFigure(const std::string& name, const std::string& params, double seconds, const std::string& more) {
    std::printf("%s %s seconds=%s%s%s\n", name.c_str(), params.c_str(), fixed(seconds, 4).c_str(),
                more.empty() ? "" : " ", more.c_str());
    std::fflush(stdout);
}

double peakResidentMb() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return static_cast<double>(u.ru_maxrss) / 1024.0;  // ru_maxrss is in kilobytes on Linux
}

double ownPeakMb() {
    FILE* f = std::fopen("/proc/self/status", "r");
    if (f == nullptr) return peakResidentMb();
    char line[256];
    // -1 marks "no VmHWM line", so both an unreadable file and a missing line fall back to the
    // rusage figure.
    double kb = -1.0;
    while (std::fgets(line, sizeof line, f) != nullptr)
        if (std::sscanf(line, "VmHWM: %lf kB", &kb) == 1) break;
    std::fclose(f);
    return kb >= 0.0 ? kb / 1024.0 : peakResidentMb();
}

namespace {

// Starts the child; its standard output goes to `out` when that is a pipe's
// write end (-1: inherited).
bool spawnChild(const std::string& name, const std::string& variable, const std::string& value, int out, pid_t& pid) {
    std::vector<std::string> env;
    // rfind(prefix, 0) tests for a prefix: any existing setting of the variable is dropped, so the
    // child sees exactly the one value added below.
    for (char** e = environ; *e != nullptr; ++e)
        if (std::string(*e).rfind(variable + "=", 0) != 0) env.emplace_back(*e);
    env.push_back(variable + "=" + value);
    std::vector<char*> envp;
    // envp points into the strings held by env, so env must outlive the posix_spawn call.
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::string self = "/proc/self/exe", figure = name;
    // The figure name is the child's only argument, so its runFigures runs just that figure.
    char* argv[] = {self.data(), figure.data(), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (out >= 0) posix_spawn_file_actions_adddup2(&actions, out, 1);
    const int started = posix_spawn(&pid, "/proc/self/exe", &actions, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (started != 0) {
        std::fprintf(stderr, "%s: cannot start the measuring process\n", name.c_str());
        return false;
    }
    return true;
}

bool childSucceeded(const std::string& name, pid_t pid) {
    int status = 0;
    // A child killed by a signal counts as failed, as does a nonzero exit.
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "%s: the measuring process failed\n", name.c_str());
        return false;
    }
    return true;
}

}  // namespace

bool runInChild(const std::string& name, const std::string& variable, const std::string& value) {
    // Flushing first keeps the parent's buffered lines ahead of the child's on the shared standard
    // output.
    std::fflush(stdout);
    pid_t pid = 0;
    return spawnChild(name, variable, value, -1, pid) && childSucceeded(name, pid);
}

std::optional<std::string> childOutput(const std::string& name, const std::string& variable, const std::string& value) {
    int fds[2];
    // With O_CLOEXEC the child keeps neither pipe end after exec; the dup2 copy on descriptor 1
    // does not carry that flag and stays open.
    if (pipe2(fds, O_CLOEXEC) != 0) return std::nullopt;
    pid_t pid = 0;
    const bool started = spawnChild(name, variable, value, fds[1], pid);
    // The write end must be closed here, or read would never see end of file after the child
    // exits.
    close(fds[1]);
    std::string text;
    char buffer[4096];
    // Reading to end of file before waiting keeps a child whose output exceeds the pipe's buffer
    // from blocking forever.
    for (ssize_t got; started && (got = read(fds[0], buffer, sizeof buffer)) > 0;)
        text.append(buffer, static_cast<std::size_t>(got));
    close(fds[0]);
    // Output from a child that failed is dropped.
    if (!started || !childSucceeded(name, pid)) return std::nullopt;
    return text;
}

bool runFigure(const std::string& name) {
    auto& r = registry();
    const auto it = r.find(name);
    if (it == r.end()) return false;
    it->second();
    return true;
}

namespace {

// Why a figure stopped, as its line says it.
std::string reasonOf(std::exception_ptr failure) {
    try {
        // Catch clauses are tried in order, so an AppError is reported with its number and source
        // before the generic case.
        std::rethrow_exception(std::move(failure));
    } catch (const AppError& e) {
        return e.description() + " (error " + std::to_string(e.number()) +
               (e.source().empty() ? std::string() : ", " + e.source()) + ")";
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return "an exception that is not a std::exception";
    }
}

// Runs one figure; a figure that throws says so in a line of its own, and
// the figures after it still run.
bool runReporting(const std::string& name, const std::function<void()>& run) {
    try {
        run();
        return true;
    } catch (...) {
        const std::string reason = reasonOf(std::current_exception());
        // Flushing first puts the figure's lines printed so far ahead of the failure message.
        std::fflush(stdout);
        std::fprintf(stderr, "%s failed: %s\n", name.c_str(), reason.c_str());
        return false;
    }
}

// 0 when every figure ran, 1 when one failed, 2 for a name that is none.
int runFigures(int argc, char** argv) {
    auto& r = registry();
    int status = 0;
    // With no names, map iteration order gives the figures in name order.
    if (argc == 1) {
        for (auto& [name, run] : r)
            if (!runReporting(name, run)) status = 1;
        return status;
    }
    for (int i = 1; i < argc; ++i) {
        auto it = r.find(argv[i]);
        if (it == r.end()) {
            std::fprintf(stderr, "unknown benchmark: %s\n", argv[i]);
            // Figures named earlier on the command line have already run by this point.
            return 2;
        }
        if (!runReporting(it->first, it->second)) status = 1;
    }
    return status;
}

}  // namespace

// Usage: korvane-bench [NAME...]  (no names: every figure, in name order).
// Exits with 1 when a figure failed, after running the others.
int main(int argc, char** argv) {
    const int status = runFigures(argc, argv);
    // The application ends before the static objects do: Qt's list of input
    // devices, made once a window showed a cursor, is gone by then.
    delete QCoreApplication::instance();
    return status;
}

QApplication& benchApplication() {
    if (auto* app = qobject_cast<QApplication*>(QCoreApplication::instance())) return *app;
    // The last argument 0 keeps a platform already set in the environment.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    // Static storage, because QApplication keeps references to argc and argv, and these must
    // outlive it.
    static int argc = 1;
    static char name[] = "korvane-bench";
    static char* argv[] = {name, nullptr};
    // Left on the heap; main deletes it.
    return *new QApplication(argc, argv);
}

void loadScatteredPoints(AppState& s, int n) {
    // The arrays are indexed from 1 with slot 0 unused, hence n + 1 entries.
    const auto size = static_cast<std::size_t>(n) + 1;
    s.points.pointCount = n;
    s.area.centroidTable.assign(size, CentroidRecord{});
    for (DoubleArray* a : {&s.retro.population, &s.retro.observed, &s.retro.expected, &s.retro.expectedShare})
        a->assign(size, 0.0);
    double P = 0.0, T = 0.0;
    for (int i = 1; i <= n; ++i) {
        const auto k = static_cast<std::size_t>(i);
        // Fractional parts of multiples of these constants spread the points over a 1000 x 1000
        // square.
        const double x = std::fmod(i * 0.6180339887, 1.0) * 1000.0, y = std::fmod(i * 0.7548776662, 1.0) * 1000.0;
        s.area.centroidTable[k] = CentroidRecord{"P" + std::to_string(i), x, y};
        s.retro.population[k] = 500.0 + 37.0 * (i % 29);
        // Population runs from 500 to 1536; for 1536, floor(6.144) gives 6 cases, and points with
        // x and y both below 200 get 5 more.
        s.retro.observed[k] = std::floor(s.retro.population[k] * 0.004) + ((x < 200 && y < 200) ? 5.0 : 0.0);
        P += s.retro.population[k];
        T += s.retro.observed[k];
    }
    for (std::size_t k = 1; k < size; ++k) {
        // Expected counts are the total cases scaled by each point's population share, so they sum
        // to T.
        s.retro.expected[k] = T / P * s.retro.population[k];
        s.retro.expectedShare[k] = s.retro.population[k] / P;
    }
    s.retro.totalCases = T;
    s.shared.pointDataMode = true;
    s.shared.polygonDataMode = false;
}
