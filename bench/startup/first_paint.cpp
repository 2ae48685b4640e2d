// Starts a program and measures, from outside and without any help from it:
//   - the time from exec to the first frame of its document on the screen: the first moment its
//     window's content, read back from the X server, is no longer one plain colour, or with
//     --colour, the first moment it shows a patch of that colour (a read-out in it);
//   - the memory of the whole program once that frame is shown: the proportional set size
//     (PSS) of the process and every process it started (the web view's helpers), after a
//     settling time.
// Then it ends the program and prints one line per process of the tree, then the totals:
//   "process name=<comm> pss_kib=<KiB> anon_kib=<KiB> file_kib=<KiB> shmem_kib=<KiB>"
//   "window_ms=<ms> paint_ms=<ms> pss_kib=<KiB> processes=<n> own_kib=<KiB>"
// window_ms: when the window manager first listed the program's window, mapped. Anonymous,
// file-backed and shared-memory PSS add up to the process's PSS. own_kib is the tree's PSS as if
// nothing else ran: each resident page split only among the tree's own processes, so that
// libraries which other programs on the machine happen to map do not lower it (read from the
// page frame numbers in /proc/<pid>/pagemap, which only root may see; 0 for other users).
//
//   first_paint [--settle-ms N] [--timeout-ms N] [--colour RRGGBB] [--smaps-dir DIR]
//               -- <program> [args...]
//
// --smaps-dir keeps each process's /proc/<pid>/smaps there (as <comm>-<pid>.smaps), for a look
// at which mappings hold the memory.
//
// Needs a window manager that keeps _NET_CLIENT_LIST (openbox does).

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <signal.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

pid_t child = 0;  // its process group, once started

[[noreturn]] void fail(const std::string& message) {
    std::fprintf(stderr, "first_paint: %s\n", message.c_str());
    if (child > 0) kill(-child, SIGKILL);
    std::exit(2);
}

std::vector<unsigned long> windowList(Display* display, Window window, const char* property) {
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    std::vector<unsigned long> values;
    if (XGetWindowProperty(display, window, XInternAtom(display, property, False), 0, 4096, False,
                           AnyPropertyType, &type, &format, &count, &after, &data) == Success &&
        data && format == 32) {
        const auto* longs = reinterpret_cast<const unsigned long*>(data);
        values.assign(longs, longs + count);
    }
    if (data) XFree(data);
    return values;
}

// The program's top-level window once the window manager lists it and it is mapped.
std::optional<Window> programWindow(Display* display, pid_t pid) {
    for (unsigned long client :
         windowList(display, DefaultRootWindow(display), "_NET_CLIENT_LIST")) {
        const auto owner = windowList(display, client, "_NET_WM_PID");
        if (owner.empty() || static_cast<pid_t>(owner[0]) != pid) continue;
        XWindowAttributes attributes;
        if (XGetWindowAttributes(display, client, &attributes) &&
            attributes.map_state == IsViewable && attributes.width >= 100 &&
            attributes.height >= 100) {
            return client;
        }
    }
    return std::nullopt;
}

int ignoreErrors(Display*, XErrorEvent*) { return 0; }

// Sampled pixels of the wanted colour that make a patch of it: some 400 pixels on the screen,
// a fraction of one large glyph's strokes.
constexpr int kColourPatch = 100;

// Painted: more than half a percent of the pixels differ from the most common colour (a window
// that only shows its background, the toolkit's grey or the view's white, is one colour); or,
// when a colour is wanted, a patch of exactly that colour shows.
bool painted(Display* display, Window window, std::optional<unsigned long> wanted) {
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display, window, &attributes)) return false;
    XImage* image =
        XGetImage(display, window, 0, 0, attributes.width, attributes.height, AllPlanes, ZPixmap);
    if (!image) return false;
    std::unordered_map<unsigned long, int> counts;
    int total = 0;
    for (int y = 0; y < image->height; y += 2) {
        for (int x = 0; x < image->width; x += 2) {
            ++counts[XGetPixel(image, x, y)];
            ++total;
        }
    }
    XDestroyImage(image);
    if (wanted) return counts[*wanted] >= kColourPatch;
    int most = 0;
    for (const auto& [colour, count] : counts) most = std::max(most, count);
    return total > 0 && (total - most) * 200 > total;
}

std::vector<pid_t> processTree(pid_t root) {
    std::unordered_map<pid_t, std::vector<pid_t>> children;
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        const std::string name = entry.path().filename();
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        std::ifstream stat(entry.path() / "stat");
        std::string line;
        if (!std::getline(stat, line)) continue;
        // pid (comm) state ppid ...: the command may hold spaces and parentheses.
        const auto close = line.rfind(')');
        if (close == std::string::npos) continue;
        std::istringstream rest(line.substr(close + 2));
        char state = 0;
        pid_t parent = 0;
        rest >> state >> parent;
        children[parent].push_back(static_cast<pid_t>(std::stol(name)));
    }
    std::vector<pid_t> tree{root};
    for (std::size_t i = 0; i < tree.size(); ++i) {
        for (pid_t child : children[tree[i]]) tree.push_back(child);
    }
    return tree;
}

struct ProcessMemory {
    std::string name;
    long pss = 0;
    long anon = 0;
    long file = 0;
    long shmem = 0;
};

std::string commandName(pid_t pid) {
    std::ifstream comm("/proc/" + std::to_string(pid) + "/comm");
    std::string name;
    std::getline(comm, name);
    return name.empty() ? "?" : name;
}

ProcessMemory processMemory(pid_t pid) {
    ProcessMemory memory{commandName(pid)};
    const std::unordered_map<std::string, long*> wanted{{"Pss:", &memory.pss},
                                                        {"Pss_Anon:", &memory.anon},
                                                        {"Pss_File:", &memory.file},
                                                        {"Pss_Shmem:", &memory.shmem}};
    std::ifstream rollup("/proc/" + std::to_string(pid) + "/smaps_rollup");
    std::string key;
    while (rollup >> key) {
        if (const auto found = wanted.find(key); found != wanted.end()) rollup >> *found->second;
        rollup.ignore(1 << 12, '\n');
    }
    return memory;
}

// The page frames resident in a process, each once, sorted; nullopt when the kernel hides them.
std::optional<std::vector<std::uint64_t>> residentFrames(pid_t pid) {
    const long pageSize = sysconf(_SC_PAGESIZE);
    std::ifstream smaps("/proc/" + std::to_string(pid) + "/smaps");
    const std::string pagemapPath = "/proc/" + std::to_string(pid) + "/pagemap";
    const std::unique_ptr<std::FILE, int (*)(std::FILE*)> pagemap(
        std::fopen(pagemapPath.c_str(), "rb"), std::fclose);
    if (!pagemap) return std::nullopt;
    std::vector<std::uint64_t> frames;
    std::string line;
    unsigned long start = 0;
    unsigned long end = 0;
    while (std::getline(smaps, line)) {
        if (std::sscanf(line.c_str(), "%lx-%lx ", &start, &end) == 2) continue;
        long rss = 0;
        if (std::sscanf(line.c_str(), "Rss: %ld", &rss) != 1 || rss == 0) continue;
        // In slices: a sanitizer's shadow is one mapping of terabytes with a few pages resident.
        constexpr unsigned long kSlicePages = 1 << 16;
        std::vector<std::uint64_t> entries;
        for (unsigned long page = start / pageSize; page < end / pageSize; page += kSlicePages) {
            entries.resize(std::min(kSlicePages, end / pageSize - page));
            const auto offset = static_cast<off_t>(page * sizeof(std::uint64_t));
            const ssize_t read = pread(fileno(pagemap.get()), entries.data(),
                                       entries.size() * sizeof(std::uint64_t), offset);
            entries.resize(read > 0 ? static_cast<std::size_t>(read) / sizeof(std::uint64_t) : 0);
            for (std::uint64_t entry : entries) {
                const bool present = entry >> 63;
                const std::uint64_t frame = entry & ((std::uint64_t{1} << 55) - 1);
                if (present && frame == 0) return std::nullopt;
                if (present) frames.push_back(frame);
            }
            if (entries.empty()) break;
        }
    }
    std::sort(frames.begin(), frames.end());
    frames.erase(std::unique(frames.begin(), frames.end()), frames.end());
    return frames;
}

long ownPssKib(const std::vector<pid_t>& tree) {
    std::vector<std::vector<std::uint64_t>> framesOf;
    std::unordered_map<std::uint64_t, int> sharers;
    for (pid_t member : tree) {
        auto frames = residentFrames(member);
        if (!frames) return 0;
        for (std::uint64_t frame : *frames) ++sharers[frame];
        framesOf.push_back(std::move(*frames));
    }
    double kib = 0;
    const double pageKib = static_cast<double>(sysconf(_SC_PAGESIZE)) / 1024;
    for (const auto& frames : framesOf) {
        for (std::uint64_t frame : frames) kib += pageKib / sharers[frame];
    }
    return static_cast<long>(kib);
}

void keepSmaps(pid_t pid, const std::string& name, const std::filesystem::path& folder) {
    std::ifstream smaps("/proc/" + std::to_string(pid) + "/smaps", std::ios::binary);
    std::ofstream copy(folder / (name + "-" + std::to_string(pid) + ".smaps"), std::ios::binary);
    copy << smaps.rdbuf();
}

void askToClose(Display* display, Window window) {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(display, window, False, NoEventMask, &event);
    XFlush(display);
}

}  // namespace

int main(int argc, char** argv) {
    long settleMs = 2000;
    long timeoutMs = 30000;
    std::optional<std::filesystem::path> smapsDir;
    std::optional<unsigned long> colour;
    int first = 1;
    for (; first < argc; ++first) {
        const std::string arg = argv[first];
        if (arg == "--") {
            ++first;
            break;
        }
        if (arg == "--settle-ms" && first + 1 < argc) {
            settleMs = std::stol(argv[++first]);
        } else if (arg == "--timeout-ms" && first + 1 < argc) {
            timeoutMs = std::stol(argv[++first]);
        } else if (arg == "--colour" && first + 1 < argc) {
            // As a 24-bit TrueColor visual stores it: 0xRRGGBB.
            colour = std::stoul(argv[++first], nullptr, 16);
        } else if (arg == "--smaps-dir" && first + 1 < argc) {
            smapsDir = argv[++first];
        } else {
            fail("unknown argument " + arg);
        }
    }
    if (first >= argc) fail("usage: first_paint [--settle-ms N] [--timeout-ms N] -- program ...");

    Display* display = XOpenDisplay(nullptr);
    if (!display) fail("no display");
    XSetErrorHandler(ignoreErrors);  // the window may go away between two requests

    const auto start = Clock::now();
    const pid_t pid = fork();
    if (pid < 0) fail("fork failed");
    if (pid == 0) {
        setpgid(0, 0);
        execvp(argv[first], argv + first);
        std::perror("exec");
        _exit(127);
    }
    setpgid(pid, pid);
    child = pid;

    const auto deadline = start + std::chrono::milliseconds(timeoutMs);
    std::optional<Window> window;
    double windowMs = -1;
    double paintMs = -1;
    const auto since = [&start] {
        return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    };
    while (Clock::now() < deadline) {
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == pid) fail("the program ended before it painted");
        if (!window) {
            window = programWindow(display, pid);
            if (window) windowMs = since();
        }
        if (window && painted(display, *window, colour)) {
            paintMs = since();
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    if (paintMs < 0) fail(window ? "the window never painted" : "no window appeared");

    std::this_thread::sleep_for(std::chrono::milliseconds(settleMs));
    const std::vector<pid_t> tree = processTree(pid);
    std::vector<ProcessMemory> memories;
    long pss = 0;
    for (pid_t member : tree) {
        memories.push_back(processMemory(member));
        pss += memories.back().pss;
        if (smapsDir) keepSmaps(member, memories.back().name, *smapsDir);
    }
    const long ownPss = ownPssKib(tree);

    // Closed the way a user closes it, so its stored browsing data stays sound for the next
    // run; killed only if it does not end.
    askToClose(display, *window);
    const auto closeDeadline = Clock::now() + std::chrono::seconds(10);
    while (waitpid(pid, nullptr, WNOHANG) != pid) {
        if (Clock::now() > closeDeadline) {
            for (pid_t member : tree) kill(member, SIGKILL);
            waitpid(pid, nullptr, 0);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    XCloseDisplay(display);
    for (const auto& memory : memories) {
        std::printf("process name=%s pss_kib=%ld anon_kib=%ld file_kib=%ld shmem_kib=%ld\n",
                    memory.name.c_str(), memory.pss, memory.anon, memory.file, memory.shmem);
    }
    std::printf("window_ms=%.1f paint_ms=%.1f pss_kib=%ld processes=%zu own_kib=%ld\n", windowMs,
                paintMs, pss, tree.size(), ownPss);
    return 0;
}
