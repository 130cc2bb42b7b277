// The pages' content streams compressed on a thread of their own while the
// next pages are drawn: streams go in in page order and come out, deflated
// as zlib's default level makes them, in the same order.
#pragma once

#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

namespace air::ledger {

// A stream deflated whole, as zlib's default level makes it; throws
// std::runtime_error when zlib fails.
std::string Deflate(const std::string& data);

class BackgroundDeflate {
public:
    BackgroundDeflate();
    ~BackgroundDeflate();
    BackgroundDeflate(const BackgroundDeflate&) = delete;
    BackgroundDeflate& operator=(const BackgroundDeflate&) = delete;

    void Add(std::string data);
    // The oldest stream not yet taken, deflated: waits for it when `wait`,
    // else nothing when it is not ready. Nothing when none is left. Throws
    // what deflating it threw.
    std::optional<std::string> TakeOldest(bool wait);

private:
    struct Job {
        std::string data;
        bool done = false;
        std::exception_ptr failed;
    };
    void Run();

    std::mutex mutex_;
    std::condition_variable work_, done_;
    std::deque<Job> jobs_;
    std::size_t next_ = 0;  // the first job not yet begun, counted from the front
    bool stop_ = false;
    std::thread thread_;
};

}  // namespace air::ledger
