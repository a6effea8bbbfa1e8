// The client in a window on a virtual display, played by mouse and keyboard as a person
// plays it: Xvfb of its own, the stand-in server, `pairtable --window --print-targets`
// (which prints where the buttons, fields and a pair of models are), xdotool for the
// pointer and the keys, and a picture of the window (libX11) after each step, checked for
// the change the step should make. With a server that refuses the connection, the login dialog's
// 退出 is clicked. Without a display that can start it skips, saying why.
// PAIRTABLE_WINDOW_PICTURES=1 keeps the pictures (PNG) beside the run's logs in the build folder.
#include <gtest/gtest.h>
// After gtest: X11's macros (None, Bool) would clash with its names.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using std::chrono::seconds;

// Waits up to `bound` for the child to end; its wait status, or none.
std::optional<int> WaitEnd(pid_t pid, std::chrono::milliseconds bound) {
    const int pidfd = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
    if (pidfd < 0) return std::nullopt;
    pollfd p{pidfd, POLLIN, 0};
    const int ready = poll(&p, 1, static_cast<int>(bound.count()));
    close(pidfd);
    int status = 0;
    if (ready != 1 || waitpid(pid, &status, 0) != pid) return std::nullopt;
    return status;
}

// A child process whose output (stdout and stderr) is kept as lines and written to a log.
class Process {
public:
    Process() = default;
    Process(const Process&) = delete;
    Process& operator=(const Process&) = delete;
    ~Process() {
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        if (reader_.joinable()) reader_.join();
    }

    // False when the program could not be started. `keep` is a descriptor the child keeps.
    bool Start(const std::vector<std::string>& argv, const std::map<std::string, std::string>& env,
               const fs::path& log, int keep = -1) {
        int fds[2];
        if (pipe2(fds, O_CLOEXEC) != 0) return false;
        if (keep >= 0) fcntl(keep, F_SETFD, 0);  // kept open across exec
        std::vector<std::string> envText;
        for (char** e = environ; *e; ++e) {
            std::string entry = *e;
            if (!env.count(entry.substr(0, entry.find('=')))) envText.push_back(entry);
        }
        for (const auto& [k, v] : env) envText.push_back(k + "=" + v);
        std::vector<char*> args, envs;
        for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        for (auto& e : envText) envs.push_back(e.data());
        envs.push_back(nullptr);
        // A status pipe tells whether the exec happened; the child dies with the test.
        int status[2];
        if (pipe2(status, O_CLOEXEC) != 0) return false;
        pid_ = fork();
        if (pid_ == 0) {
            prctl(PR_SET_PDEATHSIG, SIGKILL);
            dup2(fds[1], STDOUT_FILENO);
            dup2(fds[1], STDERR_FILENO);
            execvpe(args[0], args.data(), envs.data());
            const char failed = 1;
            (void)!write(status[1], &failed, 1);
            _exit(127);
        }
        close(fds[1]);
        close(status[1]);
        char failed = 0;
        const bool execFailed = pid_ < 0 || read(status[0], &failed, 1) == 1;
        close(status[0]);
        if (keep >= 0) fcntl(keep, F_SETFD, FD_CLOEXEC);
        if (execFailed) {
            close(fds[0]);
            if (pid_ > 0) waitpid(pid_, nullptr, 0);
            pid_ = -1;
            return false;
        }
        reader_ = std::thread([this, fd = fds[0], log] { Read(fd, log); });
        return true;
    }

    pid_t pid() const { return pid_; }

    // Waits up to `bound` until `done` holds for the lines so far (false once the output ended).
    bool WaitUntil(const std::function<bool(const std::vector<std::string>&)>& done, std::chrono::milliseconds bound) {
        std::unique_lock lock(mutex_);
        bool ok = false;
        changed_.wait_for(lock, bound, [&] { return (ok = done(lines_)) || ended_; });
        return ok;
    }
    // The first line from `from` on that `match` accepts, waiting up to `bound`; its index.
    std::optional<size_t> WaitLine(const std::function<bool(const std::string&)>& match, size_t from,
                                   std::chrono::milliseconds bound) {
        std::optional<size_t> found;
        WaitUntil(
            [&](const std::vector<std::string>& lines) {
                for (size_t i = from; i < lines.size(); ++i)
                    if (match(lines[i])) {
                        found = i;
                        return true;
                    }
                return false;
            },
            bound);
        return found;
    }
    std::string Line(size_t i) {
        std::lock_guard lock(mutex_);
        return i < lines_.size() ? lines_[i] : std::string();
    }
    size_t LineCount() {
        std::lock_guard lock(mutex_);
        return lines_.size();
    }
    // The last line starting with `prefix`, empty when none came.
    std::string Last(const std::string& prefix) {
        std::lock_guard lock(mutex_);
        for (auto it = lines_.rbegin(); it != lines_.rend(); ++it)
            if (it->rfind(prefix, 0) == 0) return *it;
        return {};
    }
    std::string Tail(size_t n) {
        std::lock_guard lock(mutex_);
        std::string out;
        for (size_t i = lines_.size() > n ? lines_.size() - n : 0; i < lines_.size(); ++i) out += lines_[i] + "\n";
        return out;
    }

    // Waits up to `bound` for the end; the wait status, or none.
    std::optional<int> Wait(std::chrono::milliseconds bound) {
        if (pid_ <= 0) return std::nullopt;
        auto status = WaitEnd(pid_, bound);
        if (status) pid_ = -1;
        return status;
    }
    // Sends `sig` and waits up to `bound` for the end; the wait status, or none.
    std::optional<int> Stop(int sig, std::chrono::milliseconds bound) {
        if (pid_ <= 0) return std::nullopt;
        kill(pid_, sig);
        auto status = WaitEnd(pid_, bound);
        if (status) pid_ = -1;
        return status;
    }

private:
    void Read(int fd, fs::path log) {
        std::ofstream out(log);
        std::string partial;
        char buf[8192];
        for (;;) {
            const ssize_t n = read(fd, buf, sizeof buf);
            if (n <= 0) break;
            out.write(buf, n);
            out.flush();
            partial.append(buf, static_cast<size_t>(n));
            std::vector<std::string> got;
            for (size_t nl; (nl = partial.find('\n')) != std::string::npos; partial.erase(0, nl + 1))
                got.push_back(partial.substr(0, nl));
            if (got.empty()) continue;
            std::lock_guard lock(mutex_);
            lines_.insert(lines_.end(), got.begin(), got.end());
            changed_.notify_all();
        }
        close(fd);
        std::lock_guard lock(mutex_);
        ended_ = true;
        changed_.notify_all();
    }

    pid_t pid_ = -1;
    std::thread reader_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<std::string> lines_;
    bool ended_ = false;
};

// Runs a short tool to its end (at most `bound`); its output, or none when it failed.
std::optional<std::string> RunTool(const std::vector<std::string>& argv, const std::map<std::string, std::string>& env,
                               const fs::path& log, std::chrono::milliseconds bound = std::chrono::seconds(20)) {
    Process p;
    if (!p.Start(argv, env, log)) return std::nullopt;
    auto status = p.Wait(bound);
    if (!status || !WIFEXITED(*status) || WEXITSTATUS(*status) != 0) return std::nullopt;
    p.WaitLine([](const std::string&) { return false; }, 0, std::chrono::milliseconds(2000));  // its output's end
    std::string text;
    for (size_t i = 0; i < p.LineCount(); ++i) text += p.Line(i) + "\n";
    return text;
}

struct Picture {
    int width = 0, height = 0;
    std::vector<unsigned char> rgb;
    float Luminance(int x, int y) const {
        const unsigned char* p = &rgb[(static_cast<size_t>(y) * width + x) * 3];
        return (0.2126f * p[0] + 0.7152f * p[1] + 0.0722f * p[2]) / 255.0f;
    }
};

// The share of pixels (inside the rect, window pixels) that differ clearly between two pictures.
double Changed(const Picture& a, const Picture& b, int x0 = 0, int y0 = 0, int x1 = -1, int y1 = -1) {
    if (a.width != b.width || a.height != b.height) return 1;
    if (x1 < 0) x1 = a.width;
    if (y1 < 0) y1 = a.height;
    x0 = std::clamp(x0, 0, a.width), x1 = std::clamp(x1, 0, a.width);
    y0 = std::clamp(y0, 0, a.height), y1 = std::clamp(y1, 0, a.height);
    long differ = 0, all = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            const size_t i = (static_cast<size_t>(y) * a.width + x) * 3;
            int d = 0;
            for (int c = 0; c < 3; ++c) d = std::max(d, std::abs(int(a.rgb[i + c]) - int(b.rgb[i + c])));
            differ += d > 40;
            ++all;
        }
    return all ? static_cast<double>(differ) / static_cast<double>(all) : 0;
}

class WindowMouseTest : public ::testing::Test {
protected:
    void SetUp() override {
        work_ = fs::path(PAIRTABLE_WINDOW_TEST_DIR) / ("run-" + std::to_string(getpid()));
        fs::remove_all(work_);
        fs::create_directories(work_ / "data");
        keepPictures_ = std::getenv("PAIRTABLE_WINDOW_PICTURES") != nullptr;
    }
    void TearDown() override {
        if (display_) XCloseDisplay(display_);
        // A passing run without pictures leaves nothing behind; a failing one keeps its logs.
        if (!HasFailure() && !keepPictures_) {
            for (Process* p : {&client_, &server_, &xvfb_}) p->Stop(SIGKILL, std::chrono::milliseconds(5000));
            std::error_code ec;
            fs::remove_all(work_, ec);
        }
    }

    // Xvfb on a display number it picks itself (-displayfd); false when none can start.
    bool StartDisplay(std::string& why) {
        int fds[2];
        if (pipe2(fds, O_CLOEXEC) != 0) {
            why = "no pipe";
            return false;
        }
        const bool started = xvfb_.Start({"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0", "640x900x24",
                                          "-nolisten", "tcp", "-noreset"},
                                         {}, work_ / "xvfb.log", fds[1]);
        close(fds[1]);
        if (!started) {
            close(fds[0]);
            why = "Xvfb cannot be started (Debian: xvfb)";
            return false;
        }
        std::string number;
        const auto until = Clock::now() + seconds(30);
        while (number.find('\n') == std::string::npos && Clock::now() < until) {
            pollfd p{fds[0], POLLIN, 0};
            if (poll(&p, 1, 500) <= 0) continue;
            char buf[32];
            const ssize_t n = read(fds[0], buf, sizeof buf);
            if (n <= 0) break;
            number.append(buf, static_cast<size_t>(n));
        }
        close(fds[0]);
        if (number.find('\n') == std::string::npos) {
            why = "Xvfb gave no display number: " + xvfb_.Tail(5);
            return false;
        }
        displayName_ = ":" + number.substr(0, number.find('\n'));
        display_ = XOpenDisplay(displayName_.c_str());
        if (!display_) {
            why = "display " + displayName_ + " cannot be opened";
            return false;
        }
        return true;
    }

    std::map<std::string, std::string> Env() const {
        return {{"DISPLAY", displayName_},
                {"PAIRTABLE_PACKAGE_DIR", PAIRTABLE_PACKAGE_DIR},
                {"SDL_AUDIODRIVER", "dummy"},
                // Leaks are reported, not aborted on: the test reads the report.
                {"ASAN_OPTIONS", std::string(std::getenv("ASAN_OPTIONS") ? std::getenv("ASAN_OPTIONS") : "") +
                                     ":abort_on_error=0"},
                {"LSAN_OPTIONS", "suppressions=" PAIRTABLE_LSAN_SUPPRESSIONS}};
    }

    std::optional<std::string> Tool(const std::vector<std::string>& argv) {
        return RunTool(argv, Env(), work_ / "tool.log");
    }

    // The window's place and size on the display, read from the display.
    bool ReadGeometry() {
        auto found = Tool({"xdotool", "search", "--sync", "--onlyvisible", "--pid", std::to_string(client_.pid())});
        if (!found || found->empty()) return false;
        window_ = found->substr(0, found->find('\n'));
        auto shell = Tool({"xdotool", "getwindowgeometry", "--shell", window_});
        if (!shell) return false;
        std::istringstream in(*shell);
        std::map<std::string, int> v;
        for (std::string line; std::getline(in, line);)
            if (auto eq = line.find('='); eq != std::string::npos) v[line.substr(0, eq)] = std::atoi(line.c_str() + eq + 1);
        winX_ = v["X"], winY_ = v["Y"], winW_ = v["WIDTH"], winH_ = v["HEIGHT"];
        return winW_ > 0 && winH_ > 0;
    }

    // The engine's screen point (origin bottom left) as a display point.
    std::pair<int, int> ToDisplay(float x, float y) const {
        return {winX_ + static_cast<int>(std::lround(x * winW_ / screenW_)),
                winY_ + static_cast<int>(std::lround((screenH_ - y) * winH_ / screenH_))};
    }
    // And as a window pixel.
    std::pair<int, int> ToWindow(float x, float y) const {
        auto [dx, dy] = ToDisplay(x, y);
        return {dx - winX_, dy - winY_};
    }

    Picture Take(const std::string& name) {
        Picture pic;
        XImage* image = XGetImage(display_, DefaultRootWindow(display_), winX_, winY_, static_cast<unsigned>(winW_),
                                  static_cast<unsigned>(winH_), AllPlanes, ZPixmap);
        if (!image) return pic;
        pic.width = winW_, pic.height = winH_;
        pic.rgb.resize(static_cast<size_t>(winW_) * winH_ * 3);
        for (int y = 0; y < winH_; ++y)
            for (int x = 0; x < winW_; ++x) {
                const unsigned long px = XGetPixel(image, x, y);
                unsigned char* out = &pic.rgb[(static_cast<size_t>(y) * winW_ + x) * 3];
                out[0] = static_cast<unsigned char>((px & image->red_mask) >> 16);
                out[1] = static_cast<unsigned char>((px & image->green_mask) >> 8);
                out[2] = static_cast<unsigned char>(px & image->blue_mask);
            }
        XDestroyImage(image);
        if (keepPictures_) {
            const fs::path file = work_ / (std::to_string(++pictures_) + "-" + name + ".png");
            stbi_write_png(file.c_str(), pic.width, pic.height, 3, pic.rgb.data(), pic.width * 3);
        }
        return pic;
    }

    // The screen point of a widget by name in the newest widget list (the last of that name:
    // the screen on top), waiting up to `bound` for it to be listed.
    static std::optional<std::pair<float, float>> Find(const std::vector<std::string>& lines, const std::string& name) {
        const std::string key = " " + name + "@";
        for (auto it = lines.rbegin(); it != lines.rend(); ++it) {
            if (it->rfind("targets: widgets", 0) != 0) continue;
            const size_t p = it->rfind(key);
            float x = 0, y = 0;
            if (p == std::string::npos || std::sscanf(it->c_str() + p + key.size(), "%f,%f", &x, &y) != 2)
                return std::nullopt;
            return std::pair{x, y};
        }
        return std::nullopt;
    }
    std::optional<std::pair<float, float>> Widget(const std::string& name, seconds bound = seconds(60)) {
        std::optional<std::pair<float, float>> at;
        client_.WaitUntil([&](const std::vector<std::string>& lines) { return (at = Find(lines, name)).has_value(); },
                          bound);
        return at;
    }
    // A widget no longer listed (its screen closed), waiting up to `bound`.
    bool Gone(const std::string& name, seconds bound = seconds(60)) {
        return client_.WaitUntil([&](const std::vector<std::string>& lines) { return !Find(lines, name); }, bound);
    }

    bool MoveTo(float x, float y) {
        auto [dx, dy] = ToDisplay(x, y);
        return Tool({"xdotool", "mousemove", "--sync", std::to_string(dx), std::to_string(dy)}).has_value();
    }
    bool Click(const std::string& name) {
        auto at = Widget(name);
        if (!at) return false;
        return MoveTo(at->first, at->second) && Tool({"xdotool", "click", "1"}).has_value();
    }
    // Waits for a line ending in `text` after line `from` (the boot's lines start with their frame).
    bool Saw(const std::string& text, size_t from = 0, seconds bound = seconds(60)) {
        return client_
            .WaitLine([&](const std::string& l) { return l.size() >= text.size() && l.ends_with(text) &&
                                                         (l.size() == text.size() || l[l.size() - text.size() - 1] == ' '); },
                      from, bound)
            .has_value();
    }

    // The client in a window against the server at `url`, once it has said how big its
    // screen is and its window is found; false (and why) otherwise.
    bool StartClient(const std::string& url, std::string& why) {
        if (!client_.Start({PAIRTABLE_CLIENT_PROGRAM, "--window", "--print-targets", "--server", url, "--data",
                            (work_ / "data").string()},
                           Env(), work_ / "client.log")) {
            why = "the client cannot be started";
            return false;
        }
        auto screen = client_.WaitLine([](const std::string& l) { return l.rfind("targets: screen ", 0) == 0; }, 0,
                                       seconds(120));
        if (!screen || std::sscanf(client_.Line(*screen).c_str(), "targets: screen %f %f", &screenW_, &screenH_) != 2) {
            why = "the client named no screen size:\n" + client_.Tail(20);
            return false;
        }
        if (!ReadGeometry()) {
            why = "the client's window was not found on " + displayName_;
            return false;
        }
        return true;
    }

    // The end of a client that quit by itself: a sanitizer build reports what the unloaded GL
    // driver kept (and so ends with a failure status); nothing else may fail.
    void ExpectCleanEnd(const std::optional<int>& status) {
        ASSERT_TRUE(status) << "the client did not end";
        ASSERT_TRUE(WIFEXITED(*status)) << "ended by signal " << (WIFSIGNALED(*status) ? WTERMSIG(*status) : 0);
        EXPECT_EQ(LeaksOfItsOwn(), "") << "the client's own leaks";
        if (WEXITSTATUS(*status) != 0) {
            EXPECT_NE(ClientLog().find("ERROR: LeakSanitizer"), std::string::npos) << "exit status " << WEXITSTATUS(*status);
        }
    }

    std::string ClientLog() const {
        std::ifstream in(work_ / "client.log");
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    // The leak records of a sanitizer build that name a place of their own: Mesa unloads its
    // driver before the leak check, so what the driver kept shows only unknown modules
    // (named X11 and GL libraries are suppressed by the suppressions file).
    std::string LeaksOfItsOwn() const {
        std::istringstream in(ClientLog());
        std::string own, record;
        bool named = false;
        auto close = [&] {
            if (named) own += record;
            record.clear();
            named = false;
        };
        for (std::string line; std::getline(in, line);) {
            if (line.find("leak of ") != std::string::npos) {
                close();
                record = line + "\n";
            } else if (!record.empty() && line.rfind("    #", 0) == 0) {
                record += line + "\n";
                const bool allocator = line.find("__interceptor_") != std::string::npos ||
                                       line.find("asan_malloc") != std::string::npos;
                if (!allocator && line.find("(<unknown module>)") == std::string::npos) named = true;
            } else if (!record.empty() && line.empty()) {
                close();
            }
        }
        close();
        return own;
    }

    fs::path work_;
    bool keepPictures_ = false;
    int pictures_ = 0;
    Process xvfb_, server_, client_;
    std::string displayName_, window_;
    Display* display_ = nullptr;
    int winX_ = 0, winY_ = 0, winW_ = 0, winH_ = 0;
    float screenW_ = 1, screenH_ = 1;
};

TEST_F(WindowMouseTest, APersonPlaysFromTheMainMenuByMouseAndTheSaveSurvivesTheStop) {
    const auto started = Clock::now();
    std::string why;
    if (!StartDisplay(why)) GTEST_SKIP() << "no virtual display: " << why;

    ASSERT_TRUE(server_.Start({PAIRTABLE_SERVER_PROGRAM, "--port", "0", "--db", (work_ / "server.db").string()},
                              {{"PAIRTABLE_PACKAGE_DIR", PAIRTABLE_PACKAGE_DIR}}, work_ / "server.log"));
    auto listening = server_.WaitLine(
        [](const std::string& l) { return l.rfind("pairtable-server listening on 127.0.0.1:", 0) == 0; }, 0, seconds(60));
    ASSERT_TRUE(listening) << server_.Tail(10);
    const std::string url =
        "http://127.0.0.1:" + server_.Line(*listening).substr(std::string("pairtable-server listening on 127.0.0.1:").size());

    ASSERT_TRUE(StartClient(url, why)) << why;
    std::printf("window %s at %d,%d, %dx%d on %s; the game's screen %.0fx%.0f\n", window_.c_str(), winX_, winY_, winW_,
                winH_, displayName_.c_str(), screenW_, screenH_);

    // The main menu, once the boot is over and its play button can be pressed.
    ASSERT_TRUE(Saw("state: MAIN_STATE", 0, seconds(240))) << client_.Tail(30);
    ASSERT_TRUE(Widget("SettingBtn", seconds(120))) << client_.Tail(10);
    const Picture menu = Take("menu");

    // The duel's entry, and its `<` back to the menu (no other screen, no empty one).
    ASSERT_TRUE(Click("pvpPlayBtn")) << client_.Tail(5);
    ASSERT_TRUE(Widget("Playbtn")) << "no duel entry";
    EXPECT_GT(Changed(menu, Take("duel-entry")), 0.1) << "the duel entry changed too little of the window";
    ASSERT_TRUE(Click("CloseBtn"));
    ASSERT_TRUE(Gone("Playbtn")) << "the duel entry stayed";
    ASSERT_TRUE(Widget("pvpPlayBtn")) << "the menu did not come back";
    EXPECT_LT(Changed(menu, Take("duel-entry-back")), 0.1) << "the menu is not back";

    // Three menu screens, each opened and closed by its buttons.
    struct Screen {
        const char* open;
        const char* close;
    } screens[] = {{"RankBtn", "CloseBtn"}, {"segmentBtn", "CloseBtn"}, {"SettingBtn", "CloseBtn"}};
    for (const Screen& s : screens) {
        ASSERT_TRUE(Click(s.open)) << s.open << "\n" << client_.Tail(5);
        ASSERT_TRUE(Widget(s.close)) << s.open << " opened no screen with " << s.close;
        const Picture open = Take(std::string(s.open) + "-open");
        EXPECT_GT(Changed(menu, open), 0.1) << s.open << " changed too little of the window";
        if (std::string(s.open) == "SettingBtn") break;  // the gift code is typed on it
        ASSERT_TRUE(Click(s.close));
        ASSERT_TRUE(Gone(s.close)) << s.open << " did not close";
        ASSERT_TRUE(Widget(s.open));
        EXPECT_LT(Changed(menu, Take(std::string(s.open) + "-closed")), 0.1) << s.open << ": the menu is not back";
    }

    // The gift code: its box, the code typed on the keyboard, then redeemed.
    ASSERT_TRUE(Click("CdkUseBtn"));
    auto box = Widget("CdkInput");
    ASSERT_TRUE(box);
    auto [bx, by] = ToWindow(box->first, box->second);
    const int halfW = winW_ * 200 / 720, halfH = winH_ * 25 / 1280;  // inside the 440 x 76 box
    auto darkIn = [&](const Picture& p) {
        int n = 0;
        for (int y = by - halfH; y <= by + halfH; ++y)
            for (int x = bx - halfW; x <= bx + halfW; ++x) n += p.Luminance(x, y) < 0.35f;
        return n;
    };
    ASSERT_TRUE(MoveTo(box->first, box->second) && Tool({"xdotool", "click", "1"}));
    const Picture empty = Take("gift-code-empty");
    ASSERT_TRUE(Tool({"xdotool", "type", "--delay", "30", "PAIRTABLE"}));
    // Typed text shows as dark pixels in the white box (the placeholder is a light grey).
    Picture typed;
    const auto until = Clock::now() + seconds(30);
    do typed = Take("gift-code-typed");
    while (darkIn(typed) < darkIn(empty) + 150 && Clock::now() < until);
    EXPECT_GT(darkIn(typed), darkIn(empty) + 150) << "the typed code's pixels are not in the box";
    ASSERT_TRUE(Click("RedemptionBtn"));
    ASSERT_TRUE(Gone("RedemptionBtn")) << "the code panel did not close after a good code";

    // Back to the menu, then a match: the play button and the level-start popup's.
    for (const char* closeIt : {"ConfirmBtn", "CloseBtn"}) {
        if (Widget(closeIt, seconds(10))) {
            ASSERT_TRUE(Click(closeIt));
            ASSERT_TRUE(Gone(closeIt, seconds(30)) || std::string(closeIt) == "CloseBtn");
        }
    }
    ASSERT_TRUE(Click("PlayBtn")) << client_.Tail(5);
    ASSERT_TRUE(Widget("CloseBtn")) << "no level-start popup";
    ASSERT_TRUE(Click("PlayBtn"));
    ASSERT_TRUE(Saw("state: GAME_STATE", 0, seconds(120))) << client_.Tail(10);
    auto pairLine = client_.WaitLine([](const std::string& l) { return l.rfind("targets: pair ", 0) == 0; }, 0, seconds(120));
    ASSERT_TRUE(pairLine) << client_.Tail(10);
    const Picture match = Take("match");
    EXPECT_GT(Changed(menu, match), 0.3);

    // Two identical models dragged into the door, each in small steps.
    const size_t scoreFrom = client_.LineCount();
    for (int model = 0; model < 2; ++model) {
        float a[2], b[2], door[2];
        // The newest pair (after the first drag: the partner of the model in the door). A
        // model still rolling may have left the point named a few frames ago: as a person
        // would, press again where it is named now.
        bool held = false;
        for (int attempt = 0; attempt < 4 && !held; ++attempt) {
            const std::string line = client_.Last("targets: pair ");
            ASSERT_EQ(std::sscanf(line.c_str(), "targets: pair %f,%f %f,%f door %f,%f", &a[0], &a[1], &b[0], &b[1],
                                  &door[0], &door[1]),
                      6)
                << line;
            ASSERT_TRUE(MoveTo(a[0], a[1]));
            const size_t pressed = client_.LineCount();
            ASSERT_TRUE(Tool({"xdotool", "mousedown", "1"}));
            held = client_.WaitLine([](const std::string& l) { return l.rfind("targets: holding ", 0) == 0; }, pressed,
                                    seconds(10))
                       .has_value();
            if (!held) {
                ASSERT_TRUE(Tool({"xdotool", "mouseup", "1"}));
            }
        }
        ASSERT_TRUE(held) << "model " << model << " was not picked up\n" << client_.Tail(10);
        const float* from = a;
        const int steps = 24;
        const size_t moved = client_.LineCount();
        for (int i = 1; i <= steps; ++i)
            ASSERT_TRUE(MoveTo(from[0] + (door[0] - from[0]) * i / steps, from[1] + (door[1] - from[1]) * i / steps));
        // As a person watches the model follow the finger: let go once a frame has put it over
        // the door (a slow frame may still hold it a few steps back).
        const float doorX = door[0], doorY = door[1];
        auto overDoor = [doorX, doorY](const std::string& l) {
            float x, y;
            return std::sscanf(l.c_str(), "targets: holding %f,%f", &x, &y) == 2 && std::fabs(x - doorX) <= 3 &&
                   std::fabs(y - doorY) <= 3;
        };
        ASSERT_TRUE(client_.WaitLine(overDoor, moved, seconds(30))) << "the held model did not reach the door\n"
                                                                   << client_.Tail(10);
        const size_t released = client_.LineCount();
        ASSERT_TRUE(Tool({"xdotool", "mouseup", "1"}));
        ASSERT_TRUE(Saw("targets: not holding", released, seconds(30)));
        // The partner of the model in the door: a pair line naming one point twice.
        auto partner = [](const std::string& l) {
            char first[32], second[32];
            return std::sscanf(l.c_str(), "targets: pair %31s %31s", first, second) == 2 &&
                   std::string(first) == second;
        };
        if (model == 0) {
            ASSERT_TRUE(client_.WaitLine(partner, released, seconds(30))) << "no partner named for the model in the door";
        }
    }
    auto scored = client_.WaitLine(
        [](const std::string& l) { return l.rfind("targets: score ", 0) == 0 && l != "targets: score 0"; }, scoreFrom,
        seconds(60));
    EXPECT_TRUE(scored) << "the pair in the door did not score\n" << client_.Tail(20);
    const Picture fused = Take("pair-fused");
    EXPECT_GT(Changed(match, fused), 0.002);

    // Pause and resume.
    ASSERT_TRUE(Click("StopBtn"));
    ASSERT_TRUE(Widget("GiveUpBtn")) << "no pause popup";
    const Picture paused = Take("paused");
    EXPECT_GT(Changed(fused, paused), 0.2) << "the pause popup changed too little";
    ASSERT_TRUE(Click("CloseBtn"));
    ASSERT_TRUE(Gone("GiveUpBtn")) << "the pause popup stayed";
    ASSERT_TRUE(Widget("StopBtn"));
    const Picture resumed = Take("resumed");
    EXPECT_LT(Changed(fused, resumed), Changed(fused, paused)) << "the match is not back";

    // SIGTERM ends the client through its quit, which saves.
    const fs::path prefs = work_ / "data" / "prefs.json";
    const auto before = fs::exists(prefs) ? fs::last_write_time(prefs) : fs::file_time_type::min();
    auto status = client_.Stop(SIGTERM, std::chrono::milliseconds(10000));
    ASSERT_TRUE(status) << "the client still runs 10 s after SIGTERM";
    ExpectCleanEnd(status);
    ASSERT_TRUE(fs::exists(prefs));
    EXPECT_GT(fs::last_write_time(prefs), before) << "the stop saved nothing";
    std::ifstream saved(prefs);
    const std::string text((std::istreambuf_iterator<char>(saved)), std::istreambuf_iterator<char>());
    // The game's save record: a packed (gzip, base64) text among the strings.
    EXPECT_NE(text.find("\": \"H4sI"), std::string::npos) << "the store holds no save record:\n" << text;
    std::printf("window test: %lld s\n",
                static_cast<long long>(std::chrono::duration_cast<seconds>(Clock::now() - started).count()));
}

// A player whose game server refuses the connection: the login fails, its dialog comes up
// over the start-up screen, and its 退出, clicked, ends the client.
TEST_F(WindowMouseTest, WithTheServerRefusedThePlayerQuitsFromTheLoginDialog) {
    std::string why;
    if (!StartDisplay(why)) GTEST_SKIP() << "no virtual display: " << why;
    // A loopback port nothing listens on: taken from the system, then let go.
    const int probe = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(probe, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    ASSERT_EQ(bind(probe, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    ASSERT_EQ(getsockname(probe, reinterpret_cast<sockaddr*>(&addr), &len), 0);
    close(probe);
    ASSERT_TRUE(StartClient("http://127.0.0.1:" + std::to_string(ntohs(addr.sin_port)), why)) << why;

    // The dialog's two buttons can be clicked: nothing covers them.
    ASSERT_TRUE(Widget("ReconnectBtn", seconds(240))) << "the login dialog's 重试 cannot be clicked\n" << client_.Tail(20);
    ASSERT_TRUE(Widget("ExitLoadingBtn", seconds(10))) << "the login dialog's 退出 cannot be clicked\n" << client_.Tail(20);
    Take("login-dialog");
    ASSERT_TRUE(Click("ExitLoadingBtn"));
    ExpectCleanEnd(client_.Wait(std::chrono::milliseconds(30000)));
}

}  // namespace
