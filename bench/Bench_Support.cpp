/*
 * Sets up what the benchmarks run in and measures them: a throwaway folder tree, a loopback site,
 * a timer for the fastest pass and a plain socket client. Bench_Environment_Begin has to run
 * first, and Bench_Environment_End takes down the folder and the site, which are kept in two
 * variables of this file. T_Least_Pass gathers passes into batches, times each batch on two clocks
 * and publishes the least when destroyed. In T_Raw_Http, Get opens a connection when there is
 * none, and Exchange tells it whether a failure is worth a second one.
 */
#include "Bench_Support.h"

#include "U_Ini.h"
#include "U_PW.h"
#include "U_URLs.h"

#include "Test_Site.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <memory>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <stdexcept>
#include <strings.h>
#include <sys/socket.h>
#include <system_error>
#include <unistd.h>

namespace {

// Empty until the folder really exists, which is how Bench_Environment_End knows whether there is
// one to remove.
std::string Temp_Root;
std::unique_ptr<T_Test_Site> Site;

} // namespace

double Bench_Min(const std::vector<double>& values) {
    // For an empty list min_element returns the end, which must not be dereferenced.
    return values.empty() ? 0.0 : *std::min_element(values.begin(), values.end());
}

namespace {

double Process_Cpu_Ns() {
    timespec ts{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    // A double holds whole nanoseconds exactly up to 2^53, about 104 days; 2 s and 5 ns give
    // 2,000,000,005.
    return static_cast<double>(ts.tv_sec) * 1e9 + static_cast<double>(ts.tv_nsec);
}

// The monotonic clock does not jump when the system time is set, so a difference cannot turn
// negative.
double Clock_Ns() {
    timespec ts{};
    ::clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<double>(ts.tv_sec) * 1e9 + static_cast<double>(ts.tv_nsec);
}

constexpr double Batch_Ns = 200e3;

} // namespace

T_Least_Pass::T_Least_Pass(benchmark::State& state) : State(state) {
    Cpu.Start_Ns = Process_Cpu_Ns();
    Clock.Start_Ns = Clock_Ns();
}

T_Least_Pass::~T_Least_Pass() {
    // A negative figure means that no batch was completed, as when the first pass failed; the
    // counter is then left out. Passes of an unfinished last batch are not counted.
    if (Cpu.Figure() >= 0)
        State.counters[Least_Cpu_Counter] = Cpu.Figure();
    if (Clock.Figure() >= 0)
        State.counters[Least_Clock_Counter] = Clock.Figure();
}

double T_Least_Pass::T_Least::Take(double now_ns, long passes, bool warm) {
    const double per_pass = (now_ns - Start_Ns) / static_cast<double>(passes);
    // What a pass leaves to be destroyed goes with the next one: the first pass, which found
    // nothing left, counts only when no other pass runs.
    if (!warm)
        First_Ns = per_pass;
    else if (Least_Ns < 0 || per_pass < Least_Ns)
        Least_Ns = per_pass;
    // The next batch starts at the very reading that ended this one, so no time between batches is
    // lost.
    Start_Ns = now_ns;
    return per_pass;
}

void T_Least_Pass::End_Batch() {
    // Both clocks are read before any arithmetic, so that work falls into the next batch.
    const double cpu_ns = Process_Cpu_Ns(), clock_ns = Clock_Ns();
    // Batch starts at 1, so the first call, with Warm still false, times the first pass alone.
    Cpu.Take(cpu_ns, In_Batch, Warm);
    const double per_pass = Clock.Take(clock_ns, In_Batch, Warm);
    Warm = true;
    // The batch only grows. At 3,000 ns a pass, 200,000 / 3,000 is cut to 66 and becomes 67, which
    // takes 201,000 ns and stays. A pass of 200 us or more keeps its batch, and the test for zero
    // prevents a division by it.
    if (per_pass > 0 && per_pass * static_cast<double>(Batch) < Batch_Ns)
        Batch = static_cast<long>(Batch_Ns / per_pass) + 1;
    In_Batch = 0;
}

void Bench_Environment_Begin() {
    const char* base = std::getenv("TMPDIR");
    std::string tmpl = std::string(base && *base ? base : "/tmp") + "/fennatrope-bench-XXXXXX";
    // mkdtemp writes the chosen name over the six X's, so it needs the string's own writable
    // buffer.
    if (!::mkdtemp(tmpl.data()))
        throw std::runtime_error("cannot create a temporary folder");
    Temp_Root = tmpl;
    // Nothing the agent's code does may reach the real home folder.
    ::setenv("XDG_CONFIG_HOME", (Temp_Root + "/config").c_str(), 1);
    ::setenv("HOME", Temp_Root.c_str(), 1);
    // A runtime folder already set is kept. One made here is open to its owner alone, as the XDG
    // rules demand.
    if (!std::getenv("XDG_RUNTIME_DIR")) {
        std::filesystem::create_directories(Temp_Root + "/runtime");
        std::filesystem::permissions(Temp_Root + "/runtime", std::filesystem::perms::owner_all);
        ::setenv("XDG_RUNTIME_DIR", (Temp_Root + "/runtime").c_str(), 1);
    }
    std::filesystem::create_directories(Temp_Root + "/program");
    Init_Folders(Temp_Root + "/program/", Temp_Root + "/config/Fennatrope/");
    Ini_Open();
}

void Bench_Environment_End() {
    // The site stops and the configuration closes before the folder is removed. The error code
    // form of remove_all reports a failure without throwing, so cleaning up cannot end the process
    // with an exception.
    if (Site)
        Site->Stop();
    Site.reset();
    Ini_Close();
    std::error_code ec;
    if (!Temp_Root.empty())
        std::filesystem::remove_all(Temp_Root, ec);
}

T_Test_Site& Bench_Site() {
    if (!Site) {
        Site = std::make_unique<T_Test_Site>();
        Site->Add_User(Bench_User, Bench_Password);
        Site->Set_Notifications(Bench_User, Make_Notifications_Json(50));
        Site->Set_Feed(Make_Feed_Xml(50));
        if (Site->Start() == 0)
            throw std::runtime_error("the loopback site cannot listen");
        // The address is passed on only once the site listens; the other addresses keep their
        // defaults.
        T_Site_Addresses addresses;
        addresses.Site = Site->Base_URL();
        Set_Site_Addresses(addresses);
    }
    return *Site;
}

// ---- The bare client ----------------------------------------------------------------------

T_Raw_Http::T_Raw_Http(int port) : Port(port) {}

T_Raw_Http::~T_Raw_Http() {
    Close();
}

std::string T_Raw_Http::Request(const std::string& target, const std::string& user,
                                const std::string& password) const {
    std::string r =
        "GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(Port) + "\r\n";
    if (!user.empty())
        r += "Authorization: Basic " + Base64_Encode(user + ":" + password) + "\r\n";
    // A session cookie of its own, so the site sets none, as for a client that keeps its cookie.
    r += "User-Agent: Mozilla/3.0 (compatible; Indy Library)\r\nAccept: text/html, */*\r\n"
         "Cookie: sessionid=raw\r\n\r\n";
    return r;
}

bool T_Raw_Http::Connect() {
    Fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (Fd < 0)
        return false;
    // Without TCP_NODELAY the kernel may hold back a small segment until earlier data is
    // acknowledged, and that wait would be measured.
    int one = 1;
    ::setsockopt(Fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<std::uint16_t>(Port));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(Fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        Close();
        return false;
    }
    // Bytes left over from an earlier connection would otherwise be read as the start of the first
    // reply on this one.
    Buffer.clear();
    return true;
}

void T_Raw_Http::Close() {
    if (Fd >= 0)
        ::close(Fd);
    // The value -1 stands for no connection: Get tests it, and a second Close does nothing.
    Fd = -1;
}

bool T_Raw_Http::Get(const std::string& request, std::string& body) {
    // The site ends a connection after its keep-alive count; then one fresh connection retries.
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (Fd < 0 && !Connect())
            return false;
        bool retry = false;
        if (Exchange(request, body, retry))
            return true;
        // After any failure, a status other than 200 included, the connection is dropped, so the
        // next attempt or call starts on a fresh one.
        Close();
        if (!retry)
            return false;
    }
    return false;
}

bool T_Raw_Http::Exchange(const std::string& request, std::string& body, bool& retry) {
    for (std::size_t sent = 0; sent < request.size();) {
        // send may take only part of the request, so the loop goes on from sent. MSG_NOSIGNAL
        // turns a closed connection into an error return, where SIGPIPE would end the process.
        ssize_t n = ::send(Fd, request.data() + sent, request.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) {
            retry = sent == 0;
            return false;
        }
        sent += static_cast<std::size_t>(n);
    }
    char chunk[64 * 1024];
    auto read_more = [&]() -> bool {
        ssize_t n = ::recv(Fd, chunk, sizeof chunk, 0);
        if (n <= 0)
            return false;
        Buffer.append(chunk, static_cast<std::size_t>(n));
        return true;
    };
    std::size_t header_end;
    while ((header_end = Buffer.find("\r\n\r\n")) == std::string::npos) {
        if (!read_more()) {
            // A retry makes sense only when nothing of the reply has come, as when the site closed
            // an idle connection. A reply that breaks off later is a failure.
            retry = Buffer.empty();
            return false;
        }
    }
    // The view keeps the line break of the last header, so each line in it ends in one and the
    // search for eol succeeds. It points into Buffer and must not be used after the erase below.
    std::string_view head(Buffer.data(), header_end + 2);
    // In "HTTP/1.1 200 OK" the status takes up positions 9 to 11.
    bool ok = head.size() > 12 && head.substr(9, 3) == "200";
    std::size_t length = 0;
    bool close_after = false;
    for (std::size_t pos = head.find("\r\n") + 2; pos < head.size();) {
        std::size_t eol = head.find("\r\n", pos);
        std::string_view line = head.substr(pos, eol - pos);
        // Header names are compared without regard to case. Without this header length stays 0 and
        // the body comes back empty.
        if (line.size() > 15 && ::strncasecmp(line.data(), "Content-Length:", 15) == 0)
            length = std::strtoull(std::string(line.substr(15)).c_str(), nullptr, 10);
        else if (line.size() > 11 && ::strncasecmp(line.data(), "Connection:", 11) == 0 &&
                 line.find("close") != std::string_view::npos)
            close_after = true;
        pos = eol + 2;
    }
    // The body goes straight from the socket into place: a floor must not copy it twice.
    const std::size_t start = header_end + 4;
    // With 1,000 bytes in Buffer, start at 200 and a length of 5,000, 800 bytes are copied and
    // 4,200 read from the socket. Bytes beyond length stay in Buffer for the next reply.
    const std::size_t buffered = std::min(Buffer.size() - start, length);
    body.resize(length);
    std::memcpy(body.data(), Buffer.data() + start, buffered);
    Buffer.erase(0, start + buffered);
    for (std::size_t got = buffered; got < length;) {
        ssize_t n = ::recv(Fd, body.data() + got, length - got, 0);
        if (n <= 0)
            return false;
        got += static_cast<std::size_t>(n);
    }
    if (close_after)
        Close();
    return ok;
}
